/*
 * Table-driven checks of RuleValidator::issues and RuleHealthChecker::health. Each case pairs a
 * checked rule with the other rules and the exact issue list expected, in order. The rule helper
 * keeps the display names fixed, so cases vary only the id, trigger, source ids and enabled flag.
 * Health reports the missing source ids of a rule, in source A then B order.
 */
#include <gtest/gtest.h>

#include "PommelboxCore/Config/RuleValidator.h"

using namespace pommelbox;
using MK = ModifierKey;

namespace {

// Builds a toggle rule with source ids a and b and fixed display names "A" and "B"; it is enabled
// unless told otherwise.
Rule rule(std::string id, Trigger trigger, std::string a = "a", std::string b = "b", bool enabled = true) {
  return Rule{std::move(id), enabled, trigger, Action::toggle({std::move(a), "A"}, {std::move(b), "B"}), true};
}
// Wraps the id of the other rule whose trigger clashes with the checked one.
RuleIssue dup(std::string id) { return {RuleIssue::DuplicateTrigger{std::move(id)}}; }
const RuleIssue kSame{RuleIssue::SameSource{}};
const RuleIssue kEmpty{RuleIssue::EmptySourceId{}};

}  // namespace

TEST(RuleValidator, Issues) {
  const Trigger tapLS = Trigger::modifierTap(MK::leftShift);
  const Trigger tapRC = Trigger::modifierTap(MK::rightCommand);
  const Trigger ctrlSpace = Trigger::shortcut({49, {MK::leftControl}});
  struct Case {
    const char* name;
    Rule checked;
    std::vector<Rule> others;
    std::vector<RuleIssue> expected;
  };
  // Issues come in trigger, duplicate, empty-source order. An other rule with the checked rule's
  // own id is skipped. Only the first clashing rule is reported. Two empty ids give one
  // EmptySourceId and no SameSource. Id comparison is case-sensitive, and a space counts as
  // non-empty.
  const std::vector<Case> cases{
      {"all three in order",
       rule("n", tapLS, ""),
       {rule("o", tapLS)},
       {{RuleIssue::DisallowedTrigger{MK::leftShift}}, dup("o"), kEmpty}},
      {"clean", rule("n", tapRC), {}, {}},
      {"itself is passed over", rule("n", tapRC), {rule("n", tapRC)}, {}},
      {"disabled rule still counts", rule("n", tapRC), {rule("o", tapRC, "a", "b", false)}, {dup("o")}},
      {"first of two duplicates",
       rule("n", tapRC),
       {rule("x", ctrlSpace), rule("o1", tapRC), rule("o2", tapRC)},
       {dup("o1")}},
      {"sides differ", rule("n", Trigger::shortcut({49, {MK::rightControl}})), {rule("o", ctrlSpace)}, {}},
      {"tap is no shortcut",
       rule("n", Trigger::modifierTap(MK::leftOption)),
       {rule("o", Trigger::shortcut({58, {MK::leftOption}}))},
       {}},
      {"disallowed shortcut",
       rule("n", Trigger::shortcut({0, {MK::leftShift}})),
       {},
       {{RuleIssue::DisallowedShortcut{ShortcutKey{0, {MK::leftShift}}}}}},
      {"both ids empty", rule("n", tapRC, "", ""), {}, {kEmpty}},
      {"same ids", rule("n", tapRC, "x", "x"), {}, {kSame}},
      {"case differs", rule("n", tapRC, "x", "X"), {}, {}},
      {"a space is not empty", rule("n", tapRC, " ", "x"), {}, {}},
      {"right shift",
       rule("n", Trigger::modifierTap(MK::rightShift)),
       {},
       {{RuleIssue::DisallowedTrigger{MK::rightShift}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The whole vector is compared, so both the order and the count of issues matter.
    EXPECT_EQ(RuleValidator::issues(c.checked, c.others), c.expected);
  }
}

TEST(RuleHealthChecker, MissingSourcesInOrder) {
  // The rule is disabled, yet its health is still checked.
  const Rule r = rule("n", Trigger::modifierTap(MK::rightCommand), "a", "b", false);
  // With no available sources, both ids are reported in order a, b.
  EXPECT_EQ(RuleHealthChecker::health(r, {}), RuleHealth::brokenSource({"a", "b"}));
  EXPECT_EQ(RuleHealthChecker::health(r, {"a"}), RuleHealth::brokenSource({"b"}));
  EXPECT_EQ(RuleHealthChecker::health(r, {"a", "b"}), RuleHealth::ok());
  // A source id used twice is reported twice when missing; duplicates are not merged.
  EXPECT_EQ(RuleHealthChecker::health(rule("n", Trigger::modifierTap(MK::rightCommand), "z", "z"), {"a"}),
            RuleHealth::brokenSource({"z", "z"}));
}
