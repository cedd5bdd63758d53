/*
 * Turns a DrawnImage into views and pixels. view() wraps the handler in a Canvas that scales the
 * image's own coordinates to the shown size inside a layer, so the scale and any template
 * colouring end with it. render() draws the handler unscaled at its own size, offscreen.
 */
#include "Platform/Views/DrawnImage.h"

#include "Platform/Views/GraphicsContext.h"
#include "Platform/Views/View.h"

namespace platform::views {

View DrawnImage::view() const { return view(size); }

View DrawnImage::view(Size shown) const {
  return Canvas([draw = draw, own = size, isTemplate = isTemplate](GraphicsContext& g, Size s) {
           // A missing handler or an empty own size draws nothing; this check also keeps the scale
           // factors below from dividing by zero.
           if (!draw || own.width <= 0 || own.height <= 0) return;
           g.drawLayer([&](GraphicsContext& layer) {
             layer.scaleBy(s.width / own.width, s.height / own.height);
             if (isTemplate)
               layer.drawTemplate(layer.environment().foregroundColor(), [&](GraphicsContext& t) { draw(t, own); });
             else
               draw(layer, own);
           });
         })
      .frame(shown.width, shown.height);
}

std::optional<RenderedImage> DrawnImage::render(double scale, ColorScheme scheme) const {
  // As the host is handed it: a template's own colours, for the host to
  // recolour.
  const View raw = Canvas([draw = draw](GraphicsContext& g, Size s) {
                     if (draw) draw(g, s);
                   }).frame(size.width, size.height);
  return renderOffscreen(raw.colorScheme(scheme), size, scheme, scale);
}

}  // namespace platform::views
