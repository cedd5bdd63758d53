/*
 * Checks the value semantics of Rule, Trigger and Config with GoogleTest. Rule equality looks into
 * nested action fields. Shortcut equality ignores the order of modifiers. Trigger is hashable.
 * Press mode depends on the trigger kind. Rule::make gives each rule a fresh id in canonical
 * uppercase UUID form.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "PommelboxCore/Config/Rule.h"

using namespace pommelbox;
using MK = ModifierKey;

TEST(Rule, EqualityAndPressMode) {
  const Action ab = Action::toggle({"a", "A"}, {"b", "B"});
  const Rule r{"id", true, Trigger::modifierTap(MK::rightCommand), ab, true};
  Rule renamed = r;
  // Changing only a nested display name must make the rules unequal, so equality compares the
  // action deeply.
  renamed.action.sourceB.displayName = "B2";
  EXPECT_NE(r, renamed);

  // The same modifiers listed in a different order compare equal, so a shortcut's modifiers act as
  // a set.
  EXPECT_EQ(Trigger::shortcut({49, {MK::rightShift, MK::leftCommand}}),
            Trigger::shortcut({49, {MK::leftCommand, MK::rightShift}}));
  EXPECT_NE(Trigger::modifierTap(MK::leftOption), Trigger::shortcut({58, {MK::leftOption}}));
  // Trigger must be hashable to go in an unordered_set; the two identical taps collapse, leaving 2
  // elements.
  const std::unordered_set<Trigger> triggers{Trigger::modifierTap(MK::leftOption), Trigger::modifierTap(MK::leftOption),
                                             Trigger::shortcut({0, {}})};
  EXPECT_EQ(triggers.size(), 2u);

  // Looping over enabled shows usesPressMode ignores it: a modifier tap follows the press flag,
  // and a shortcut is never in press mode.
  for (bool enabled : {true, false}) {
    for (bool onPress : {true, false}) {
      EXPECT_EQ((Rule{"t", enabled, Trigger::modifierTap(MK::leftOption), ab, onPress}.usesPressMode()), onPress);
      EXPECT_FALSE((Rule{"s", enabled, Trigger::shortcut({49, {MK::leftControl}}), ab, onPress}.usesPressMode()));
    }
  }
  // An empty config sits at the base schema version 1 with no rules, while the current version is
  // 2.
  EXPECT_EQ(Config::empty(), (Config{1, {}}));
  EXPECT_EQ(Config::baseSchemaVersion, 1);
  EXPECT_EQ(Config::currentSchemaVersion, 2);
}

TEST(Rule, MakeGivesFreshCanonicalIds) {
  const Action ab = Action::toggle({"a", "A"}, {"b", "B"});
  const Rule first = Rule::make(Trigger::modifierTap(MK::rightCommand), ab, true, false);
  Rule second = Rule::make(Trigger::modifierTap(MK::rightCommand), ab, true, false);
  EXPECT_NE(first.id, second.id);
  for (const std::string& id : {first.id, second.id}) {
    // 36 characters are 32 hex digits plus dashes at positions 8, 13, 18 and 23; only uppercase
    // hex digits pass.
    ASSERT_EQ(id.size(), 36u);
    for (std::size_t i = 0; i < id.size(); ++i) {
      if (i == 8 || i == 13 || i == 18 || i == 23) {
        EXPECT_EQ(id[i], '-');
      } else {
        EXPECT_TRUE((id[i] >= '0' && id[i] <= '9') || (id[i] >= 'A' && id[i] <= 'F')) << id;
      }
    }
  }
  // Once the ids match, the two made rules compare equal, so make varies only the id.
  second.id = first.id;
  EXPECT_EQ(first, second);
  EXPECT_FALSE(first.switchOnPress);
}
