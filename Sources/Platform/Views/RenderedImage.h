#pragma once
// Pixels of an offscreen rendering and their PNG encoding.

#include <cstdint>
#include <memory>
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

// A view resolved and laid out in exactly `size` points under `scheme`,
// ready to be drawn offscreen. Preparing runs on the main thread: the appear
// actions of what the view shows run, as they would when a window shows it,
// and the tree is resolved again while they change it (four passes at most;
// nothing queued on a run loop runs). Drawing calls nothing of the view's
// models, so any thread may draw, one at a time; the scene still holds what
// the view captured, so it is released on the main thread.
class OffscreenScene {
 public:
  static std::unique_ptr<OffscreenScene> prepare(const View& view, Size size, ColorScheme scheme);
  ~OffscreenScene();
  OffscreenScene(const OffscreenScene&) = delete;
  OffscreenScene& operator=(const OffscreenScene&) = delete;

  // At `scale` pixels per point; the view is drawn as it is: no background
  // is added. None when no surface of that size can be made.
  std::optional<RenderedImage> draw(double scale) const;

 private:
  struct State;
  explicit OffscreenScene(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// Prepares and draws at once, on the main thread.
std::optional<RenderedImage> renderOffscreen(const View& view, Size size, ColorScheme scheme, double scale = 1);

}  // namespace platform::views
