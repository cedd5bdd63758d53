#pragma once
// A resolved tree with the sheets and alerts over it: laid out and drawn
// together.

#include <memory>
#include <optional>
#include <vector>

#include "Platform/Views/Internal/Element.h"
#include "Platform/Views/RenderedImage.h"

namespace platform::views::detail {

struct Scene {
  std::unique_ptr<Element> root;
  std::vector<Modal> modals;
};

void layoutScene(Scene& scene, Size size);
// `windowBackground`: fill with the scheme's window background first, as a
// window does; otherwise the image starts transparent.
std::optional<RenderedImage> drawScene(const Scene& scene, Size size, double scale, ColorScheme scheme,
                                       bool windowBackground);
// A rectangle of whole device pixels.
struct PixelBox {
  int x = 0, y = 0, width = 0, height = 0;
};
// Draws the scene again into `image`, a picture of it drawn before at the
// same size, scale, scheme and ground: only the pixels that touch `changed`
// (points, top-left origin) are drawn, or all of them without it or when
// `image` has another size or scale. The pixels come out as drawScene's,
// given that nothing outside `changed` looks different since `image` was
// drawn and that `changed` cuts no shape (Cairo may round the edges of a cut
// one otherwise). `scratch` holds the part drawn again; keeping it between
// calls spares its allocation. False when no surface of that size can be
// made.
bool redrawScene(const Scene& scene, Size size, double scale, ColorScheme scheme, bool windowBackground,
                 std::optional<Rect> changed, RenderedImage& image, std::vector<std::uint32_t>& scratch);

// Cairo helpers shared by the drawing code.
void appendPath(cairo_t* cr, const Path& path);
void setSource(cairo_t* cr, const Fill& fill, const Environment& env, Rect bounds);
void setSource(cairo_t* cr, RGBA c);
void drawSymbol(Painter& painter, const SymbolName& symbol, Rect box, RGBA color);
void drawChart(GraphicsContext& g, const ChartData& data, Size size);
// The marks, domains, ticks and tick texts a chart draws.
ChartContents chartContents(const ChartData& data);

}  // namespace platform::views::detail
