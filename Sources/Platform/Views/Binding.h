#pragma once
// The views' name for a Binding, which is Foundation's: settings and
// controllers below the views hand out the bindings the controls take.

#include "Platform/Foundation/Binding.h"

namespace platform::views {

using platform::Binding;

}  // namespace platform::views
