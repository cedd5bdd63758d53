/*
 * Checks that GuestKeySequence::events turns a ShortcutKey into synthetic key events. Each
 * modifier is pressed in order of its raw name, then the main key goes down and up, then the
 * modifiers are released in reverse. Each event's flags carry the family and side bits of every
 * modifier that is down at that moment.
 */
#include <gtest/gtest.h>

#include "Platform/Accessibility/Accessibility.h"
#include "Platform/Events/EventSystem.h"
#include "Platform/Foundation/Clock.h"
#include "PommelboxCore/Keys/GuestKeySequence.h"
#include "PommelboxCore/Taps/LiveGuestKeySender.h"
#include "PommelboxCore/Taps/SyntheticEvents.h"

namespace pommelbox {
namespace {

using MK = ModifierKey;
using E = SyntheticKeyEvent;

TEST(GuestKeySequence, PressesInRawNameOrderAndReleasesInReverse) {
  struct Case {
    ShortcutKey key;
    std::vector<E> events;
  };
  // In each expected event, the last field is true for modifier events and false for the main key.
  // Worked: for left Shift plus left Command, 55 goes down with 0x100008, then 56 adds 0x20002 for
  // 0x12000A, and releasing 56 brings the flags back to 0x100008. With both Shift keys, releasing
  // 60 keeps the shift family bit because 56 is still down.
  const Case cases[] = {
      {{49, {MK::leftControl}},
       {{59, true, 0x40001, true}, {49, true, 0x40001, false}, {49, false, 0x40001, false}, {59, false, 0, true}}},
      {{40, {MK::leftShift, MK::leftCommand}},
       {{55, true, 0x100008, true},
        {56, true, 0x12000A, true},
        {40, true, 0x12000A, false},
        {40, false, 0x12000A, false},
        {56, false, 0x100008, true},
        {55, false, 0, true}}},
      {{7, {MK::leftShift, MK::rightShift}},
       {{56, true, 0x20002, true},
        {60, true, 0x20006, true},
        {7, true, 0x20006, false},
        {7, false, 0x20006, false},
        {60, false, 0x20002, true},
        {56, false, 0, true}}},
      {{96, {}}, {{96, true, 0, false}, {96, false, 0, false}}},
  };
  for (const auto& c : cases) EXPECT_EQ(GuestKeySequence::events(c.key), c.events) << c.key.storageString();
}

TEST(GuestKeySequence, AllEightModifiers) {
  ModifierSet all;
  for (MK k : allModifierKeys) all.insert(k);
  const auto events = GuestKeySequence::events({0, all});
  // Eight presses, the main key's down and up, and eight releases make 18 events.
  ASSERT_EQ(events.size(), 18u);
  const std::uint16_t pressOrder[8] = {55, 59, 58, 56, 54, 62, 61, 60};
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(events[i].keyCode, pressOrder[i]);
    EXPECT_EQ(events[17 - i].keyCode, pressOrder[i]);
  }
  // The main key's down, at index 8, carries all eight side bits (0x207F) and all four family bits
  // (0x1E0000).
  EXPECT_EQ(events[8].flags, 0x1E207Fu);
  // A family bit goes with the release of the last key of its family.
  ModifierSet down = all;
  for (std::size_t i = 10; i < 18; ++i) {
    down.erase(*modifierKey(events[i].keyCode));
    for (ModifierFamily f : allModifierFamilies) {
      EXPECT_EQ((events[i].flags & flagMask(f)) != 0, down.containsFamily(f)) << i;
    }
  }
  EXPECT_EQ(events[17].flags, 0u);
}

}  // namespace
}  // namespace pommelbox
