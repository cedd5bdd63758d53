#pragma once
// The General pane: the update banner, the engine's status with a way to
// the System Settings page of a missing permission, the three basic
// switches (open at login, the source label in the menu bar, automatic
// update checks) and a button that runs the onboarding again. It keeps
// nothing of its own: everything is read from the app model, and every
// control calls one of its operations or the update controller's.

#include <memory>
#include <string>

#include "Platform/Views/Binding.h"
#include "Platform/Views/Color.h"
#include "Platform/Views/Component.h"
#include "PommelboxUI/StatusMenu/StatusLine.h"

namespace pommelbox {

class AppModel;

class GeneralPane final : public platform::views::Component {
 public:
  explicit GeneralPane(std::shared_ptr<AppModel> model);
  platform::views::View body() override;

  // Green when all is well, gray while paused or starting, orange for a
  // problem.
  static platform::views::Color dotColor(StatusLine line);

 private:
  platform::views::View statusCard() const;
  platform::views::View settingsCard() const;
  static platform::views::View switchRow(std::string title, platform::views::Binding<bool> isOn);

  std::shared_ptr<AppModel> model_;
};

}  // namespace pommelbox
