#pragma once
// The switching pane's card for the app's own Korean input method: its
// status (and, once ready and heard from, its language), a short guide while
// it is not ready, the actions that fit the status (set up, select,
// reinstall, the Keyboard settings), the controller's notice, the
// auto-convert switch once ready, and a note on the two privacy permissions
// with the panes to open. No state of its own: it reads the input-method
// controller afresh at each rebuild, and asks it for a deep refresh each
// time it comes on screen.

#include <memory>

#include "Platform/Views/Component.h"

namespace pommelbox {

class AppModel;

class InputMethodSection final : public platform::views::Component {
 public:
  explicit InputMethodSection(std::shared_ptr<AppModel> model);
  platform::views::View body() override;

  static constexpr const char* autoConvertIdentifier = "ime.autoConvert";

 private:
  std::shared_ptr<AppModel> model_;
};

}  // namespace pommelbox
