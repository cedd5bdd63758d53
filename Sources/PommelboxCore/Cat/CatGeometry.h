#pragma once
// Points, sizes and rectangles of the cat's world: global screen points with
// y growing upward. A rectangle's origin is its lower-left corner while both
// sides are positive; a negative side reaches back from the origin.

#include "Platform/Foundation/ScreenGeometry.h"

namespace pommelbox {

using CatPoint = platform::ScreenPoint;
// Named apart from CatSize, the user's choice of the cat's size.
using CatViewSize = platform::ScreenSize;
using CatRect = platform::ScreenRect;

}  // namespace pommelbox
