#pragma once
// Pixels of an offscreen rendering and their PNG encoding.

#include <cstdint>
#include <optional>
#include <vector>

#include "Platform/Views/Color.h"
#include "Platform/Views/Geometry.h"
#include "Platform/Views/View.h"

namespace platform::views {

struct RenderedImage {
  int pixelWidth = 0;
  int pixelHeight = 0;
  double scale = 1;
  std::vector<std::uint32_t> pixels;  // premultiplied ARGB, row after row
  // Characters that no installed font could draw (Pango's unknown glyphs).
  int unknownGlyphs = 0;

  // The colour at a pixel (straight alpha).
  RGBA pixel(int x, int y) const;
  // The colour at a point, sampled at the pixel under it.
  RGBA at(Point p) const { return pixel(static_cast<int>(p.x * scale), static_cast<int>(p.y * scale)); }
  // PNG bytes; none when the encoder fails.
  std::optional<std::vector<std::uint8_t>> png() const;
};

// Lays `view` out in exactly `size` points and draws it at `scale` pixels per
// point under `scheme`. The view is drawn as it is: no background is added.
// None when no surface of that size can be made.
std::optional<RenderedImage> renderOffscreen(const View& view, Size size, ColorScheme scheme, double scale = 1);

}  // namespace platform::views
