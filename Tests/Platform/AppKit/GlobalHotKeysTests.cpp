/*
 * Exercises GlobalHotKeys, a register of key combinations with a chain of event handlers, mostly
 * through its Control face. press() stands for a combination pressed at the system: it reports
 * whether one of these registrations matches and queues the delivery on the RunLoop, so each test
 * calls loop.runPending() before looking. Recorder is the handler used throughout; it reads the
 * HotKeyID from the event, records it, may run a hook, and answers a status chosen by the test.
 * Control also reports the registered combinations, the installed handlers in calling order and
 * the last delivery with each handler's answer, and it can force install or read failures or mark
 * a combination as held by another application.
 */
#include "Platform/AppKit/GlobalHotKeys.h"
#include "Platform/AppKit/GlobalHotKeysControl.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace platform {
namespace {

namespace mods = hot_key_modifiers;
namespace status = event_status;
using Answer = GlobalHotKeys::Control::Answer;
using Delivery = GlobalHotKeys::Control::Delivery;
using Registered = GlobalHotKeys::Control::Registered;

// Two distinct key codes; the tests need nothing more from them.
constexpr std::uint16_t kD = 2, kF = 3;
// A modifier bit outside the four modifier masks, which registration drops.
constexpr std::uint32_t kAlphaLock = 0x0400;
// fourCharCode returns an optional, empty for a string that is not exactly four characters, hence
// the dereference.
constexpr FourCharCode kDrawer = *fourCharCode("PDRW"), kAudio = *fourCharCode("PAUD");

// A handler that remembers what it saw and answers what it is told.
struct Recorder {
  EventStatus answer = status::noError;
  std::vector<HotKeyID> seen;
  std::function<void()> during;  // run inside the handler

  EventStatus handle(const HotKeyEvent& event) {
    HotKeyID id;
    // A failed read is returned as the handler's answer and nothing is recorded; the read-failure
    // test relies on this.
    const EventStatus read = event.getParameter(directObjectParameter, hotKeyIDType, id);
    if (read != status::noError) return read;
    seen.push_back(id);
    // The hook runs after recording and before answering, so a test can change the handlers in the
    // middle of a delivery.
    if (during) during();
    return answer;
  }
  EventHandler handler() {
    return [this](const HotKeyEvent& event) { return handle(event); };
  }
};

class GlobalHotKeysTest : public ::testing::Test {
 protected:
  GlobalHotKeys::Registration add(std::uint16_t keyCode, std::uint32_t modifiers, HotKeyID id) {
    return hotKeys.registerHotKey(keyCode, modifiers, id, GlobalHotKeys::applicationEventTarget());
  }
  // Checks that the install succeeded and keeps its Subscription in tokens, because dropping that
  // token removes the handler.
  EventHandlerRef install(Recorder& recorder, std::vector<EventTypeSpec> types = {hotKeyPressedEvent}) {
    auto installed =
        hotKeys.installEventHandler(GlobalHotKeys::applicationEventTarget(), recorder.handler(), std::move(types));
    EXPECT_EQ(installed.status, status::noError);
    EXPECT_TRUE(installed.ref);
    EXPECT_TRUE(installed.handler.isActive());
    tokens.push_back(std::move(installed.handler));
    return installed.ref;
  }

  ManualClock clock;
  RunLoop loop{clock};
  GlobalHotKeys hotKeys{loop};
  std::vector<Subscription> tokens;
};

TEST(FourCharCode, PacksFourBytesFirstHighest) {
  // The first character lands in the highest byte.
  EXPECT_EQ(fourCharCode("PDRW"), 0x50445257u);
  EXPECT_EQ(hotKeyPressedEvent, (EventTypeSpec{0x6B657962u, 5}));
  EXPECT_EQ(directObjectParameter, 0x2D2D2D2Du);
  EXPECT_EQ(hotKeyIDType, 0x686B6964u);
  // Only exactly four characters make a code: three or five give none.
  EXPECT_FALSE(fourCharCode("PDR"));
  EXPECT_FALSE(fourCharCode("PDRWX"));
}

TEST_F(GlobalHotKeysTest, APressIsDeliveredOnTheMainQueueWithItsHotKeyID) {
  Recorder recorder;
  const EventHandlerRef handler = install(recorder);
  const auto registered = add(kD, mods::control | mods::option, {kDrawer, 7});
  ASSERT_EQ(registered.status, status::noError);
  ASSERT_TRUE(registered.ref);

  // The press matches a registration, so it is accepted and queued but not yet delivered.
  EXPECT_TRUE(controlOf(hotKeys).press(kD, mods::control | mods::option));
  EXPECT_TRUE(recorder.seen.empty());  // not before the main queue gets to it
  loop.runPending();
  EXPECT_EQ(recorder.seen, (std::vector<HotKeyID>{{kDrawer, 7}}));
  // A Delivery holds the pressed ID and, in calling order, each handler with its answer.
  EXPECT_EQ(controlOf(hotKeys).lastDelivery(), (Delivery{{kDrawer, 7}, {{handler, status::noError}}}));

  // Combinations nobody here holds are not delivered at all.
  EXPECT_FALSE(controlOf(hotKeys).press(kD, mods::control));
  EXPECT_FALSE(controlOf(hotKeys).press(kF, mods::control | mods::option));
  loop.runPending();
  EXPECT_EQ(recorder.seen.size(), 1u);
}

TEST_F(GlobalHotKeysTest, CombinationsAreMadeOfTheFourModifierMasksOnly) {
  // The extra bit is dropped, so this registers the control combination itself; that is why plain
  // control is then refused as already existing.
  ASSERT_EQ(add(kD, mods::control | kAlphaLock, {kDrawer, 1}).status, status::noError);
  EXPECT_EQ(add(kD, mods::control, {kDrawer, 2}).status, status::hotKeyExists);
  EXPECT_EQ(add(kD, mods::control | mods::command, {kDrawer, 3}).status, status::noError);
  // A key with no modifiers at all is a valid combination.
  EXPECT_EQ(add(kD, 0, {kDrawer, 4}).status, status::noError);
  // A press carrying the extra bit still matches, because the bit is ignored when pressing too.
  EXPECT_TRUE(controlOf(hotKeys).press(kD, mods::control | kAlphaLock));
  EXPECT_EQ(controlOf(hotKeys).registered(), (std::vector<Registered>{{kD, mods::control, {kDrawer, 1}},
                                                                      {kD, mods::control | mods::command, {kDrawer, 3}},
                                                                      {kD, 0, {kDrawer, 4}}}));
}

TEST_F(GlobalHotKeysTest, HeldCombinationsAreRefusedUntilGivenBack) {
  const auto drawer = add(kD, mods::control | mods::option, {kDrawer, 1});
  ASSERT_TRUE(drawer.ref);
  const auto taken = add(kD, mods::control | mods::option, {kAudio, 1});
  EXPECT_EQ(taken.status, status::hotKeyExists);
  EXPECT_FALSE(taken.ref);
  EXPECT_EQ(hotKeys.unregisterHotKey(drawer.ref), status::noError);
  // A released reference is no longer valid.
  EXPECT_EQ(hotKeys.unregisterHotKey(drawer.ref), status::hotKeyInvalid);
  EXPECT_TRUE(controlOf(hotKeys).registered().empty());

  // Marking the combination as held by another application refuses new registrations and makes
  // presses of it miss.
  controlOf(hotKeys).setHeldElsewhere(kD, mods::control | mods::option, true);
  EXPECT_EQ(add(kD, mods::control | mods::option, {kAudio, 1}).status, status::hotKeyExists);
  EXPECT_FALSE(controlOf(hotKeys).press(kD, mods::control | mods::option));  // the other application gets it
  controlOf(hotKeys).setHeldElsewhere(kD, mods::control | mods::option, false);
  EXPECT_EQ(add(kD, mods::control | mods::option, {kAudio, 1}).status, status::noError);
}

TEST_F(GlobalHotKeysTest, OnlyTheApplicationTargetAndRealHandlersAreAccepted) {
  // A default EventTargetRef is refused; only applicationEventTarget() is accepted.
  EXPECT_EQ(hotKeys.registerHotKey(kD, 0, {kDrawer, 1}, EventTargetRef{}).status, status::parameterError);
  Recorder recorder;
  EXPECT_EQ(hotKeys.installEventHandler(EventTargetRef{}, recorder.handler(), {hotKeyPressedEvent}).status,
            status::parameterError);
  // An empty handler function is refused, and the returned subscription holds no handler.
  const auto empty = hotKeys.installEventHandler(GlobalHotKeys::applicationEventTarget(), {}, {hotKeyPressedEvent});
  EXPECT_EQ(empty.status, status::parameterError);
  EXPECT_FALSE(empty.handler.isActive());
  EXPECT_TRUE(controlOf(hotKeys).registered().empty());
  EXPECT_TRUE(controlOf(hotKeys).handlers().empty());
}

TEST_F(GlobalHotKeysTest, TheEventTravelsFromTheLastInstalledHandlerWhileItIsNotHandled) {
  Recorder first, second, releasesOnly, third;
  second.answer = status::notHandled;
  third.answer = status::notHandled;
  const EventHandlerRef a = install(first);
  const EventHandlerRef b = install(second);
  // This handler is installed for event kind 6 rather than the pressed kind (5), so presses pass
  // over it.
  const EventHandlerRef r = install(releasesOnly, {{hotKeyPressedEvent.eventClass, 6}});
  const EventHandlerRef c = install(third);
  ASSERT_TRUE(add(kD, mods::command, {kDrawer, 1}).ref);

  // Calling order is newest first: third and second answer not handled and pass the event on, and
  // first handles it.
  ASSERT_TRUE(controlOf(hotKeys).press(kD, mods::command));
  loop.runPending();
  EXPECT_EQ(controlOf(hotKeys).lastDelivery(),
            (Delivery{{kDrawer, 1}, {{c, status::notHandled}, {b, status::notHandled}, {a, status::noError}}}));
  EXPECT_TRUE(releasesOnly.seen.empty());

  // Any answer other than "not handled" ends the journey, errors included.
  second.answer = -108;
  ASSERT_TRUE(controlOf(hotKeys).press(kD, mods::command));
  loop.runPending();
  EXPECT_EQ(controlOf(hotKeys).lastDelivery(), (Delivery{{kDrawer, 1}, {{c, status::notHandled}, {b, -108}}}));
  EXPECT_EQ(first.seen.size(), 1u);

  // Removing the same handler twice gives parameterError the second time; the order left is still
  // newest first.
  EXPECT_EQ(hotKeys.removeEventHandler(c), status::noError);
  EXPECT_EQ(hotKeys.removeEventHandler(c), status::parameterError);
  EXPECT_EQ(controlOf(hotKeys).handlers(), (std::vector<EventHandlerRef>{r, b, a}));
}

TEST_F(GlobalHotKeysTest, HandlersChangedDuringADeliveryTakeEffectFromTheirNextTurn) {
  Recorder first, remover, late;
  remover.answer = status::notHandled;
  const EventHandlerRef firstRef = install(first);
  const EventHandlerRef removerRef = install(remover);
  // During the delivery the hook removes first and installs late.
  remover.during = [&] {
    hotKeys.removeEventHandler(firstRef);
    install(late);
  };
  ASSERT_TRUE(add(kD, mods::command, {kDrawer, 1}).ref);
  ASSERT_TRUE(controlOf(hotKeys).press(kD, mods::command));
  // first was removed before its turn in this delivery, so it is skipped; late, being newest,
  // belongs ahead of where the delivery already is and waits for the next press.
  loop.runPending();
  EXPECT_TRUE(first.seen.empty());
  EXPECT_TRUE(late.seen.empty());
  EXPECT_EQ(controlOf(hotKeys).lastDelivery(), (Delivery{{kDrawer, 1}, {{removerRef, status::notHandled}}}));

  remover.during = nullptr;
  ASSERT_TRUE(controlOf(hotKeys).press(kD, mods::command));
  loop.runPending();
  // On the next press late is called, since it comes first in the order.
  EXPECT_EQ(late.seen.size(), 1u);
}

TEST_F(GlobalHotKeysTest, TheControlFaceMakesInstallationsAndReadsFail) {
  Recorder recorder;
  // While set, every install fails with this status, returns no reference and gives an inactive
  // subscription; nullopt clears the failure.
  controlOf(hotKeys).setInstallFailure(-108);
  const auto refused =
      hotKeys.installEventHandler(GlobalHotKeys::applicationEventTarget(), recorder.handler(), {hotKeyPressedEvent});
  EXPECT_EQ(refused.status, -108);
  EXPECT_FALSE(refused.ref);
  EXPECT_FALSE(refused.handler.isActive());
  controlOf(hotKeys).setInstallFailure(std::nullopt);
  const EventHandlerRef handler = install(recorder);
  EXPECT_EQ(controlOf(hotKeys).handlers(), std::vector<EventHandlerRef>{handler});

  ASSERT_TRUE(add(kD, mods::command, {kDrawer, 1}).ref);
  // Every read from the event now fails with this status, which Recorder returns as its answer
  // without recording an ID.
  controlOf(hotKeys).setReadFailure(status::parameterNotFound);
  ASSERT_TRUE(controlOf(hotKeys).press(kD, mods::command));
  loop.runPending();
  EXPECT_TRUE(recorder.seen.empty());
  EXPECT_EQ(controlOf(hotKeys).lastDelivery(), (Delivery{{kDrawer, 1}, {{handler, status::parameterNotFound}}}));
}

TEST(GlobalHotKeysEvent, ReadsOnlyTheDirectObjectAsAHotKeyID) {
  const HotKeyEvent event(hotKeyPressedEvent, {kDrawer, 3});
  HotKeyID id{1, 1};
  // A wrong parameter name or a wrong type both give parameterNotFound and leave id untouched.
  EXPECT_EQ(event.getParameter(*fourCharCode("kcod"), hotKeyIDType, id), status::parameterNotFound);
  EXPECT_EQ(event.getParameter(directObjectParameter, *fourCharCode("long"), id), status::parameterNotFound);
  EXPECT_EQ(id, (HotKeyID{1, 1}));
  EXPECT_EQ(event.getParameter(directObjectParameter, hotKeyIDType, id), status::noError);
  EXPECT_EQ(id, (HotKeyID{kDrawer, 3}));
  // An event built with a status returns that status from every read of the direct object.
  const HotKeyEvent failing(hotKeyPressedEvent, {kDrawer, 3}, -50);
  EXPECT_EQ(failing.getParameter(directObjectParameter, hotKeyIDType, id), -50);
}

TEST_F(GlobalHotKeysTest, APressCarriesTheIDOfTheKeyPressedEvenWhenItIsGoneBeforeDelivery) {
  Recorder recorder;
  install(recorder);
  const auto old = add(kD, mods::control, {kDrawer, 1});
  ASSERT_TRUE(controlOf(hotKeys).press(kD, mods::control));
  // The registration that matched is replaced before delivery by one with ID 2 on the same keys;
  // the delivery still carries ID 1, fixed at the moment of the press.
  hotKeys.unregisterHotKey(old.ref);
  ASSERT_TRUE(add(kD, mods::control, {kDrawer, 2}).ref);
  loop.runPending();
  EXPECT_EQ(recorder.seen, (std::vector<HotKeyID>{{kDrawer, 1}}));
}

TEST(GlobalHotKeys, APressOutlivingTheHotKeysIsDropped) {
  ManualClock clock;
  RunLoop loop{clock};
  Recorder recorder;
  Subscription handler;
  {
    // The hot keys are destroyed while the press is still queued, so running the loop afterwards
    // must deliver nothing.
    GlobalHotKeys hotKeys{loop};
    auto installed =
        hotKeys.installEventHandler(GlobalHotKeys::applicationEventTarget(), recorder.handler(), {hotKeyPressedEvent});
    ASSERT_TRUE(installed.ref);
    handler = std::move(installed.handler);
    ASSERT_TRUE(hotKeys.registerHotKey(kD, mods::control, {1, 1}, GlobalHotKeys::applicationEventTarget()).ref);
    ASSERT_TRUE(controlOf(hotKeys).press(kD, mods::control));
  }
  loop.runPending();
  EXPECT_TRUE(recorder.seen.empty());
  handler.cancel();  // the token outlives the hot keys harmlessly
}

TEST_F(GlobalHotKeysTest, DroppingTheTokenRemovesTheHandler) {
  Recorder kept, dropped;
  const EventHandlerRef keptRef = install(kept);
  {
    auto installed =
        hotKeys.installEventHandler(GlobalHotKeys::applicationEventTarget(), dropped.handler(), {hotKeyPressedEvent});
    ASSERT_EQ(installed.status, status::noError);
    // Newest first: the handler installed here comes before the one kept in the fixture.
    EXPECT_EQ(controlOf(hotKeys).handlers(), (std::vector<EventHandlerRef>{installed.ref, keptRef}));
  }
  EXPECT_EQ(controlOf(hotKeys).handlers(), std::vector<EventHandlerRef>{keptRef});
  ASSERT_TRUE(add(kD, mods::command, {kDrawer, 1}).ref);
  ASSERT_TRUE(controlOf(hotKeys).press(kD, mods::command));
  loop.runPending();
  EXPECT_TRUE(dropped.seen.empty());
  EXPECT_EQ(kept.seen.size(), 1u);
  // A token whose handler was removed by reference cancels nothing else.
  tokens.front().cancel();
  // The fixture's only token was kept's, so no handler remains.
  EXPECT_TRUE(controlOf(hotKeys).handlers().empty());
}

}  // namespace
}  // namespace platform
