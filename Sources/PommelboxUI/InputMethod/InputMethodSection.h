#pragma once
// The switching pane's card for the app's own Korean input method: its
// status (and, once ready and heard from, its language), a short guide while
// it is not ready, the actions that fit the status (set up, select,
// reinstall, the Keyboard settings), the controller's notice, the
// auto-convert switch once ready, and a note on the two privacy permissions
// with the panes to open. No state of its own: it reads the input-method
// controller afresh at each rebuild, redraws on its changes, and asks it
// for a deep refresh each time it comes on screen.

#include <memory>

#include "Platform/Views/Component.h"
#include "PommelboxUI/Style/Rows.h"

namespace pommelbox {

class InputMethodControlling;

class InputMethodSection final : public platform::views::Component {
 public:
  InputMethodSection(std::shared_ptr<InputMethodControlling> inputMethod, PrivacyPanes privacyPanes);
  platform::views::View body() override;

  static constexpr const char* autoConvertIdentifier = "ime.autoConvert";

 private:
  std::shared_ptr<InputMethodControlling> inputMethod_;
  PrivacyPanes privacyPanes_;
};

}  // namespace pommelbox
