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

// Cairo helpers shared by the drawing code.
void appendPath(cairo_t* cr, const Path& path);
void setSource(cairo_t* cr, const Fill& fill, const Environment& env, Rect bounds);
void setSource(cairo_t* cr, RGBA c);
void drawSymbol(Painter& painter, const SymbolName& symbol, Rect box, RGBA color);
void drawChart(GraphicsContext& g, const ChartData& data, Size size);
// The marks, domains, ticks and tick texts a chart draws.
ChartContents chartContents(const ChartData& data);

}  // namespace platform::views::detail
