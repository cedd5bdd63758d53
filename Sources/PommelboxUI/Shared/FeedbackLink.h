#pragma once
// The feedback page, a community chat where users leave feedback: the one
// place that knows its address. The About pane's feedback button and the
// status menu's feedback item open it in the user's browser.

#include <string_view>

namespace platform {
class Workspace;
}

namespace pommelbox::FeedbackLink {

inline constexpr std::string_view url = "https://pommelfield.net/community/pommelbox";

// Hands the page to the workspace to open; whether anything opened it is
// not looked at.
void open(platform::Workspace& workspace);

}  // namespace pommelbox::FeedbackLink
