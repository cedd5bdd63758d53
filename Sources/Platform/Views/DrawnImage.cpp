#include "Platform/Views/DrawnImage.h"

#include "Platform/Views/View.h"

namespace platform::views {

View DrawnImage::view() const {
  return Canvas([draw = draw](GraphicsContext& g, Size s) {
           if (draw) draw(g, s);
         })
      .frame(size.width, size.height);
}

std::optional<RenderedImage> DrawnImage::render(double scale, ColorScheme scheme) const {
  return renderOffscreen(view().colorScheme(scheme), size, scheme, scale);
}

}  // namespace platform::views
