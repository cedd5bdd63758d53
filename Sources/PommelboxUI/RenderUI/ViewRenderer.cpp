/*
 * Prepares a view offscreen and draws it into an image or PNG bytes. prepare() wraps the view and
 * lays it out, and draw() only renders what was prepared, so the two can run on different threads.
 * image() and png() do both in one call, and png() returns none when there is no image.
 */
#include "PommelboxUI/RenderUI/ViewRenderer.h"

#include "Platform/Views/RenderedImage.h"

namespace pommelbox {

using namespace platform::views;

std::unique_ptr<OffscreenScene> ViewRenderer::prepare(const View& of, Size size, bool dark) {
  const ColorScheme scheme = dark ? ColorScheme::dark : ColorScheme::light;
  // The scheme is set outermost so the background resolves under it too.
  const View wrapped =
      of.frame(size.width, size.height, Alignment::center).background(Color::windowBackground).colorScheme(scheme);
  return OffscreenScene::prepare(wrapped, size, scheme);
}

std::optional<RenderedImage> ViewRenderer::draw(const OffscreenScene& prepared, double backingScale) {
  return prepared.draw(backingScale);
}

std::optional<RenderedImage> ViewRenderer::image(const View& of, Size size, bool dark, double backingScale) {
  // The prepared scene is a temporary that is destroyed at the end of this expression, so a call
  // to image() or png() releases it on whatever thread made the call.
  return draw(*prepare(of, size, dark), backingScale);
}

std::optional<std::vector<std::uint8_t>> ViewRenderer::png(const View& of, Size size, bool dark, double backingScale) {
  const auto drawn = image(of, size, dark, backingScale);
  if (!drawn) return std::nullopt;
  return drawn->png();
}

}  // namespace pommelbox
