#pragma once
// Everything a pane needs: `#include "Platform/Views/Views.h"`, then
// `using namespace platform::views;` inside the body function.

#include "Platform/Views/Binding.h"
#include "Platform/Views/Chart.h"
#include "Platform/Views/Color.h"
#include "Platform/Views/Component.h"
#include "Platform/Views/Environment.h"
#include "Platform/Views/Font.h"
#include "Platform/Views/Geometry.h"
#include "Platform/Views/GraphicsContext.h"
#include "Platform/Views/Path.h"
#include "Platform/Views/Shape.h"
#include "Platform/Views/Symbols.h"
#include "Platform/Views/View.h"
