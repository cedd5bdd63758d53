#pragma once
// An image drawn on demand by a handler, at whatever scale it is shown, as
// the platform's images with a drawing handler are. A template image is
// drawn by its host (the menu bar) in the host's own colour: only its
// opacity counts.

#include <functional>
#include <optional>
#include <string>

#include "Platform/Views/Environment.h"
#include "Platform/Views/Geometry.h"
#include "Platform/Views/RenderedImage.h"

namespace platform::views {

class GraphicsContext;
class View;

struct DrawnImage {
  Size size;
  bool isTemplate = false;
  std::string accessibilityDescription;
  // Draws the image in its own coordinates: (0, 0) top-left, `size` points.
  std::function<void(GraphicsContext&, Size)> draw;

  // A Canvas of the image's size that draws it.
  View view() const;
  // A Canvas of `shown` points that draws the image anew at that size (a
  // drawing, never a bitmap enlarged). A template image takes the
  // foreground colour around it; another keeps its own colours.
  View view(Size shown) const;
  // Its pixels at `scale` (the screen's backing scale) under `scheme`, on a
  // transparent ground. None when no surface of that size can be made.
  std::optional<RenderedImage> render(double scale, ColorScheme scheme = ColorScheme::light) const;
};

}  // namespace platform::views
