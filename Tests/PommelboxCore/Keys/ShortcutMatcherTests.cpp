/*
 * Tests ShortcutMatcher. It fires a ShortcutKey when a fresh key-down's code and flags match it
 * exactly, side bits included, and then claims that key: the key's repeats and its key-up are
 * swallowed, and the key-up ends the claim. A decision tells whether the event is consumed and,
 * only on the firing press, which key fired.
 */
#include <gtest/gtest.h>

#include "PommelboxCore/Keys/ShortcutMatcher.h"

namespace shortcut_matcher_tests {

using namespace pommelbox;
using MK = ModifierKey;

namespace {

const ShortcutKey kCmdK{40, {MK::leftCommand}};

// Flags 0x00100008 are the command family bit plus left Command's side bit, exactly the flags of
// kCmdK.
ShortcutInput down(std::uint16_t code, std::uint64_t flags, bool repeat = false) {
  return {ShortcutInput::Kind::keyDown, code, flags, repeat, false};
}
ShortcutInput up(std::uint16_t code, std::uint64_t flags = 0) {
  return {ShortcutInput::Kind::keyUp, code, flags, false, false};
}
const ShortcutDecision kFire{true, kCmdK};
const ShortcutDecision kSwallow{true, std::nullopt};
const ShortcutDecision kPass = ShortcutDecision::passThrough;

}  // namespace

TEST(ShortcutMatcher, ClaimsKeyDownRepeatsAndKeyUp) {
  ShortcutMatcher m({kCmdK});
  EXPECT_EQ(m.handle(down(40, 0x00100008)), kFire);
  EXPECT_EQ(m.handle(down(40, 0x00100008, true)), kSwallow);
  EXPECT_EQ(m.handle(down(40, 0x00100008, true)), kSwallow);
  // Command released first: the letter's key-up is still swallowed.
  EXPECT_EQ(m.handle(up(40, 0)), kSwallow);
  EXPECT_EQ(m.handle(up(40, 0)), kPass);
}

TEST(ShortcutMatcher, SideSpecificExactModifiers) {
  ShortcutMatcher m({kCmdK});
  // Right Command, both Commands, left Command with left Shift, and no modifier at all: none
  // matches the left-Command-only shortcut, and none leaves a claim.
  for (std::uint64_t flags : {0x00100010ull, 0x00100018ull, 0x00120008ull | 0x02ull, 0ull}) {
    SCOPED_TRACE(flags);
    EXPECT_EQ(m.handle(down(40, flags)), kPass);
    EXPECT_FALSE(m.isConsumed(40));
  }
}

TEST(ShortcutMatcher, RepeatOfUnclaimedKeyNeverFires) {
  ShortcutMatcher m({kCmdK});
  EXPECT_EQ(m.handle(down(40, 0x00100008, true)), kPass);
}

TEST(ShortcutMatcher, NewPressIsJudgedAfresh) {
  ShortcutMatcher m({kCmdK});
  EXPECT_EQ(m.handle(down(40, 0x00100008)), kFire);
  // A second fresh press fires again even though no key-up came in between.
  EXPECT_EQ(m.handle(down(40, 0x00100008)), kFire);  // key-up was lost
  // A non-matching press of the claimed key drops the claim, so its key-up passes through.
  EXPECT_EQ(m.handle(down(40, 0)), kPass);           // and now forgotten
  EXPECT_EQ(m.handle(up(40)), kPass);
}

TEST(ShortcutMatcher, ResetForgetsClaims) {
  ShortcutMatcher m({kCmdK});
  m.handle(down(40, 0x00100008));
  m.reset();
  EXPECT_EQ(m.handle(up(40)), kPass);
}

TEST(ShortcutMatcher, EmptySetPassesEverything) {
  ShortcutMatcher m({});
  EXPECT_EQ(m.handle(down(40, 0x00100008)), kPass);
  EXPECT_EQ(m.handle(up(40)), kPass);
}

}  // namespace shortcut_matcher_tests
