#pragma once
// The sheet in which the user makes a new switching rule: a trigger (a tap
// of one modifier key, or a shortcut) that toggles between two input
// sources. The trigger is recorded by two recorders side by side: the
// engine's capture, which recognises a modifier tap, and the shortcut
// recorder, which takes a key with the modifiers held; the first to record
// ends both. The pickers start from the suggested sources; the rule's issues
// keep Add disabled, its warnings do not. Add creates the rule through the
// switching model, which stores it.
//
// A capture ends after 15 s without input (on the model's scheduler); only
// the latest capture's time-out counts. While a capture runs the recorder
// takes every key, so Escape ends the capture instead of closing the sheet
// and Return is recorded instead of pressing Add. However the sheet goes,
// the recorder is stopped and the engine's capture cancelled.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Views/Component.h"
#include "PommelboxCore/Config/Rule.h"
#include "PommelboxCore/InputSources/InputSourceInfo.h"

namespace pommelbox {

class ShortcutCaptureMonitor;
class SwitchingModel;

class AddRuleView final : public platform::views::Component, public std::enable_shared_from_this<AddRuleView> {
 public:
  static constexpr double captureTimeout = 15.0;

  AddRuleView(std::shared_ptr<SwitchingModel> model, std::function<void()> onClose,
              std::optional<Trigger> initialTrigger);
  ~AddRuleView() override;

  platform::views::View body() override;

  static constexpr const char* captureIdentifier = "addRule.capture";
  static constexpr const char* sourceAIdentifier = "addRule.sourceA";
  static constexpr const char* sourceBIdentifier = "addRule.sourceB";

 private:
  // The candidate rule the fields make, validated once per body: the texts of
  // its issues, and whether it can be added (a trigger, both sources, no
  // issue).
  struct Validation {
    std::vector<std::string> issueMessages;
    bool canAdd = false;
  };
  Validation validate() const;
  // The texts under the sources: the rule's issues, then these warnings.
  std::vector<std::string> warningMessages() const;
  std::optional<InputSourceInfo> selected(const std::optional<std::string>& id) const;
  platform::views::View picker(std::string title, std::optional<std::string>& selection, const char* identifier);
  void startCapture();
  void endCapture(bool cancelEngine);
  void prefillSources();

  std::shared_ptr<SwitchingModel> model_;
  std::function<void()> onClose_;
  std::optional<Trigger> trigger_;
  bool isCapturing_ = false;
  bool captureUnavailable_ = false;  // the engine was not running
  bool captureTimedOut_ = false;
  int captureToken_ = 0;  // the latest capture; an older one's time-out does nothing
  std::optional<std::string> sourceAID_;
  std::optional<std::string> sourceBID_;
  std::shared_ptr<ShortcutCaptureMonitor> captureMonitor_;
};

}  // namespace pommelbox
