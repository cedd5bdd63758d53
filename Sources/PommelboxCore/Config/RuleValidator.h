#pragma once
// Whether a new or changed rule may be stored next to the others, and
// whether a stored rule's sources are still available.

#include <set>
#include <string>
#include <variant>
#include <vector>

#include "PommelboxCore/Config/Rule.h"

namespace pommelbox {

struct RuleIssue {
  struct DuplicateTrigger {
    std::string existingRuleId;
    bool operator==(const DuplicateTrigger&) const = default;
  };
  struct DisallowedTrigger {
    ModifierKey key;
    bool operator==(const DisallowedTrigger&) const = default;
  };
  struct DisallowedShortcut {
    ShortcutKey shortcut;
    bool operator==(const DisallowedShortcut&) const = default;
  };
  struct SameSource {
    bool operator==(const SameSource&) const = default;
  };
  struct EmptySourceId {
    bool operator==(const EmptySourceId&) const = default;
  };
  std::variant<DuplicateTrigger, DisallowedTrigger, DisallowedShortcut, SameSource, EmptySourceId> value;

  bool operator==(const RuleIssue&) const = default;
};

struct RuleHealth {
  // Ids not available, source A first; empty means the rule is healthy.
  std::vector<std::string> missing;

  static RuleHealth ok() { return {}; }
  static RuleHealth brokenSource(std::vector<std::string> ids) { return {std::move(ids)}; }
  bool isOK() const { return missing.empty(); }
  bool operator==(const RuleHealth&) const = default;
};

namespace RuleValidator {

// At most one issue per check, in the order trigger, duplicate, sources.
// Rules of `rules` with the checked rule's id are passed over.
std::vector<RuleIssue> issues(const Rule& rule, const std::vector<Rule>& rules);

}  // namespace RuleValidator

namespace RuleHealthChecker {

RuleHealth health(const Rule& rule, const std::set<std::string>& availableSourceIDs);

}  // namespace RuleHealthChecker

}  // namespace pommelbox

template <>
struct std::hash<pommelbox::RuleIssue> {
  std::size_t operator()(const pommelbox::RuleIssue& issue) const noexcept {
    using pommelbox::RuleIssue;
    const std::size_t tag = issue.value.index() * 0x9e3779b97f4a7c15ULL;
    if (const auto* d = std::get_if<RuleIssue::DuplicateTrigger>(&issue.value))
      return tag ^ std::hash<std::string>{}(d->existingRuleId);
    if (const auto* t = std::get_if<RuleIssue::DisallowedTrigger>(&issue.value))
      return tag ^ static_cast<std::size_t>(t->key);
    if (const auto* s = std::get_if<RuleIssue::DisallowedShortcut>(&issue.value))
      return tag ^ std::hash<pommelbox::ShortcutKey>{}(s->shortcut);
    return tag;
  }
};
