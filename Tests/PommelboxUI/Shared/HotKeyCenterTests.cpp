/*
 * Tests HotKeyCenter, which registers global hot keys with a GlobalHotKeys service under one
 * four-character signature and numbers them from 1, counting on across unregisterAll. A center
 * installs one event handler at its first registration and retries if installation failed. Its
 * handle method runs the callback for its own signature and number, passes other signatures on as
 * not handled, and consumes numbers it does not know. The service's control side records
 * registrations, the handler chain and each delivery's answers, and presses are delivered when the
 * run loop runs pending work.
 */
#include "Platform/AppKit/GlobalHotKeysControl.h"
#include "PommelboxUI/Shared/HotKeyCenter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pommelbox {
namespace {

using platform::EventHandlerRef;
using platform::GlobalHotKeys;
using Answer = GlobalHotKeys::Control::Answer;
using Delivery = GlobalHotKeys::Control::Delivery;
using Registered = GlobalHotKeys::Control::Registered;
using MK = ModifierKey;
namespace status = platform::event_status;
namespace mods = platform::hot_key_modifiers;

// Key codes used for the presses below, and the signatures of the three centers these tests build.
constexpr std::uint16_t kD = 2, kF = 3, kF5 = 96;
constexpr std::uint32_t kPBOX = *platform::fourCharCode("PBOX"), kPDRW = *platform::fourCharCode("PDRW"),
                        kPAUD = *platform::fourCharCode("PAUD");
// Both modifiers are left-side keys, but registration records only their kinds.
const ShortcutKey kControlOptionD{kD, {MK::leftControl, MK::leftOption}};
const ShortcutKey kCommandF{kF, {MK::rightCommand}};

class HotKeyCenterTest : public ::testing::Test {
 protected:
  // Presses the key with the modifier mask a center would register, then runs pending work so the
  // handler chain answers; the result says whether the service held a registration for that key.
  bool press(const ShortcutKey& key) {
    const bool held = controlOf(*hotKeys).press(key.keyCode, HotKeyCenter::carbonModifiers(key.modifiers));
    loop.runPending();
    return held;
  }

  platform::ManualClock clock;
  platform::RunLoop loop{clock};
  std::shared_ptr<GlobalHotKeys> hotKeys = std::make_shared<GlobalHotKeys>(loop);
};

// Each left/right pair maps to one bit, and a set ORs its bits: option 0x0800, shift 0x0200 and
// control 0x1000 give 0x1A00, and adding command 0x0100 gives 0x1B00. The static_assert shows
// carbonModifiers can run at compile time.
TEST(HotKeyCenterModifiers, MapEachFamilyToOneMaskWhicheverSide) {
  static_assert(HotKeyCenter::carbonModifiers({MK::leftCommand, MK::rightCommand}) == 0x0100);
  const struct {
    ModifierSet modifiers;
    std::uint32_t mask;
  } cases[] = {
      {{}, 0},
      {{MK::leftCommand}, 0x0100},
      {{MK::rightCommand}, 0x0100},
      {{MK::leftCommand, MK::rightCommand}, 0x0100},
      {{MK::leftOption}, 0x0800},
      {{MK::rightOption}, 0x0800},
      {{MK::leftShift}, 0x0200},
      {{MK::rightShift}, 0x0200},
      {{MK::leftControl}, 0x1000},
      {{MK::rightControl}, 0x1000},
      {{MK::rightOption, MK::leftShift, MK::leftControl}, 0x1A00},
      {{MK::leftCommand, MK::rightOption, MK::rightShift, MK::leftControl}, 0x1B00},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HotKeyCenter::carbonModifiers(c.modifiers), c.mask) << sortedRawNames(c.modifiers);
  }
}

TEST_F(HotKeyCenterTest, RegistersUnderItsSignatureWithIDsThatAreNeverReused) {
  auto drawer = HotKeyCenter::create(kPDRW, hotKeys);
  int toggles = 0;
  // IDs start at 1 and count up within each center.
  EXPECT_EQ(drawer->registerHotKey(kControlOptionD, [&] { ++toggles; }), 1);
  EXPECT_EQ(drawer->registerHotKey(kCommandF, [] {}), 2);
  EXPECT_EQ(controlOf(*hotKeys).registered(),
            (std::vector<Registered>{{kD, mods::control | mods::option, {kPDRW, 1}}, {kF, mods::command, {kPDRW, 2}}}));
  // Either side's keys press it: the service knows modifier kinds only.
  EXPECT_TRUE(press({kD, {MK::rightControl, MK::rightOption}}));
  EXPECT_EQ(toggles, 1);

  drawer->unregisterAll();
  EXPECT_TRUE(controlOf(*hotKeys).registered().empty());
  // After unregisterAll the count continues at 3 instead of restarting at 1.
  EXPECT_EQ(drawer->registerHotKey(kControlOptionD, [] {}), 3);
}

TEST_F(HotKeyCenterTest, ARefusedRegistrationLeavesTheCenterAsItWasAndItsIDForTheNext) {
  auto tools = HotKeyCenter::create(kPBOX, hotKeys);
  auto drawer = HotKeyCenter::create(kPDRW, hotKeys);
  ASSERT_EQ(tools->registerHotKey(kControlOptionD, [] {}), 1);
  EXPECT_EQ(drawer->registerHotKey(kControlOptionD, [] {}), std::nullopt);  // held by this process

  controlOf(*hotKeys).setHeldElsewhere(kCommandF.keyCode, mods::command, true);
  EXPECT_EQ(drawer->registerHotKey(kCommandF, [] {}), std::nullopt);  // held by another application
  // Neither refusal leaves a registration behind; only the tools center's key remains.
  EXPECT_EQ(controlOf(*hotKeys).registered(),
            (std::vector<Registered>{{kD, mods::control | mods::option, {kPBOX, 1}}}));

  int presses = 0;
  // Neither refusal used up an ID, so the drawer's first successful key still gets 1.
  EXPECT_EQ(drawer->registerHotKey({kF5, {}}, [&] { ++presses; }), 1);
  EXPECT_TRUE(press({kF5, {}}));
  EXPECT_EQ(presses, 1);
}

TEST_F(HotKeyCenterTest, AKeyWithoutModifiersRegistersWithMaskZero) {
  auto drawer = HotKeyCenter::create(kPDRW, hotKeys);
  ASSERT_EQ(drawer->registerHotKey({kF5, {}}, [] {}), 1);
  EXPECT_EQ(controlOf(*hotKeys).registered(), (std::vector<Registered>{{kF5, 0, {kPDRW, 1}}}));
}

// The three centers of the app side by side: each press reaches its own
// center's handler only, the others passing it on unhandled.
TEST_F(HotKeyCenterTest, APressReachesOnlyTheCenterOfItsSignature) {
  auto drawer = HotKeyCenter::create(kPDRW, hotKeys);
  auto tools = HotKeyCenter::create(kPBOX, hotKeys);
  auto audio = HotKeyCenter::create(kPAUD, hotKeys);
  int drawerPresses = 0, toolPresses = 0, audioPresses = 0;
  // Installed in this order, so the drawer's handler is asked last.
  ASSERT_EQ(drawer->registerHotKey(kControlOptionD, [&] { ++drawerPresses; }), 1);
  ASSERT_EQ(tools->registerHotKey(kCommandF, [&] { ++toolPresses; }), 1);
  ASSERT_EQ(audio->registerHotKey({kF5, {MK::leftShift}}, [&] { ++audioPresses; }), 1);
  // handlers() lists the chain in the order it is asked, newest first: audio, then tools, then
  // drawer.
  const std::vector<EventHandlerRef> chain = controlOf(*hotKeys).handlers();
  ASSERT_EQ(chain.size(), 3u);
  const EventHandlerRef audioHandler = chain[0], toolHandler = chain[1], drawerHandler = chain[2];

  // Delivery asks each handler in turn until one answers something other than not handled. The
  // drawer's press passes through audio and tools first, while the audio press below stops at the
  // first handler.
  EXPECT_TRUE(press(kControlOptionD));
  EXPECT_EQ(
      controlOf(*hotKeys).lastDelivery(),
      (Delivery{
          {kPDRW, 1},
          {{audioHandler, status::notHandled}, {toolHandler, status::notHandled}, {drawerHandler, status::noError}}}));
  EXPECT_EQ((std::vector{drawerPresses, toolPresses, audioPresses}), (std::vector{1, 0, 0}));

  // Right shift presses the key registered with left shift, because both sides map to the shift
  // mask.
  EXPECT_TRUE(press({kF5, {MK::rightShift}}));
  EXPECT_EQ(controlOf(*hotKeys).lastDelivery(), (Delivery{{kPAUD, 1}, {{audioHandler, status::noError}}}));
  EXPECT_EQ((std::vector{drawerPresses, toolPresses, audioPresses}), (std::vector{1, 0, 1}));

  // Unregistering one center's keys leaves the others' alone.
  drawer->unregisterAll();
  EXPECT_TRUE(press(kCommandF));
  EXPECT_EQ((std::vector{drawerPresses, toolPresses, audioPresses}), (std::vector{1, 1, 1}));
}

TEST_F(HotKeyCenterTest, APressForAKeyUnregisteredSinceIsConsumedSilently) {
  auto drawer = HotKeyCenter::create(kPDRW, hotKeys);
  int oldPresses = 0, newPresses = 0;
  ASSERT_EQ(drawer->registerHotKey(kControlOptionD, [&] { ++oldPresses; }), 1);
  // Queues a press for ID 1, then replaces that registration with ID 2 before the loop delivers
  // the press.
  ASSERT_TRUE(controlOf(*hotKeys).press(kD, mods::control | mods::option));
  drawer->unregisterAll();
  ASSERT_EQ(drawer->registerHotKey(kControlOptionD, [&] { ++newPresses; }), 2);
  // The stale ID 1 still carries the drawer's signature, so its handler consumes it with no error
  // and runs neither callback.
  loop.runPending();
  EXPECT_EQ(oldPresses + newPresses, 0);
  ASSERT_TRUE(controlOf(*hotKeys).lastDelivery());
  EXPECT_EQ(controlOf(*hotKeys).lastDelivery()->answers,
            (std::vector<Answer>{{controlOf(*hotKeys).handlers().front(), status::noError}}));
}

TEST_F(HotKeyCenterTest, InstallsItsEventHandlerOnceAtTheFirstRegistration) {
  auto drawer = HotKeyCenter::create(kPDRW, hotKeys);
  EXPECT_TRUE(controlOf(*hotKeys).handlers().empty());
  controlOf(*hotKeys).setHeldElsewhere(kD, mods::control | mods::option, true);
  EXPECT_EQ(drawer->registerHotKey(kControlOptionD, [] {}), std::nullopt);  // installs even so
  EXPECT_EQ(controlOf(*hotKeys).handlers().size(), 1u);
  ASSERT_EQ(drawer->registerHotKey(kCommandF, [] {}), 1);
  // unregisterAll removes the keys but keeps the handler, so the next registration installs
  // nothing more.
  drawer->unregisterAll();
  ASSERT_EQ(drawer->registerHotKey(kCommandF, [] {}), 2);
  EXPECT_EQ(controlOf(*hotKeys).handlers().size(), 1u);
}

TEST_F(HotKeyCenterTest, AFailedInstallationIsTriedAgainAtTheNextRegistration) {
  auto drawer = HotKeyCenter::create(kPDRW, hotKeys);
  int presses = 0;
  // From here on, handler installation fails with the given status.
  controlOf(*hotKeys).setInstallFailure(-108);
  // The key itself registers; only nobody listens for it yet.
  ASSERT_EQ(drawer->registerHotKey(kControlOptionD, [&] { ++presses; }), 1);
  EXPECT_TRUE(controlOf(*hotKeys).handlers().empty());
  // The service holds the key, but with no handler in the chain the press reaches no callback.
  EXPECT_TRUE(press(kControlOptionD));
  EXPECT_EQ(presses, 0);

  controlOf(*hotKeys).setInstallFailure(std::nullopt);
  // With installation allowed again, this registration installs the handler, which then also
  // serves the earlier key.
  ASSERT_EQ(drawer->registerHotKey(kCommandF, [] {}), 2);
  EXPECT_EQ(controlOf(*hotKeys).handlers().size(), 1u);
  EXPECT_TRUE(press(kControlOptionD));
  EXPECT_EQ(presses, 1);
}

TEST_F(HotKeyCenterTest, TheCallbackAnswersWhatItCouldNotHandle) {
  auto drawer = HotKeyCenter::create(kPDRW, hotKeys);
  int presses = 0;
  ASSERT_EQ(drawer->registerHotKey(kControlOptionD, [&] { ++presses; }), 1);
  // Four hand-made events: its own signature and ID, its own signature with an unknown ID, another
  // center's signature, and one whose parameter read fails with parameterNotFound.
  const platform::HotKeyEvent own(platform::hotKeyPressedEvent, {kPDRW, 1});
  const platform::HotKeyEvent unknownNumber(platform::hotKeyPressedEvent, {kPDRW, 9});
  const platform::HotKeyEvent foreign(platform::hotKeyPressedEvent, {kPBOX, 1});
  const platform::HotKeyEvent unreadable(platform::hotKeyPressedEvent, {kPDRW, 1}, status::parameterNotFound);

  // A failed read returns the read's status and runs no callback.
  EXPECT_EQ(drawer->handle(unreadable), status::parameterNotFound);
  EXPECT_EQ(drawer->handle(foreign), status::notHandled);
  EXPECT_EQ(presses, 0);
  // An unknown number under its own signature is consumed instead of passed on, yet runs nothing.
  EXPECT_EQ(drawer->handle(unknownNumber), status::noError);
  EXPECT_EQ(presses, 0);
  EXPECT_EQ(drawer->handle(own), status::noError);
  EXPECT_EQ(presses, 1);

  // Through the service: the failed read is the answer, and ends the journey.
  controlOf(*hotKeys).setReadFailure(-50);
  EXPECT_TRUE(press(kControlOptionD));
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(controlOf(*hotKeys).lastDelivery(), (Delivery{{kPDRW, 1}, {{controlOf(*hotKeys).handlers()[0], -50}}}));
}

TEST_F(HotKeyCenterTest, AHandlerMayReplaceTheKeysOfItsOwnCenter) {
  auto drawer = HotKeyCenter::create(kPDRW, hotKeys);
  int presses = 0;
  // The handler rebinds its own center while it is running; the new key gets ID 2 and works on the
  // next press.
  std::function<void()> handler = [&] {
    ++presses;
    drawer->unregisterAll();
    EXPECT_TRUE(drawer->registerHotKey(kCommandF, handler));
  };
  ASSERT_EQ(drawer->registerHotKey(kControlOptionD, handler), 1);
  EXPECT_TRUE(press(kControlOptionD));
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(controlOf(*hotKeys).registered(), (std::vector<Registered>{{kF, mods::command, {kPDRW, 2}}}));
  EXPECT_TRUE(press(kCommandF));
  EXPECT_EQ(presses, 2);
}

TEST_F(HotKeyCenterTest, DestructionGivesBackItsKeysAndItsEventHandler) {
  auto tools = HotKeyCenter::create(kPBOX, hotKeys);
  ASSERT_EQ(tools->registerHotKey(kCommandF, [] {}), 1);
  auto drawer = HotKeyCenter::create(kPDRW, hotKeys);
  ASSERT_EQ(drawer->registerHotKey(kControlOptionD, [] {}), 1);
  const EventHandlerRef toolHandler = controlOf(*hotKeys).handlers().back();
  // Queued for the drawer's key and delivered only after the drawer is gone.
  ASSERT_TRUE(controlOf(*hotKeys).press(kD, mods::control | mods::option));  // still on its way

  // Destroying a center unregisters its keys and removes its handler from the chain, leaving the
  // tools center's key and handler in place.
  drawer.reset();
  EXPECT_EQ(controlOf(*hotKeys).registered(), (std::vector<Registered>{{kF, mods::command, {kPBOX, 1}}}));
  EXPECT_EQ(controlOf(*hotKeys).handlers(), std::vector<EventHandlerRef>{toolHandler});
  loop.runPending();  // reaches only the live center, which passes it on
  // The only remaining handler sees another center's signature and answers not handled.
  EXPECT_EQ(controlOf(*hotKeys).lastDelivery(), (Delivery{{kPDRW, 1}, {{toolHandler, status::notHandled}}}));
}

TEST(NoHotKeys, RegistersNothingAndNeverCallsTheHandler) {
  // The registration is refused with nullopt, and even after unregisterAll the callback has not
  // run.
  NoHotKeys none;
  int presses = 0;
  EXPECT_EQ(none.registerHotKey(kControlOptionD, [&] { ++presses; }), std::nullopt);
  none.unregisterAll();
  EXPECT_EQ(presses, 0);
}

}  // namespace
}  // namespace pommelbox
