#pragma once
// Points and rectangles in the global screen space of the application
// framework: points, origin at the bottom-left corner of the primary screen,
// y growing upwards. (Views lay out top-down in their own space; these are
// not those.) The screens, the windows and the event monitors all place
// things in this space, so it sits here, below every service.

#include "Platform/Foundation/Geometry.h"

namespace platform {

// The tag of the screens' space.
struct ScreenSpace;

using ScreenPoint = BasicPoint<ScreenSpace>;
using ScreenSize = BasicSize<ScreenSpace>;
using ScreenRect = BasicRect<ScreenSpace>;

}  // namespace platform
