#pragma once
// Lets the user choose an application in an open panel.

#include <optional>
#include <string>

namespace platform {
class OpenPanel;
}

namespace pommelbox::AppBundlePicker {

// The chosen application's bundle identifier; none when the user cancels,
// or the choice is no bundle or one without an identifier.
std::optional<std::string> pick(platform::OpenPanel& panel);

}  // namespace pommelbox::AppBundlePicker
