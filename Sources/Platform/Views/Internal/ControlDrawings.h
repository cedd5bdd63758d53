#pragma once
// The drawn parts of the standard controls, as canvas drawings.

#include <functional>

#include "Platform/Views/GraphicsContext.h"

namespace platform::views::detail::drawings {

using Drawing = std::function<void(GraphicsContext&, Size)>;

Drawing switchControl(bool on);
Drawing checkbox(bool on);
Drawing radio(bool on);
Drawing popUpChevrons();
Drawing stepper();
Drawing slider(double fraction);
Drawing progressBar(double fraction);
Drawing spinner();

}  // namespace platform::views::detail::drawings
