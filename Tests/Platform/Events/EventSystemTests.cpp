/*
 * Drives EventSystem with a manual clock and a run loop: hardware events enter through the control
 * object and are posted events at a given tap location, and then pass the taps at hid, session and
 * annotated session in that order. Events that get through land in the control's delivered list
 * and reach its observers. Active taps may change or drop an event and hold it until their run
 * loop source runs, while listen-only taps just watch. Other cases cover run loop modes, secure
 * input, disabled, timed-out and invalidated taps, listen access, event sources, field views and
 * how long ago each event type was last seen.
 */
#include "Platform/Events/EventSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Events/EventSystemControl.h"
#include "Platform/Foundation/Clock.h"

namespace platform {
namespace {

// The loop takes the clock and the system takes the loop, so these members must stay declared in
// that order. The fixture also keeps every tap's run loop source for its whole life and records
// the name and type handed to each callback.
class EventSystemTest : public ::testing::Test {
 protected:
  // A tap that notes its name for every event it sees, live on the loop.
  std::shared_ptr<EventTapPort> tap(const std::string& name, TapLocation location, TapPlacement placement,
                                    TapOptions options = TapOptions::listenOnly,
                                    EventMask mask = maskBit(EventType::keyDown),
                                    std::function<TapResult(EventType, Event&)> extra = {}) {
    // The name is recorded before extra runs, so a tap that drops an event still shows in seen; a
    // tap with no extra passes every event.
    auto port = system.createTap(location, placement, options, mask, [this, name, extra](EventType type, Event& event) {
      seen.push_back(name);
      types.push_back(type);
      return extra ? extra(type, event) : TapResult::pass;
    });
    EXPECT_TRUE(port);
    sources.push_back(port->addToRunLoop(loop, RunLoop::commonModes));
    port->enable(true);
    return port;
  }
  // Runs the loop until one millisecond past the clock's current time, long enough for pending tap
  // callbacks to fire.
  void run() { loop.runUntil(clock.now() + 0.001); }

  // The clock starts at 50 seconds; the scheduling case below counts from that time.
  ManualClock clock{50.0};
  RunLoop loop{clock};
  EventSystem system{loop};
  std::vector<std::shared_ptr<RunLoopSource>> sources;
  std::vector<std::string> seen;
  std::vector<EventType> types;
};

TEST_F(EventSystemTest, TapsSeeEventsByLocationThenHeadInsertedNewestFirstThenTailInOrder) {
  const auto active = [&](const char* name, TapLocation location, TapPlacement placement) {
    return tap(name, location, placement, TapOptions::active);
  };
  // Taps are created in a mixed order, so the expected sequence shows that order comes from
  // location and placement, not from creation.
  auto a = active("session-tail-1", TapLocation::session, TapPlacement::tailAppend);
  auto b = active("session-head-1", TapLocation::session, TapPlacement::headInsert);
  auto c = active("session-head-2", TapLocation::session, TapPlacement::headInsert);
  auto d = active("session-tail-2", TapLocation::session, TapPlacement::tailAppend);
  auto e = active("annotated", TapLocation::annotatedSession, TapPlacement::headInsert);
  auto f = active("hid", TapLocation::hid, TapPlacement::tailAppend);

  // A hardware key enters at hid. Then come the session head inserts, newest first, then the
  // session tail appends in creation order, and the annotated tap last.
  controlOf(system).keyDown(0, 0);
  run();
  EXPECT_EQ(seen, (std::vector<std::string>{"hid", "session-head-2", "session-head-1", "session-tail-1",
                                            "session-tail-2", "annotated"}));
  seen.clear();
  // Posting at session skips the hid tap; posting at annotated session reaches only the annotated
  // tap.
  system.post(TapLocation::session, Event::keyboard(0, true));
  run();
  EXPECT_EQ(seen, (std::vector<std::string>{"session-head-2", "session-head-1", "session-tail-1", "session-tail-2",
                                            "annotated"}));
  seen.clear();
  system.post(TapLocation::annotatedSession, Event::keyboard(0, true));
  run();
  EXPECT_EQ(seen, (std::vector<std::string>{"annotated"}));
  // All three events were delivered, one entry each.
  EXPECT_EQ(controlOf(system).delivered().size(), 3u);
}

TEST_F(EventSystemTest, ActiveTapsChangeOrDropEventsAndListenersOnlyWatch) {
  // The active tap is head-inserted after this listener, so it runs first.
  auto listener = tap("listen", TapLocation::session, TapPlacement::headInsert, TapOptions::listenOnly,
                      maskBit(EventType::keyDown), [](EventType, Event& e) {
                        e.setFlags(0xFFFF);  // ignored
                        return TapResult::drop;
                      });
  auto active = tap("active", TapLocation::session, TapPlacement::headInsert, TapOptions::active,
                    maskBit(EventType::keyDown), [](EventType, Event& e) {
                      if (e.integerField(EventField::keyboardKeycode) == 1) return TapResult::drop;
                      e.setFlags(0x42);
                      return TapResult::pass;
                    });
  // Key 0 passes the active tap with new flags; key 1 is dropped there.
  controlOf(system).keyDown(0, 0x100);
  controlOf(system).keyDown(1, 0x100);
  // Nothing passes an active tap before its run loop runs it.
  EXPECT_TRUE(controlOf(system).delivered().empty());
  run();
  ASSERT_EQ(controlOf(system).delivered().size(), 1u);
  // The active tap's 0x42 replaced the 0x100 the key came with; the listener's setFlags and drop
  // had no effect.
  EXPECT_EQ(controlOf(system).delivered()[0].flags(), 0x42u);
  // The listener came after the active tap: it saw only what passed.
  EXPECT_EQ(seen, (std::vector<std::string>{"active", "active", "listen"}));
}

TEST_F(EventSystemTest, EventsOutsideAHoldingTapsMaskKeepTheirPlaceBehindWhatItHolds) {
  // A shortcut-style tap (keys only) ahead of a listener of keys and flags:
  // Command down, K down, K up, Command up, all posted before the loop runs.
  const EventMask keys = maskBit(EventType::keyDown) | maskBit(EventType::keyUp);
  std::vector<EventType> heard;
  // Keys only, so flag changes are not in its mask; it drops key 1.
  auto active =
      tap("active", TapLocation::session, TapPlacement::headInsert, TapOptions::active, keys, [](EventType, Event& e) {
        return e.integerField(EventField::keyboardKeycode) == 1 ? TapResult::drop : TapResult::pass;
      });
  auto listener = tap("listen", TapLocation::session, TapPlacement::tailAppend, TapOptions::listenOnly,
                      keys | maskBit(EventType::flagsChanged), [&](EventType type, Event&) {
                        heard.push_back(type);
                        return TapResult::pass;
                      });
  const auto post = [&] {
    controlOf(system).flagsChanged(55, 0x100008);
    controlOf(system).keyDown(40, 0x100008);
    controlOf(system).keyUp(40, 0x100008);
    controlOf(system).flagsChanged(55, 0);
  };
  const std::vector<EventType> inOrder{EventType::flagsChanged, EventType::keyDown, EventType::keyUp,
                                       EventType::flagsChanged};
  const auto deliveredTypes = [&] {
    std::vector<EventType> out;
    for (const Event& e : controlOf(system).delivered()) out.push_back(e.type());
    return out;
  };

  // The first flags change is outside the active tap's mask and nothing is held ahead of it yet,
  // so it goes through at once.
  post();
  // Only the first flags change passed: the release waits behind the keys.
  EXPECT_EQ(deliveredTypes(), (std::vector{EventType::flagsChanged}));
  // Running the loop releases the key down and key up through the active tap, then the flags
  // change that waited behind them, so the listener and the applications both get the order of
  // posting.
  run();
  EXPECT_EQ(heard, inOrder);
  EXPECT_EQ(deliveredTypes(), inOrder);
  EXPECT_EQ(controlOf(system).delivered().back().flags(), 0u);

  // A dropped key lets what waited behind it go on.
  heard.clear();
  controlOf(system).clearDelivered();
  // Key 1 is dropped once the loop runs, and the flags change behind it goes on, so only that
  // reaches the listener and the applications.
  controlOf(system).keyDown(1, 0);
  controlOf(system).flagsChanged(55, 0x100008);
  run();
  EXPECT_EQ(heard, (std::vector{EventType::flagsChanged}));
  EXPECT_EQ(deliveredTypes(), (std::vector{EventType::flagsChanged}));

  // An invalidated tap passes what it held and what waited behind it, in order.
  heard.clear();
  controlOf(system).clearDelivered();
  post();
  // invalidate releases everything at once, without the loop running.
  active->invalidate();
  EXPECT_EQ(deliveredTypes(), inOrder);
  // The listener still runs on the loop, so it hears the four events only now.
  run();
  EXPECT_EQ(heard, inOrder);
}

TEST_F(EventSystemTest, DeliveryObserversSeeWhatTheApplicationsReceive) {
  auto active = tap("active", TapLocation::session, TapPlacement::headInsert, TapOptions::active,
                    maskBit(EventType::keyDown), [](EventType, Event& e) {
                      if (e.integerField(EventField::keyboardKeycode) == 1) return TapResult::drop;
                      e.setFlags(0x42);
                      return TapResult::pass;
                    });
  std::vector<std::pair<std::int64_t, std::uint64_t>> observed;
  std::size_t listedWhenObserved = 0;
  // Observers run after an event is appended to delivered(), so the count read here is 3 when key
  // 3, the third delivered event, is observed.
  Subscription first = controlOf(system).observeDelivered([&](const Event& e) {
    observed.emplace_back(e.integerField(EventField::keyboardKeycode), e.flags());
    listedWhenObserved = controlOf(system).delivered().size();
    // What the application does in answer arrives in turn.
    if (e.integerField(EventField::keyboardKeycode) == 2) {
      // It is posted at annotated session, after the session tap, so it arrives with flags 0 that
      // the tap never changed.
      system.post(TapLocation::annotatedSession, Event::keyboard(3, false));
    }
  });
  std::vector<std::int64_t> secondSaw;
  Subscription second = controlOf(system).observeDelivered(
      [&](const Event& e) { secondSaw.push_back(e.integerField(EventField::keyboardKeycode)); });

  controlOf(system).keyDown(0, 0);
  controlOf(system).keyDown(1, 0);
  EXPECT_TRUE(observed.empty()) << "held by the tap";
  // The loop releases key 0 with flags 0x42 and drops key 1.
  run();
  controlOf(system).keyDown(2, 0);
  run();
  EXPECT_EQ(observed, (std::vector<std::pair<std::int64_t, std::uint64_t>>{{0, 0x42}, {2, 0x42}, {3, 0}}));
  EXPECT_EQ(listedWhenObserved, 3u);
  EXPECT_EQ(secondSaw, (std::vector<std::int64_t>{0, 2, 3})) << "every observer sees the same order";

  // Only the second observer is left. The key up is outside the active tap's mask, so it is
  // delivered without running the loop.
  first.cancel();
  controlOf(system).keyUp(4, 0);
  EXPECT_EQ(observed.size(), 3u);
  EXPECT_EQ(secondSaw.size(), 4u);
}

TEST_F(EventSystemTest, TapsOnlyRunInTheModesTheyWereAddedIn) {
  auto port = tap("t", TapLocation::session, TapPlacement::headInsert, TapOptions::active);
  controlOf(system).keyDown(0, 0);
  // The tap's source is only in the common modes, and the private mode is not among them; the
  // default mode is, so the second run reaches the tap.
  loop.runUntil(clock.now() + 0.01, "private");
  EXPECT_TRUE(seen.empty());
  loop.runUntil(clock.now() + 0.01, RunLoop::defaultMode);
  EXPECT_EQ(seen.size(), 1u);
}

TEST_F(EventSystemTest, SecureInputHidesKeysFromTapsButNotFlagsOrApplications) {
  auto port = tap("t", TapLocation::session, TapPlacement::headInsert, TapOptions::active,
                  maskBit(EventType::keyDown) | maskBit(EventType::flagsChanged));
  // With secure input on, the tap sees no key down but still sees the flags change, and both
  // events reach the applications.
  controlOf(system).setSecureEventInput(true);
  controlOf(system).keyDown(0, 0);
  controlOf(system).flagsChanged(55, 0x100008);
  run();
  EXPECT_EQ(types, (std::vector{EventType::flagsChanged}));
  EXPECT_EQ(controlOf(system).delivered().size(), 2u);
  EXPECT_TRUE(system.isSecureEventInputEnabled());
}

TEST_F(EventSystemTest, DisabledTapIsToldAndMayBeRefusedReenabling) {
  auto port = tap("t", TapLocation::session, TapPlacement::headInsert, TapOptions::active);
  // The tap is told with a callback of the given type, even though its mask holds only key down;
  // the key down itself then bypasses the disabled tap.
  controlOf(system).disableTap(*port, EventType::tapDisabledByUserInput);
  EXPECT_FALSE(port->isEnabled());
  controlOf(system).keyDown(0, 0);  // skips the disabled tap
  run();
  EXPECT_EQ(types, (std::vector{EventType::tapDisabledByUserInput}));
  EXPECT_EQ(controlOf(system).delivered().size(), 1u);
  // By default the tap can be enabled again.
  port->enable(true);
  EXPECT_TRUE(port->isEnabled());

  // With false as the third argument, a later enable(true) has no effect.
  controlOf(system).disableTap(*port, EventType::tapDisabledByTimeout, false);
  port->enable(true);
  EXPECT_FALSE(port->isEnabled());
}

TEST_F(EventSystemTest, SlowCallbackGetsTheTapDisabledByTimeout) {
  // The callback moves the manual clock 1.5 s ahead, past the 1 s limit, so the tap is disabled
  // and told why, and the key is still delivered once.
  controlOf(system).setCallbackTimeout(1.0);
  auto port = tap("t", TapLocation::session, TapPlacement::headInsert, TapOptions::active, maskBit(EventType::keyDown),
                  [this](EventType type, Event&) {
                    if (type == EventType::keyDown) clock.advance(1.5);
                    return TapResult::pass;
                  });
  controlOf(system).keyDown(0, 0);
  run();
  EXPECT_EQ(types, (std::vector{EventType::keyDown, EventType::tapDisabledByTimeout}));
  EXPECT_FALSE(port->isEnabled());
  EXPECT_EQ(controlOf(system).delivered().size(), 1u);
}

TEST_F(EventSystemTest, InvalidatedTapLetsWhatItHeldPass) {
  // Invalidation hands on the held key without a loop run and removes the tap from the control's
  // list.
  auto port = tap("t", TapLocation::session, TapPlacement::headInsert, TapOptions::active);
  controlOf(system).keyDown(0, 0);
  port->invalidate();
  EXPECT_EQ(controlOf(system).delivered().size(), 1u);
  EXPECT_TRUE(controlOf(system).taps().empty());
}

TEST_F(EventSystemTest, ScheduledHardwareArrivesWhenTheClockGetsThere) {
  auto port = tap("t", TapLocation::session, TapPlacement::headInsert);
  // The clock starts at 50: a run to 50.2 stops short of 50.25, and a run to 50.3 delivers the
  // event with the scheduled time as its timestamp.
  controlOf(system).scheduleHardware(50.25, Event::keyboard(3, true));
  loop.runUntil(50.2);
  EXPECT_TRUE(seen.empty());
  loop.runUntil(50.3);
  ASSERT_EQ(controlOf(system).delivered().size(), 1u);
  EXPECT_EQ(controlOf(system).delivered()[0].timestamp(), 50.25);
}

TEST_F(EventSystemTest, ListenAccessGatesTapsAndTheRequestAsksTheUser) {
  controlOf(system).setListenEventAccess(false);
  // Without listen access, even a listen-only tap cannot be created.
  EXPECT_FALSE(system.createTap(TapLocation::session, TapPlacement::headInsert, TapOptions::listenOnly, 0, {}));
  controlOf(system).setGrantsOnRequest(false);
  // The request returns whether access is granted now; once the user grants it, both later
  // requests return true.
  EXPECT_FALSE(system.requestListenEventAccess());
  controlOf(system).setGrantsOnRequest(true);
  EXPECT_TRUE(system.requestListenEventAccess());
  EXPECT_TRUE(system.requestListenEventAccess());
  EXPECT_EQ(controlOf(system).listenAccessRequests(), 2);
  EXPECT_TRUE(system.preflightListenEventAccess());
  // With run loop sources refused, the tap is still created, but adding it to a loop yields
  // nothing.
  controlOf(system).setRunLoopSourceRefused(true);
  auto port = system.createTap(TapLocation::session, TapPlacement::headInsert, TapOptions::listenOnly, 0, {});
  ASSERT_TRUE(port);
  EXPECT_FALSE(port->addToRunLoop(loop, RunLoop::commonModes));
}

TEST_F(EventSystemTest, KeyboardEventsCarryTheSourceStateAndCanFailOnce) {
  // The hardware flags change sets the session's flags; a combined-session source copies them, and
  // its userData, into the events it creates.
  controlOf(system).flagsChanged(59, 0x40001);
  EventSourceHandle combined = system.createSource(EventSourceStateID::combinedSession);
  combined.userData = 77;
  auto event = system.createKeyboardEvent(&combined, 49, true);
  ASSERT_TRUE(event);
  EXPECT_EQ(event->flags(), 0x40001u);
  EXPECT_EQ(event->integerField(EventField::eventSourceUserData), 77);
  EXPECT_EQ(event->integerField(EventField::keyboardKeycode), 49);
  // Without a source, the flags are zero.
  EXPECT_EQ(system.createKeyboardEvent(nullptr, 49, true)->flags(), 0u);

  // After this call the next creation succeeds, the one after it fails, and creation works again
  // after that.
  controlOf(system).failEventCreation(1);
  EXPECT_TRUE(system.createKeyboardEvent(nullptr, 1, true));
  EXPECT_FALSE(system.createKeyboardEvent(nullptr, 2, true));
  EXPECT_TRUE(system.createKeyboardEvent(nullptr, 3, true));
}

TEST(Event, FieldsStringsAndRealViews) {
  Event event(EventType::scrollWheel);
  EXPECT_EQ(event.integerField(EventField::scrollDeltaAxis1), 0);
  event.setIntegerField(EventField::scrollDeltaAxis1, -3);
  event.setDoubleField(EventField::scrollFixedPtDeltaAxis1, -2.75);
  EXPECT_EQ(event.integerField(EventField::scrollDeltaAxis1), -3);
  // The integer field reads as -3.0 as a double; the fixed-point value -2.75 reads as the integer
  // -2, truncated toward zero.
  EXPECT_EQ(event.doubleField(EventField::scrollDeltaAxis1), -3.0);
  EXPECT_EQ(event.doubleField(EventField::scrollFixedPtDeltaAxis1), -2.75);
  EXPECT_EQ(event.integerField(EventField::scrollFixedPtDeltaAxis1), -2);
  // 300 non-ASCII code units round-trip, so the string is not cut short.
  const std::u16string longText(300, u'가');
  event.setUnicodeString(longText);
  EXPECT_EQ(event.unicodeString(), longText);
  // tapDisabledByTimeout has no mask bit, so no mask can select it.
  EXPECT_EQ(maskBit(EventType::tapDisabledByTimeout), 0u);
  EXPECT_EQ(maskBit(EventType::keyDown) | maskBit(EventType::keyUp), 0xC00u);
}

TEST_F(EventSystemTest, TheAgeOfEachEventTypeCountsFromItsLastHardwareEvent) {
  // Before any hardware event of a type, its age is neverSeen.
  EXPECT_EQ(system.secondsSinceLastEvent(EventSourceStateID::combinedSession, EventType::keyDown),
            EventSystem::neverSeen);
  controlOf(system).keyDown(0, 0);
  clock.advance(3);
  controlOf(system).mouseDown();
  clock.advance(2);
  // The key went down at 50 and 3 + 2 seconds have passed since, giving 5; the mouse went down 2
  // seconds ago, and the hid-system state sees that as well.
  EXPECT_EQ(system.secondsSinceLastEvent(EventSourceStateID::combinedSession, EventType::keyDown), 5);
  EXPECT_EQ(system.secondsSinceLastEvent(EventSourceStateID::hidSystem, EventType::leftMouseDown), 2);
  system.post(TapLocation::session, Event::keyboard(1, true, 0));
  EXPECT_EQ(system.secondsSinceLastEvent(EventSourceStateID::combinedSession, EventType::keyDown), 5)
      << "posted events do not make the user active";
  // The age set to 40 keeps counting with the clock, so one second later it reads 41; nullopt
  // clears it back to neverSeen.
  controlOf(system).setEventAge(EventType::scrollWheel, 40);
  clock.advance(1);
  EXPECT_EQ(system.secondsSinceLastEvent(EventSourceStateID::combinedSession, EventType::scrollWheel), 41);
  controlOf(system).setEventAge(EventType::scrollWheel, std::nullopt);
  EXPECT_EQ(system.secondsSinceLastEvent(EventSourceStateID::combinedSession, EventType::scrollWheel),
            EventSystem::neverSeen);
}

}  // namespace
}  // namespace platform
