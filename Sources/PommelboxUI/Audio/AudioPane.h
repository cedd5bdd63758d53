#pragma once
// The Audio tab of the settings window: the user's audio profiles, each with
// its trigger, a summary and a Remove button, and a form that builds a new
// profile from the devices connected when the tab came on screen. The
// pickers keep that snapshot while the tab stays up; showing the tab again
// takes a new one. Add resets the form except the volume, so the next
// volume row starts where the last one was left.

#include <memory>

#include "Platform/Views/View.h"

namespace pommelbox {

class AudioProfileController;

// The pane over the app's profile controller.
platform::views::View AudioPane(std::shared_ptr<AudioProfileController> profiles);

}  // namespace pommelbox
