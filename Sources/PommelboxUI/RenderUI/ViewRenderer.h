#pragma once
// Draws one view offscreen to PNG bytes: laid out in exactly `size` points,
// centred, on the window background of the chosen appearance.
//
// In two halves where the drawing is to run elsewhere: prepare() on the main
// thread (the view is resolved, its appear actions run, it is laid out),
// then draw() on any thread (nothing of the view's models is called); the
// prepared scene is released on the main thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Platform/Views/Geometry.h"
#include "Platform/Views/RenderedImage.h"
#include "Platform/Views/View.h"

namespace pommelbox {

struct ViewRenderer {
  ViewRenderer() = delete;

  // `backingScale` stands in for the scale of the screen the window would be
  // on: the PNG has `size` times that many pixels. None when no surface of
  // that size can be made or the encoder fails.
  static std::optional<std::vector<std::uint8_t>> png(const platform::views::View& of, platform::views::Size size,
                                                      bool dark, double backingScale = 1);
  // The same drawing before encoding.
  static std::optional<platform::views::RenderedImage> image(const platform::views::View& of,
                                                             platform::views::Size size, bool dark,
                                                             double backingScale = 1);

  static std::unique_ptr<platform::views::OffscreenScene> prepare(const platform::views::View& of,
                                                                  platform::views::Size size, bool dark);
  static std::optional<platform::views::RenderedImage> draw(const platform::views::OffscreenScene& prepared,
                                                            double backingScale = 1);
};

}  // namespace pommelbox
