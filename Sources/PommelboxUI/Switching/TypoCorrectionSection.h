#pragma once
// The switching pane's card for live typo correction: its switch, what it
// does and keeps private, the controller's notice with the two privacy
// panes to open, Korean spelling, and the exception words. Its only state
// is the word being typed and whether the last word offered was refused: a
// refused word stays in the field with the refusal under it; an added one
// empties the field.

#include <memory>
#include <string>

#include "Platform/Views/Component.h"

namespace pommelbox {

class AppModel;

class TypoCorrectionSection final : public platform::views::Component {
 public:
  explicit TypoCorrectionSection(std::shared_ptr<AppModel> model);
  platform::views::View body() override;

  static constexpr const char* enabledIdentifier = "typo.enabled";
  static constexpr const char* spellingIdentifier = "typo.spelling";
  static constexpr const char* exceptionFieldIdentifier = "typo.exceptionField";

 private:
  void addException();

  std::shared_ptr<AppModel> model_;
  std::string newException_;
  bool exceptionInvalid_ = false;
};

}  // namespace pommelbox
