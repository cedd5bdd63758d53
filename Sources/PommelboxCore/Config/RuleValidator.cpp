#include "PommelboxCore/Config/RuleValidator.h"

// g++ 12 reports the string inside an inactive alternative of RuleIssue as
// maybe uninitialised when the variant is moved into the vector; it is not.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace pommelbox {

namespace RuleValidator {

namespace {
// Shift taps would fire on every capital letter typed.
constexpr ModifierSet kUntappableKeys{ModifierKey::leftShift, ModifierKey::rightShift};
}  // namespace

std::vector<RuleIssue> issues(const Rule& rule, const std::vector<Rule>& rules) {
  std::vector<RuleIssue> found;
  if (const ShortcutKey* shortcut = rule.trigger.shortcutKey()) {
    if (!ShortcutPolicy::isAllowed(*shortcut)) found.push_back(RuleIssue{RuleIssue::DisallowedShortcut{*shortcut}});
  } else if (const ModifierKey* key = rule.trigger.tapKey(); key && kUntappableKeys.contains(*key)) {
    found.push_back(RuleIssue{RuleIssue::DisallowedTrigger{*key}});
  }

  for (const Rule& other : rules) {
    if (other.id == rule.id) continue;
    if (other.trigger == rule.trigger) {
      found.push_back(RuleIssue{RuleIssue::DuplicateTrigger{other.id}});
      break;
    }
  }

  const std::string& a = rule.action.sourceA.sourceId;
  const std::string& b = rule.action.sourceB.sourceId;
  if (a.empty() || b.empty()) {
    found.push_back(RuleIssue{RuleIssue::EmptySourceId{}});
  } else if (a == b) {
    found.push_back(RuleIssue{RuleIssue::SameSource{}});
  }
  return found;
}

}  // namespace RuleValidator

namespace RuleHealthChecker {

RuleHealth health(const Rule& rule, const std::set<std::string>& availableSourceIDs) {
  RuleHealth result;
  for (const InputSourceRef* source : {&rule.action.sourceA, &rule.action.sourceB}) {
    if (!availableSourceIDs.contains(source->sourceId)) result.missing.push_back(source->sourceId);
  }
  return result;
}

}  // namespace RuleHealthChecker

}  // namespace pommelbox
