#pragma once
// Pixels an image view shows: an icon, a sprite frame, a decoded PNG.

#include <cstdint>
#include <optional>
#include <vector>

#include "Platform/Views/Geometry.h"

namespace platform::views {

struct Bitmap {
  int pixelWidth = 0;
  int pixelHeight = 0;
  double scale = 1;                   // pixels per point
  std::vector<std::uint32_t> pixels;  // premultiplied ARGB, row after row

  Size size() const { return {pixelWidth / scale, pixelHeight / scale}; }

  // None when the bytes are not a PNG image that can be read.
  static std::optional<Bitmap> decodePng(const std::vector<std::uint8_t>& bytes, double scale = 1);

  // The image's opacity drawn into a `width` x `height` alpha-only canvas,
  // the whole image stretched to fill it (aspect ratio not kept) with fast,
  // low-quality filtering: one byte per pixel, the top row first. None when
  // the image is empty or the canvas cannot be made.
  std::optional<std::vector<std::uint8_t>> alphaMask(int width, int height) const;
};

}  // namespace platform::views
