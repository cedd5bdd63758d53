/*
 * Pins the modifier vocabulary: each ModifierKey's raw name, key code, family and side bit, and
 * the family flag masks. It also covers how flag words map to held keys and back, the
 * "code|modifiers" storage text of ShortcutKey, side-blind hot-key comparison, which shortcuts
 * ShortcutPolicy allows, and equality of key events. A flag word holds one bit per family plus one
 * device bit per side, and a side bit without its family bit does not count as held.
 */
#include <gtest/gtest.h>

#include <vector>

#include "PommelboxCore/Keys/KeyEvent.h"
#include "PommelboxCore/Keys/ModifierKey.h"
#include "PommelboxCore/Keys/ShortcutKey.h"

using namespace pommelbox;
using MK = ModifierKey;

TEST(ModifierKey, TableOfCodesFamiliesAndMasks) {
  struct Row {
    MK key;
    const char* raw;
    std::uint16_t code;
    ModifierFamily family;
    std::uint64_t device;
  };
  // Row order must match allModifierKeys, which is checked index by index below.
  const Row rows[] = {
      {MK::leftCommand, "leftCommand", 55, ModifierFamily::command, 0x08},
      {MK::rightCommand, "rightCommand", 54, ModifierFamily::command, 0x10},
      {MK::leftOption, "leftOption", 58, ModifierFamily::option, 0x20},
      {MK::rightOption, "rightOption", 61, ModifierFamily::option, 0x40},
      {MK::leftShift, "leftShift", 56, ModifierFamily::shift, 0x02},
      {MK::rightShift, "rightShift", 60, ModifierFamily::shift, 0x04},
      {MK::leftControl, "leftControl", 59, ModifierFamily::control, 0x01},
      {MK::rightControl, "rightControl", 62, ModifierFamily::control, 0x2000},
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& r = rows[i];
    SCOPED_TRACE(r.raw);
    EXPECT_EQ(allModifierKeys[i], r.key);
    EXPECT_EQ(toRaw(r.key), r.raw);
    // toRaw and fromRaw round-trip for every key.
    EXPECT_EQ(fromRaw<MK>(r.raw), r.key);
    EXPECT_EQ(keyCode(r.key), r.code);
    EXPECT_EQ(modifierKey(r.code), r.key);
    EXPECT_EQ(family(r.key), r.family);
    EXPECT_EQ(deviceMask(r.key), r.device);
  }
  EXPECT_EQ(flagMask(ModifierFamily::command), 0x00100000u);
  EXPECT_EQ(flagMask(ModifierFamily::option), 0x00080000u);
  EXPECT_EQ(flagMask(ModifierFamily::shift), 0x00020000u);
  EXPECT_EQ(flagMask(ModifierFamily::control), 0x00040000u);
}

TEST(ModifierKey, UnknownCodesAndNames) {
  // Codes outside the table, 57 included, map to no modifier.
  for (int code : {57, 63, 53, 0, 65535}) EXPECT_FALSE(modifierKey(static_cast<std::uint16_t>(code))) << code;
  // Raw names match only exactly: a capital first letter, all lower case, an empty name or a
  // trailing space are each rejected.
  for (const char* raw : {"LeftControl", "", "leftcommand", "leftCommand "}) EXPECT_FALSE(fromRaw<MK>(raw)) << raw;
}

TEST(ModifierKey, HeldFromFlags) {
  struct Case {
    std::uint64_t flags;
    ModifierSet held;
  };
  // A side bit counts only with its family bit: 0x00100000 alone and 0x08 alone both give an empty
  // set, while 0x00100018 gives both Command keys. With every bit set, all eight keys are held.
  const Case cases[] = {
      {0x00100018, {MK::leftCommand, MK::rightCommand}},
      {0x00042001, {MK::leftControl, MK::rightControl}},
      {0x00100000, {}},
      {0x00000008, {}},
      {0x0012000A, {MK::leftCommand, MK::leftShift}},
      {0x00080040, {MK::rightOption}},
      {0, {}},
      {~0ULL,
       {MK::leftCommand, MK::rightCommand, MK::leftOption, MK::rightOption, MK::leftShift, MK::rightShift,
        MK::leftControl, MK::rightControl}},
  };
  for (const Case& c : cases) EXPECT_EQ(heldFromFlags(c.flags), c.held) << std::hex << c.flags;
}

TEST(ModifierKey, StrippedFlags) {
  struct Case {
    std::uint64_t flags;
    ModifierSet removing;
    std::uint64_t expected;
  };
  // Removing a key clears its side bit, and clears its family bit only when no other side bit of
  // that family stays. So 0x00100018 less left Command keeps 0x00100010, and 0x00042001 less right
  // Control keeps the control family for left Control's 0x01. A family bit with no side bits is
  // cleared too.
  const Case cases[] = {
      {0x00100018, {MK::leftCommand}, 0x00100010},
      {0x00100008, {MK::leftCommand}, 0},
      {0x0012000A, {MK::leftCommand}, 0x00020002},
      {0x0012000A, {}, 0x0012000A},
      {0x00110008, {MK::leftCommand}, 0x00010000},  // Caps Lock survives
      {0x00840008, {MK::leftCommand}, 0x00840000},  // other families keep their bits
      {0x00100018, {MK::leftCommand, MK::rightCommand}, 0},
      {0x00100000, {MK::rightCommand}, 0},  // family bit without device bits
      {0x00042001, {MK::rightControl}, 0x00040001},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(strippedFlags(c.flags, c.removing), c.expected) << std::hex << c.flags;
  }
}

TEST(ShortcutKey, TextFormPrints) {
  // The text is the key code, a bar, then the modifiers' raw names joined by commas in sorted name
  // order, whatever order they were given in. No modifiers leaves nothing after the bar.
  EXPECT_EQ((ShortcutKey{49, {MK::leftControl}}).storageString(), "49|leftControl");
  EXPECT_EQ((ShortcutKey{40, {MK::leftShift, MK::leftCommand}}).storageString(), "40|leftCommand,leftShift");
  EXPECT_EQ((ShortcutKey{96, {}}).storageString(), "96|");
  ModifierSet all;
  for (MK k : allModifierKeys) all.insert(k);
  EXPECT_EQ((ShortcutKey{0, all}).storageString(),
            "0|leftCommand,leftControl,leftOption,leftShift,rightCommand,rightControl,rightOption,rightShift");
}

TEST(ShortcutKey, TextFormParses) {
  struct Case {
    const char* text;
    std::optional<ShortcutKey> expected;
  };
  // A leading plus is accepted and so is "-0", but "-1" and any value above 65535 fail. Leading
  // zeros are fine and duplicate names collapse. Any space, empty name, extra bar or wrong case
  // fails the whole string.
  const Case cases[] = {
      {"49|", ShortcutKey{49, {}}},
      {"+49|leftControl", ShortcutKey{49, {MK::leftControl}}},
      {"-0|", ShortcutKey{0, {}}},
      {"65535|", ShortcutKey{65535, {}}},
      {"0049|leftShift", ShortcutKey{49, {MK::leftShift}}},
      {"49|leftShift,leftShift", ShortcutKey{49, {MK::leftShift}}},
      {"49|rightShift,leftShift", ShortcutKey{49, {MK::leftShift, MK::rightShift}}},
      {"-1|", std::nullopt},
      {"65536|", std::nullopt},
      {"99999999999999999999|", std::nullopt},
      {"|leftControl", std::nullopt},
      {"49", std::nullopt},
      {"", std::nullopt},
      {" 49|leftControl", std::nullopt},
      {"49 |leftControl", std::nullopt},
      {"+-49|", std::nullopt},
      {"+|", std::nullopt},
      {"49|leftControl,", std::nullopt},
      {"49|,leftControl", std::nullopt},
      {"49|leftControl,,leftShift", std::nullopt},
      {"49|leftControl|x", std::nullopt},
      {"49|LeftControl", std::nullopt},
      {"49|leftControl ", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ShortcutKey::fromStorageString(c.text), c.expected) << c.text;
  // Parsing normalises the order, so the text printed back is sorted.
  EXPECT_EQ(ShortcutKey::fromStorageString("49|rightShift,leftShift")->storageString(), "49|leftShift,rightShift");
}

TEST(ShortcutKey, SidesMatterForEqualityAndHash) {
  const ShortcutKey left{40, {MK::leftCommand}};
  const ShortcutKey right{40, {MK::rightCommand}};
  // Left and right sides are different keys for equality, and one side differs from both sides.
  EXPECT_NE(left, right);
  EXPECT_NE((ShortcutKey{1, {MK::leftShift}}), (ShortcutKey{1, {MK::leftShift, MK::rightShift}}));
  // Equal keys hash alike.
  EXPECT_EQ(std::hash<ShortcutKey>{}(left), std::hash<ShortcutKey>{}(ShortcutKey{40, {MK::leftCommand}}));
}

TEST(ShortcutKey, HotKeysAreTheSameByKeyCodeAndFamilyNotBySide) {
  struct Case {
    ShortcutKey a;
    ShortcutKey b;
    bool same;
  };
  // sameHotKey compares the key code and the set of families held, ignoring which sides are given
  // and how many. Left Control matches both Control keys, but Control plus Option does not match
  // Control alone.
  const Case cases[] = {
      {{123, {MK::leftControl, MK::leftOption}}, {123, {MK::rightControl, MK::rightOption}}, true},
      {{123, {MK::leftControl, MK::leftOption}}, {123, {MK::leftControl, MK::rightOption}}, true},
      {{123, {MK::leftControl}}, {123, {MK::leftControl, MK::rightControl}}, true},
      {{123, {MK::leftControl, MK::leftOption}}, {124, {MK::leftControl, MK::leftOption}}, false},
      {{123, {MK::leftControl, MK::leftOption}}, {123, {MK::leftControl}}, false},
      {{123, {MK::leftControl}}, {123, {MK::leftCommand}}, false},
      {{96, {}}, {96, {}}, true},
  };
  for (const Case& c : cases) {
    // Each pair is checked both ways round, so the comparison must be symmetric.
    EXPECT_EQ(sameHotKey(c.a, c.b), c.same) << c.a.storageString() << " / " << c.b.storageString();
    EXPECT_EQ(sameHotKey(c.b, c.a), c.same) << c.b.storageString() << " / " << c.a.storageString();
  }
  const std::vector<ShortcutKey> reserved{{123, {MK::leftControl, MK::leftOption}}, {3, {MK::leftCommand}}};
  // containsHotKey applies the side-blind rule. A reserved key 3 with Command does not block key 3
  // with Control.
  EXPECT_TRUE(containsHotKey(reserved, ShortcutKey{123, {MK::rightControl, MK::rightOption}}));
  EXPECT_FALSE(containsHotKey(reserved, ShortcutKey{3, {MK::leftControl}}));
}

TEST(ShortcutPolicy, IsAllowed) {
  struct Case {
    ShortcutKey key;
    bool allowed;
  };
  // From these cases: function keys may stand alone, but Space and letters need a modifier. With a
  // letter, only Command or Control counts, while Space, arrows and function keys also take Shift
  // or Option. A modifier's own key code is never allowed as the main key.
  const Case cases[] = {
      {{122, {}}, true},  // F1 alone
      {{90, {}}, true},   // F20 alone
      {{49, {}}, false},  // Space alone
      {{0, {}}, false},   // a letter alone
      {{0, {MK::leftShift}}, false},
      {{0, {MK::rightOption}}, false},
      {{0, {MK::rightControl}}, true},
      {{0, {MK::leftCommand}}, true},
      {{49, {MK::leftOption}}, true},   // Space with Option
      {{126, {MK::rightShift}}, true},  // Up Arrow with Shift
      {{96, {MK::leftShift}}, true},    // F5 with Shift
      {{55, {MK::leftShift}}, false},   // a modifier key itself
      {{62, {MK::leftCommand}}, false},
      {{57, {MK::leftCommand}}, true},  // Caps Lock is not a modifier code here
  };
  for (const Case& c : cases) EXPECT_EQ(ShortcutPolicy::isAllowed(c.key), c.allowed) << c.key.storageString();
  // The function-key table holds 20 codes and the non-text table 15.
  EXPECT_EQ(std::size(ShortcutPolicy::functionKeyCodes), 20u);
  EXPECT_EQ(std::size(ShortcutPolicy::nonTextKeyCodes), 15u);
}

TEST(KeyEventKind, EqualityComparesKeysOnlyForModifierKinds) {
  EXPECT_EQ(KeyEventKind::modifierDown(MK::leftShift), KeyEventKind::modifierDown(MK::leftShift));
  // Modifier kinds compare their key as well as down or up; keyDown and keyUp compare by kind
  // alone.
  EXPECT_NE(KeyEventKind::modifierDown(MK::leftShift), KeyEventKind::modifierDown(MK::rightShift));
  EXPECT_NE(KeyEventKind::modifierDown(MK::leftShift), KeyEventKind::modifierUp(MK::leftShift));
  EXPECT_EQ(KeyEventKind::keyDown(), KeyEventKind::keyDown());
  EXPECT_NE(KeyEventKind::keyDown(), KeyEventKind::keyUp());
  const KeyEvent a{KeyEventKind::mouseDown(), {MK::leftCommand}, 1.5};
  EXPECT_EQ(a, (KeyEvent{KeyEventKind::mouseDown(), {MK::leftCommand}, 1.5}));
  // KeyEvent equality includes the held set.
  EXPECT_NE(a, (KeyEvent{KeyEventKind::mouseDown(), {}, 1.5}));
}

TEST(ModifierKey, FlagsForIsTheInverseOfHeldFromFlags) {
  // Every one of the 256 subsets of the eight keys round-trips through flagsFor and heldFromFlags.
  for (unsigned bits = 0; bits < 256; ++bits) {
    const ModifierSet keys = ModifierSet::fromBits(static_cast<std::uint8_t>(bits));
    EXPECT_EQ(heldFromFlags(flagsFor(keys)), keys) << bits;
  }
  // flagsFor sets each key's side bit and its family bit: both Command keys give 0x08 and 0x10
  // plus 0x00100000.
  EXPECT_EQ(flagsFor({MK::leftCommand, MK::rightCommand}), 0x00100018u);
  EXPECT_EQ(flagsFor({MK::leftControl, MK::rightControl}), 0x00042001u);
}
