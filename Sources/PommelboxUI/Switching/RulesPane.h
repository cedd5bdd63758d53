#pragma once
// The list of switching rules at the top of the switching pane: every rule
// of the rule file in its order, with its trigger, its two input sources
// (each re-pickable), a warning when it cannot work as set up, a mark when
// one of its sources is gone, the guest-primary star, its switch and its
// delete button; the add button opens the add-rule sheet. While the rule
// file has a problem a banner says so and every control that would edit is
// disabled.
//
// The section keeps no rule data: it reads the switching model afresh at
// each rebuild and makes every edit through one model operation. A source
// change the model refuses snaps back through the model's change
// announcement, without a message.

#include <memory>
#include <string>

#include "Platform/Views/Component.h"

namespace pommelbox {

class SwitchingModel;
struct InputSourceRef;
struct Rule;

class RulesSection final : public platform::views::Component {
 public:
  explicit RulesSection(std::shared_ptr<SwitchingModel> model);

  platform::views::View body() override;

  // The identifiers of a rule's row and of its controls.
  static std::string rowIdentifier(const std::string& ruleID);
  static std::string pickerIdentifier(const std::string& ruleID, bool first);
  static std::string warningIdentifier(const std::string& ruleID);
  static std::string starIdentifier(const std::string& ruleID);
  static std::string switchIdentifier(const std::string& ruleID);
  static std::string deleteIdentifier(const std::string& ruleID);

 private:
  platform::views::View row(const Rule& rule);
  platform::views::View sourcePicker(const Rule& rule, const InputSourceRef& current, const InputSourceRef& other,
                                     bool isFirst);

  std::shared_ptr<SwitchingModel> model_;
  bool showingAddSheet_ = false;
};

}  // namespace pommelbox
