#pragma once
// The switching pane's card for live typo correction: its switch, what it
// does and keeps private, the controller's notice with the two privacy
// panes to open, Korean spelling, and the exception words. It shows the
// controller and redraws on its changes; its only state is the word being
// typed and whether the last word offered was refused: a refused word stays
// in the field with the refusal under it; an added one empties the field.

#include <memory>
#include <string>

#include "Platform/Views/Component.h"
#include "PommelboxUI/Style/Rows.h"

namespace pommelbox {

class TypoCorrectionControlling;

class TypoCorrectionSection final : public platform::views::Component {
 public:
  TypoCorrectionSection(std::shared_ptr<TypoCorrectionControlling> typo, PrivacyPanes privacyPanes);
  platform::views::View body() override;

  static constexpr const char* enabledIdentifier = "typo.enabled";
  static constexpr const char* spellingIdentifier = "typo.spelling";
  static constexpr const char* exceptionFieldIdentifier = "typo.exceptionField";

 private:
  void addException();

  std::shared_ptr<TypoCorrectionControlling> typo_;
  PrivacyPanes privacyPanes_;
  std::string newException_;
  bool exceptionInvalid_ = false;
};

}  // namespace pommelbox
