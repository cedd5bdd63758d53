#include <gtest/gtest.h>

#include "PommelboxCore/Keys/EventNormalizer.h"

using namespace pommelbox;
using MK = ModifierKey;

namespace {

constexpr std::uint64_t kCommand = 0x00100000, kOption = 0x00080000, kShift = 0x00020000;
constexpr std::uint64_t kCapsLock = 0x00010000;

RawEvent flagsChanged(std::uint16_t code, std::uint64_t flags, double t = 0) {
  return RawEvent{RawEventType::flagsChanged, code, flags, t, false};
}
RawEvent other(RawEventType type, std::uint64_t flags, double t = 0) { return RawEvent{type, 0, flags, t, false}; }

}  // namespace

TEST(EventNormalizer, CommandPressAndReleaseWithDeviceBits) {
  EventNormalizer n;
  EXPECT_EQ(n.normalize(flagsChanged(55, kCommand | 0x08, 1.0)),
            (KeyEvent{KeyEventKind::modifierDown(MK::leftCommand), {MK::leftCommand}, 1.0}));
  EXPECT_EQ(n.normalize(flagsChanged(55, 0, 1.2)), (KeyEvent{KeyEventKind::modifierUp(MK::leftCommand), {}, 1.2}));
}

TEST(EventNormalizer, KeyboardWithoutSideBitsTogglesEachKey) {
  EventNormalizer n;
  EXPECT_EQ(n.normalize(flagsChanged(56, kShift))->kind, KeyEventKind::modifierDown(MK::leftShift));
  const auto rightDown = n.normalize(flagsChanged(60, kShift));
  EXPECT_EQ(rightDown->kind, KeyEventKind::modifierDown(MK::rightShift));
  EXPECT_EQ(rightDown->held, (ModifierSet{MK::leftShift, MK::rightShift}));
  const auto rightUp = n.normalize(flagsChanged(60, kShift));
  EXPECT_EQ(rightUp->kind, KeyEventKind::modifierUp(MK::rightShift));
  EXPECT_EQ(rightUp->held, ModifierSet{MK::leftShift});
  // The family flag going away releases the rest whatever the toggle says.
  EXPECT_EQ(n.normalize(flagsChanged(56, 0)), (KeyEvent{KeyEventKind::modifierUp(MK::leftShift), {}, 0}));
}

TEST(EventNormalizer, BothOptionKeysWithDeviceBits) {
  EventNormalizer n;
  n.normalize(flagsChanged(58, kOption | 0x20));
  const auto right = n.normalize(flagsChanged(61, kOption | 0x20 | 0x40));
  EXPECT_EQ(right->kind, KeyEventKind::modifierDown(MK::rightOption));
  EXPECT_EQ(right->held, (ModifierSet{MK::leftOption, MK::rightOption}));
  const auto leftUp = n.normalize(flagsChanged(58, kOption | 0x40));
  EXPECT_EQ(leftUp->kind, KeyEventKind::modifierUp(MK::leftOption));
  EXPECT_EQ(leftUp->held, ModifierSet{MK::rightOption});
}

TEST(EventNormalizer, ResyncsAfterLostKeyUps) {
  EventNormalizer n;
  n.normalize(flagsChanged(55, kCommand | 0x08));
  n.normalize(flagsChanged(58, kCommand | 0x08 | kOption | 0x20));
  ASSERT_EQ(n.held(), (ModifierSet{MK::leftCommand, MK::leftOption}));

  // Caps Lock says nothing itself, but its flags no longer show Command.
  EXPECT_EQ(n.normalize(flagsChanged(57, kCapsLock | kOption | 0x20)), std::nullopt);
  EXPECT_EQ(n.held(), ModifierSet{MK::leftOption});

  // A key-down whose flags lost the Option family drops left Option.
  const auto down = n.normalize(other(RawEventType::keyDown, 0, 3.0));
  EXPECT_EQ(down, (KeyEvent{KeyEventKind::keyDown(), {}, 3.0}));

  // The release of a key never seen down gives nothing.
  EXPECT_EQ(n.normalize(flagsChanged(54, 0)), std::nullopt);

  // Caps Lock again, now with the Command family shown by its right side
  // only: the left key's release was lost.
  n.normalize(flagsChanged(55, kCommand | 0x08));
  EXPECT_EQ(n.normalize(flagsChanged(57, kCapsLock | kCommand | 0x10)), std::nullopt);
  EXPECT_TRUE(n.held().empty());
}

TEST(EventNormalizer, ResyncKeepsSidelessFamilyAndDropsClearedSide) {
  EventNormalizer n;
  n.normalize(flagsChanged(56, kShift));  // no side bits: kept while the family flag stays
  n.normalize(flagsChanged(54, kShift | kCommand | 0x10));
  EXPECT_EQ(n.held(), (ModifierSet{MK::leftShift, MK::rightCommand}));
  // Command family still set, but only the left device bit now: right goes.
  const auto up = n.normalize(other(RawEventType::mouseDown, kShift | kCommand | 0x08));
  EXPECT_EQ(up->kind, KeyEventKind::mouseDown());
  EXPECT_EQ(up->held, ModifierSet{MK::leftShift});
  n.reset();
  EXPECT_TRUE(n.held().empty());
}
