/*
 * Checks how SystemShortcutConflict decides whether a ShortcutKey collides with an input-source
 * hot key. It first tests stock entries alone, then a dictionary of symbolic hot keys in which
 * each user entry replaces the stock entry of the same number. Finally it reads that dictionary
 * from a preferences domain, either on disk or held in memory. The hotKey helper builds one entry:
 * an enabled value, plus a standard-typed value holding a parameter list.
 */
#include <gtest/gtest.h>

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Files.h"
#include "PommelboxCore/System/SystemShortcutConflict.h"
#include "Support/TempDir.h"

using namespace pommelbox;
using platform::PlistValue;
using MK = ModifierKey;

namespace {

// The second parameter is the key code matched against ShortcutKey's key (49 in every case here)
// and the third is a modifier mask; enabled is a PlistValue so that wrongly typed values can be
// fed in.
PlistValue hotKey(PlistValue enabled, PlistValue::Array parameters) {
  return PlistValue::Dictionary{
      {"enabled", std::move(enabled)},
      {"value", PlistValue::Dictionary{{"parameters", std::move(parameters)}, {"type", "standard"}}}};
}

}  // namespace

TEST(SystemShortcutConflict, StockDefaultsApplyToAnEmptyDictionary) {
  struct Case {
    ShortcutKey key;
    bool conflicts;
  };
  // Left and right Control both conflict, so the side of a modifier is ignored. Control with
  // Option conflicts but Control with Shift does not, so the modifiers must equal a stock entry's
  // rather than contain them. No modifiers, or key code 0, never match.
  const Case cases[] = {
      {{49, {MK::leftControl}}, true},
      {{49, {MK::rightControl}}, true},
      {{49, {MK::leftControl, MK::rightOption}}, true},
      {{49, {MK::leftControl, MK::leftShift}}, false},
      {{49, {}}, false},
      {{0, {MK::leftControl}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key.storageString());
    EXPECT_EQ(SystemShortcutConflict::conflicts(c.key, {}), c.conflicts);
  }
}

TEST(SystemShortcutConflict, UserEntriesReplaceStockOnesEvenWhenMalformed) {
  const ShortcutKey ctrlSpace{49, {MK::leftControl}};
  const ShortcutKey ctrlOptSpace{49, {MK::leftControl, MK::leftOption}};

  // With entry 60 disabled, Control+Space stops conflicting, yet Control+Option+Space still does
  // because the stock entry under the other number is untouched.
  const PlistValue::Dictionary disabled{{"60", hotKey(std::int64_t{0}, {32, 49, 262144})}};
  EXPECT_FALSE(SystemShortcutConflict::conflicts(ctrlSpace, disabled));
  EXPECT_TRUE(SystemShortcutConflict::conflicts(ctrlOptSpace, disabled));

  // Each malformed entry (not a dictionary, two parameters, enabled as a string, a parameter as a
  // string) still replaces stock entry 60 and matches nothing, so Control+Space no longer
  // conflicts.
  for (const PlistValue& broken : {PlistValue("not a dictionary"), hotKey(std::int64_t{1}, {32, 49}),
                                   hotKey("1", {32, 49, 262144}), hotKey(std::int64_t{1}, {32, "49", 262144})}) {
    EXPECT_FALSE(SystemShortcutConflict::conflicts(ctrlSpace, {{"60", broken}}));
  }

  // A user's own binding: Command+Shift+Space as "next source".
  const PlistValue::Dictionary custom{{"61", hotKey(true, {32, 49, 0x00120000})}};
  // Right Command with left Shift matches the mask 0x00120000, again regardless of side; because
  // 61 now holds this binding, Control+Option+Space no longer conflicts.
  EXPECT_TRUE(SystemShortcutConflict::conflicts({49, {MK::rightCommand, MK::leftShift}}, custom));
  EXPECT_FALSE(SystemShortcutConflict::conflicts(ctrlOptSpace, custom));
  // Real numbers stand for numbers too.
  const PlistValue::Dictionary reals{{"60", hotKey(1.0, {32.0, 49.0, 262144.0})}};
  // Doubles are read as integers: 1.0 counts as enabled and 262144.0 is the same mask as 262144.
  EXPECT_TRUE(SystemShortcutConflict::conflicts(ctrlSpace, reals));
}

TEST(SystemShortcutConflict, ReadsTheSymbolicHotKeysDomain) {
  testing_support::TempHome home;
  const ShortcutKey ctrlSpace{49, {MK::leftControl}};
  // Nothing has been written under the temporary home yet, so the stock entries apply.
  EXPECT_TRUE(SystemShortcutConflict::conflictsWithSystem(ctrlSpace));  // no domain: stock entries

  const std::string prefs = home.path() + "/Library/Preferences";
  ASSERT_TRUE(platform::files::createDirectories(prefs));
  const auto write = [&](const PlistValue& root) {
    // Each call rewrites the whole domain file as JSON under Library/Preferences.
    ASSERT_TRUE(platform::files::writeAtomically(prefs + "/com.apple.symbolichotkeys.json", root.toJSON()));
  };
  write(PlistValue::Dictionary{
      {"AppleSymbolicHotKeys", PlistValue::Dictionary{{"60", hotKey(std::int64_t{0}, {32, 49, 262144})}}}});
  EXPECT_FALSE(SystemShortcutConflict::conflictsWithSystem(ctrlSpace));
  EXPECT_TRUE(SystemShortcutConflict::conflictsWithSystem({49, {MK::leftControl, MK::leftOption}}));

  write(PlistValue::Dictionary{{"AppleSymbolicHotKeys", "not a dictionary"}});
  // Unlike a malformed entry, a malformed AppleSymbolicHotKeys value counts as absent, so the
  // stock entries apply again.
  EXPECT_TRUE(SystemShortcutConflict::conflictsWithSystem(ctrlSpace));
}

// The same read of a domain a program holds (its services' copy): no
// domain at all counts as one without the key.
TEST(SystemShortcutConflict, ReadsTheDomainItIsGiven) {
  const ShortcutKey ctrlSpace{49, {MK::leftControl}};
  // A null domain behaves like an empty one, and an ephemeral domain without the key does too.
  EXPECT_TRUE(SystemShortcutConflict::conflictsWithSystemIn(ctrlSpace, nullptr));
  const auto domain = platform::DefaultsDomain::ephemeral(SystemShortcutConflict::domainName);
  EXPECT_TRUE(SystemShortcutConflict::conflictsWithSystemIn(ctrlSpace, domain.get()));
  ASSERT_TRUE(
      domain->set("AppleSymbolicHotKeys", PlistValue::Dictionary{{"60", hotKey(std::int64_t{0}, {32, 49, 262144})}}));
  EXPECT_FALSE(SystemShortcutConflict::conflictsWithSystemIn(ctrlSpace, domain.get()));
  EXPECT_TRUE(SystemShortcutConflict::conflictsWithSystemIn({49, {MK::leftControl, MK::leftOption}}, domain.get()));
}
