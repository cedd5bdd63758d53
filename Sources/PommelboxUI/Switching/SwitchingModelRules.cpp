// Rule editing: after launch, the only way the app changes the rule file.

#include <exception>

#include "Platform/Foundation/Uuid.h"
#include "PommelboxCore/Config/RuleStore.h"
#include "PommelboxCore/Engine/EngineControlling.h"
#include "PommelboxUI/Settings/AppPreferences.h"
#include "PommelboxUI/Shared/SystemSettingsOpening.h"
#include "PommelboxUI/Switching/SwitchingModel.h"

namespace pommelbox {

// Keeps only the sources whose isSelectCapable flag is set, in the order the published list has
// them.
std::vector<InputSourceInfo> SwitchingModel::selectableSources() const {
  std::vector<InputSourceInfo> selectable;
  for (const InputSourceInfo& source : sources_.get())
    if (source.isSelectCapable) selectable.push_back(source);
  return selectable;
}

// Builds an enabled toggle rule between a and b under the given id; switchOnPress is set only when
// the trigger is a modifier tap, so every other trigger starts with it off.
Rule SwitchingModel::candidate(std::string id, const Trigger& trigger, const InputSourceInfo& a,
                               const InputSourceInfo& b) const {
  Rule rule;
  rule.id = std::move(id);
  rule.enabled = true;
  rule.trigger = trigger;
  rule.action = Action::toggle({a.id, a.name}, {b.id, b.name});
  rule.switchOnPress = trigger.isModifierTap();
  return rule;
}

// Checks an unsaved candidate, under the fixed id "preview", against the stored rules, so problems
// can be shown before anything is written to the store.
std::vector<RuleIssue> SwitchingModel::previewIssues(const Trigger& trigger, const InputSourceInfo& a,
                                                     const InputSourceInfo& b) const {
  return RuleValidator::issues(candidate("preview", trigger, a, b), store_->config().rules);
}

std::vector<RuleIssue> SwitchingModel::previewIssues(ModifierKey trigger, const InputSourceInfo& a,
                                                     const InputSourceInfo& b) const {
  return previewIssues(Trigger::modifierTap(trigger), a, b);
}

// Returns at most one warning. For a modifier tap, Accessibility matters only if the rule is
// enabled, switches on press and the shortcut status is unavailable: an enabled tap with
// switchOnPress off gets no warning. For any other trigger, a missing tap on an enabled rule wins
// over a system shortcut conflict, and the conflict is checked even for a disabled rule.
std::optional<SwitchingModel::RuleWarning> SwitchingModel::warning(const Trigger& trigger, bool enabled,
                                                                   bool switchOnPress) const {
  const bool tapUnavailable = shortcutStatus_.get() == ShortcutStatus::unavailable;
  if (trigger.isModifierTap()) {
    if (enabled && switchOnPress && tapUnavailable) return RuleWarning::needsAccessibility;
    return std::nullopt;
  }
  if (enabled && tapUnavailable) return RuleWarning::needsAccessibility;
  // Assumes every trigger that is not a modifier tap carries a shortcut key.
  if (systemShortcutConflict_(*trigger.shortcutKey())) return RuleWarning::systemShortcutConflict;
  return std::nullopt;
}

// Runs one store mutation and maps its outcome. A StoreError holding Invalid returns its issues,
// and any other store or standard error returns its message. Success is reported as Added whatever
// the change was, which is why removeRule and setRuleEnabled test for Added.
SwitchingModel::EditResult SwitchingModel::applyEdit(const std::function<void()>& change) {
  try {
    change();
  } catch (const RuleStore::StoreError& error) {
    if (const auto* invalid = error.as<RuleStore::StoreError::Invalid>()) return EditResult::invalid(invalid->issues);
    return EditResult::failed(error.what());
  } catch (const std::exception& error) {
    return EditResult::failed(error.what());
  }
  // Reached only when change returned normally, so a failed write leaves the published rules and
  // the engine as they were.
  rulesChanged();
  return EditResult::added();
}

SwitchingModel::EditResult SwitchingModel::addRule(const Trigger& trigger, const InputSourceInfo& a,
                                                   const InputSourceInfo& b) {
  if (storeProblem_.get()) return EditResult::failed(settingsUnavailable);
  // A fresh UUID gives each added rule its own id.
  const Rule rule = candidate(platform::newUuidString(), trigger, a, b);
  EditResult result = applyEdit([&] { store_->add(rule); });
  // A shortcut rule needs the active tap, which needs Accessibility.
  if (result.as<EditResult::Added>() && trigger.isShortcut() && !permissions_->accessibilityGranted()) {
    // Prompting follows only a successful add, so a refused rule never opens System Settings.
    permissions_->requestAccessibility();
    permissions_->openAccessibility();
  }
  return result;
}

SwitchingModel::EditResult SwitchingModel::addRule(ModifierKey trigger, const InputSourceInfo& a,
                                                   const InputSourceInfo& b) {
  return addRule(Trigger::modifierTap(trigger), a, b);
}

// Copies the stored rule and replaces only its action, keeping its id, trigger and enabled state.
// A shortcut trigger also has switchOnPress forced off, as candidate() does.
SwitchingModel::EditResult SwitchingModel::updateSources(const std::string& ruleID, const InputSourceInfo& a,
                                                         const InputSourceInfo& b) {
  if (storeProblem_.get()) return EditResult::failed(settingsUnavailable);
  const Rule* old = nullptr;
  for (const Rule& rule : store_->config().rules)
    if (rule.id == ruleID) {
      old = &rule;
      break;
    }
  // An id that is not among the stored rules fails without calling the store.
  if (!old) return EditResult::failed(ruleNotFound);
  // old points into the store's rule list, so it is copied here before update runs.
  Rule replacement = *old;
  replacement.action = Action::toggle({a.id, a.name}, {b.id, b.name});
  if (replacement.trigger.isShortcut()) replacement.switchOnPress = false;
  return applyEdit([&] { store_->update(replacement); });
}

// True only when the store accepted the removal. A store problem or any thrown error gives false,
// and its issues or message are dropped.
bool SwitchingModel::removeRule(const std::string& id) {
  if (storeProblem_.get()) return false;
  return applyEdit([&] { store_->remove(id); }).as<EditResult::Added>() != nullptr;
}

bool SwitchingModel::setRuleEnabled(const std::string& id, bool enabled) {
  if (storeProblem_.get()) return false;
  return applyEdit([&] { store_->setEnabled(id, enabled); }).as<EditResult::Added>() != nullptr;
}

// Publishes the stored rules, then hands the whole config to the engine, then reads the engine's
// state back.
void SwitchingModel::rulesChanged() {
  setRules(store_->config().rules);
  engine_->apply(store_->config());
  refreshEngineState();
}

// Picks the enabled rule whose id matches the stored preference, else the first enabled rule, else
// none. With rules [r1 disabled, r2, r3], a stored r3 gives r3, while a stored r1 gives r2.
std::optional<std::string> SwitchingModel::guestPrimaryRuleId() const {
  const std::optional<std::string> stored = preferences_->guestPrimaryRuleId();
  const Rule* first = nullptr;
  for (const Rule& rule : rules_.get()) {
    if (!rule.enabled) continue;
    if (stored && rule.id == *stored) return rule.id;
    if (!first) first = &rule;
  }
  if (first) return first->id;
  return std::nullopt;
}

void SwitchingModel::setGuestPrimary(const std::string& ruleId) {
  // Persists the choice before telling the engine, and both happen before observers are notified.
  preferences_->guestPrimaryRuleId.set(ruleId);
  engine_->setGuestPrimaryRuleId(ruleId);
  // The choice is not published; observers re-read guestPrimaryRuleId().
  objectWillChange().send();
}

bool SwitchingModel::accessibilityGranted() const { return permissions_->accessibilityGranted(); }

bool SwitchingModel::captureTrigger(std::function<void(ModifierKey)> onKey) {
  // Capture is refused unless the engine reports running. onKey is handed to the engine, which is
  // the one that calls it.
  if (engine_->state() != EngineState::running()) return false;
  engine_->beginTriggerCapture(std::move(onKey));
  return true;
}

void SwitchingModel::cancelCapture() { engine_->cancelTriggerCapture(); }

}  // namespace pommelbox
