/*
 * Draws a bitmap's opacity into an alpha-only mask of a chosen size with Cairo: the pixel vector
 * is wrapped in place as an ARGB32 source, painted scaled onto a new A8 canvas, and the canvas's
 * rows are copied out without their padding. Both surfaces are destroyed on every path, and any
 * failure yields none.
 */
#include "Platform/Views/Bitmap.h"

#include <cairo.h>

#include <cstddef>

namespace platform::views {

std::optional<std::vector<std::uint8_t>> Bitmap::alphaMask(int width, int height) const {
  if (width <= 0 || height <= 0 || pixelWidth <= 0 || pixelHeight <= 0) return std::nullopt;
  // Cairo reads pixelWidth × pixelHeight values from the vector, so a 16 × 16 image must hold
  // exactly 256 of them.
  if (pixels.size() != static_cast<std::size_t>(pixelWidth) * static_cast<std::size_t>(pixelHeight))
    return std::nullopt;

  const int sourceStride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, pixelWidth);
  // The vector's rows are packed at 4 bytes per pixel; a wider stride from Cairo would misalign
  // every row after the first.
  if (sourceStride != pixelWidth * 4) return std::nullopt;
  // Cairo only reads a source surface; the cast does not let it write ours.
  auto* data = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(pixels.data()));
  cairo_surface_t* source =
      cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, pixelWidth, pixelHeight, sourceStride);
  cairo_surface_t* canvas = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
  std::optional<std::vector<std::uint8_t>> result;
  if (cairo_surface_status(source) == CAIRO_STATUS_SUCCESS && cairo_surface_status(canvas) == CAIRO_STATUS_SUCCESS) {
    cairo_t* cr = cairo_create(canvas);
    // Stretches the whole image over the canvas: a 32 × 32 image into a 16 × 8 mask scales by 0.5
    // across and 0.25 down.
    cairo_scale(cr, static_cast<double>(width) / pixelWidth, static_cast<double>(height) / pixelHeight);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_pattern_t* pattern = cairo_get_source(cr);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_FAST);
    // Edge pixels sample the image's own border, not transparency beyond it.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_flush(canvas);
    const unsigned char* out = cairo_image_surface_get_data(canvas);
    if (drawn && out != nullptr) {
      // A8 rows may be padded past width bytes, so each row is read at y × stride and packed
      // tight.
      const int stride = cairo_image_surface_get_stride(canvas);
      std::vector<std::uint8_t> alpha(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          alpha[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
              out[static_cast<std::ptrdiff_t>(y) * stride + x];
      result = std::move(alpha);
    }
  }
  cairo_surface_destroy(canvas);
  cairo_surface_destroy(source);
  return result;
}

}  // namespace platform::views
