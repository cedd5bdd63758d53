/*
 * Checks that HotKeyCenter registers shortcuts with a GlobalHotKeys shared between centers,
 * tagging each with the center's four-character signature and handing back a distinct id. A press
 * is matched by modifier kind, and it runs the key's action once the run loop runs its pending
 * work. The control() side of GlobalHotKeys records registrations and plays presses. A combination
 * already held, by another center or outside the process, is refused with nullopt. unregisterAll
 * and destruction each remove only the keys under that center's signature, freeing them for any
 * center.
 */
#include "PommelboxUI/Pro/HotKeyCenter.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace pommelbox {
namespace {

using platform::GlobalHotKeys;

constexpr std::uint16_t kD = 2, kF = 3;
const ShortcutKey kControlOptionD{kD, {ModifierKey::leftControl, ModifierKey::leftOption}};

// Presses reach actions through loop, so each press is followed by loop.runPending() before its
// effect is checked.
class HotKeyCenterTest : public ::testing::Test {
 protected:
  platform::ManualClock clock;
  platform::RunLoop loop{clock};
  std::shared_ptr<GlobalHotKeys> hotKeys = std::make_shared<GlobalHotKeys>(loop);
};

TEST_F(HotKeyCenterTest, RegistersUnderItsSignatureWithTheModifierFlags) {
  HotKeyCenter drawer("PDRW", hotKeys);
  int toggles = 0;
  const auto first = drawer.registerHotKey(kControlOptionD, [&] { ++toggles; });
  const auto second = drawer.registerHotKey({kF, {ModifierKey::rightCommand}}, [] {});
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  EXPECT_NE(*first, *second);
  // The 32-bit number the registry is expected to carry for the signature "PDRW".
  const std::uint32_t pdrw = 0x50445257;
  // Left control with left option registers as two modifier flags ORed together, and right command
  // as one. Each id is paired with the center's signature.
  EXPECT_EQ(hotKeys->control().registered(),
            (std::vector<GlobalHotKeys::Control::Registered>{{kD, 0x00040000 | 0x00080000, {pdrw, *first}},
                                                             {kF, 0x00100000, {pdrw, *second}}}));
  // Either side's keys press it: the system knows modifier kinds only.
  EXPECT_TRUE(hotKeys->control().press(kD, flagsFor({ModifierKey::rightControl, ModifierKey::rightOption})));
  loop.runPending();
  EXPECT_EQ(toggles, 1);
}

TEST_F(HotKeyCenterTest, ATakenCombinationIsRefused) {
  HotKeyCenter tools("PTLS", hotKeys);
  HotKeyCenter drawer("PDRW", hotKeys);
  ASSERT_TRUE(tools.registerHotKey(kControlOptionD, [] {}));
  // The second center is refused the combination the first holds, and a combination held outside
  // the process is refused too; only the first registration stands.
  EXPECT_EQ(drawer.registerHotKey(kControlOptionD, [] {}), std::nullopt);

  const ShortcutKey f{kF, {ModifierKey::leftCommand}};
  hotKeys->control().setHeldElsewhere(f.keyCode, flagsFor(f.modifiers), true);
  EXPECT_EQ(drawer.registerHotKey(f, [] {}), std::nullopt);
  EXPECT_EQ(hotKeys->control().registered().size(), 1u);
}

TEST_F(HotKeyCenterTest, UnregisterAllRemovesOnlyItsOwnKeys) {
  HotKeyCenter tools("PTLS", hotKeys);
  HotKeyCenter drawer("PDRW", hotKeys);
  int toolPresses = 0;
  ASSERT_TRUE(tools.registerHotKey({kF, {ModifierKey::leftControl, ModifierKey::leftOption}}, [&] { ++toolPresses; }));
  ASSERT_TRUE(drawer.registerHotKey(kControlOptionD, [] {}));
  ASSERT_TRUE(drawer.registerHotKey({kD, {ModifierKey::leftCommand}}, [] {}));

  // Only the drawer's two keys go, and the tools' key still fires.
  drawer.unregisterAll();
  ASSERT_EQ(hotKeys->control().registered().size(), 1u);
  EXPECT_EQ(hotKeys->control().registered()[0].id.signature, tools.signature());
  EXPECT_TRUE(hotKeys->control().press(kF, flagsFor({ModifierKey::leftControl, ModifierKey::leftOption})));
  loop.runPending();
  EXPECT_EQ(toolPresses, 1);

  // The combination is free again, for this registrar or any other.
  EXPECT_TRUE(drawer.registerHotKey(kControlOptionD, [] {}));
  drawer.unregisterAll();
  drawer.unregisterAll();  // nothing left: nothing happens
  EXPECT_TRUE(tools.registerHotKey(kControlOptionD, [] {}));
}

TEST_F(HotKeyCenterTest, DestructionGivesBackItsKeys) {
  {
    HotKeyCenter drawer("PDRW", hotKeys);
    ASSERT_TRUE(drawer.registerHotKey(kControlOptionD, [] {}));
  }
  EXPECT_TRUE(hotKeys->control().registered().empty());
}

// Signatures of three, zero and five characters each make the constructor throw.
TEST_F(HotKeyCenterTest, TheSignatureMustBeFourBytes) {
  EXPECT_THROW(HotKeyCenter("PDR", hotKeys), std::invalid_argument);
  EXPECT_THROW(HotKeyCenter("", hotKeys), std::invalid_argument);
  EXPECT_THROW(HotKeyCenter("PDRWX", hotKeys), std::invalid_argument);
}

}  // namespace
}  // namespace pommelbox
