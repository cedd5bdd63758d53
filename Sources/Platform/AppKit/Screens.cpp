/*
 * Starts the session with one screen: 1440 × 900, its visible frame 25 points shorter for the menu
 * bar, at scale 2.
 */
#include "Platform/AppKit/Screens.h"
#include "Platform/AppKit/ScreensControl.h"

namespace platform {

Screens::Screens()
    : screens_{Screen{ScreenRect{0, 0, 1440, 900}, ScreenRect{0, 0, 1440, 875}, 0, std::nullopt, std::nullopt, 2}},
      control_(std::make_unique<Control>(*this)) {}

Screens::~Screens() = default;

}  // namespace platform
