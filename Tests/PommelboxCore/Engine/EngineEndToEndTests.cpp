// The engine driven through the simulated system: hardware events go into
// the session's event system, pass the engine's taps, and the engine
// switches real (simulated) input sources.

#include <gtest/gtest.h>

#include "EngineWorld.h"
#include "PommelboxCore/Taps/SyntheticEvents.h"

namespace pommelbox::testing {
namespace {

using MK = ModifierKey;
using platform::EventField;
using platform::EventType;

// Each test gets its own EngineWorld, which holds the simulated clock, run loop, event system,
// input-source registry and catalog, recorder and engine, so no state carries over between tests.
class EngineEndToEnd : public ::testing::Test {
 protected:
  // Applies the rules before starting the engine, then clears w.received so that whatever apply
  // and start put there is gone before the test acts.
  void startWith(std::vector<Rule> rules) {
    Config config;
    config.rules = std::move(rules);
    w.engine->apply(config);
    w.engine->start();
    w.received.clear();
  }
  EngineWorld w;
};

TEST_F(EngineEndToEnd, RightCommandTapSwitchesToKoreanAndBackVerified) {
  // The Korean source confirms 0.020 s after a select; the 20 ms latency checked below comes from
  // this value.
  controlOf(*w.registry).setSwitchLatency(korean, 0.020);
  startWith({tapRule("r1", MK::rightCommand)});
  ASSERT_EQ(w.engine->state(), EngineState::running());

  // The 0.2 s run is far longer than the 20 ms switch latency, so the switch is both requested and
  // verified before the checks.
  w.tap(MK::rightCommand);
  w.run(0.2);
  auto switched = w.eventsOf<EngineEvent::Switched>();
  ASSERT_EQ(switched.size(), 1u);
  EXPECT_EQ(switched[0].ruleId, "r1");
  EXPECT_EQ(switched[0].from, std::optional<std::string>(abc));
  EXPECT_EQ(switched[0].to, korean);
  EXPECT_TRUE(switched[0].verified);
  EXPECT_NEAR(switched[0].latencyMs, 20.0, 1e-6);
  EXPECT_EQ(w.catalog->currentID(), std::optional<std::string>(korean));
  // No pending switch means verification has finished and cleared it.
  EXPECT_FALSE(w.engine->pendingSwitch().has_value());

  // The same rule toggles: a second tap starting from Korean goes back to ABC.
  w.tap(MK::rightCommand);
  w.run(0.2);
  switched = w.eventsOf<EngineEvent::Switched>();
  ASSERT_EQ(switched.size(), 2u);
  EXPECT_EQ(switched[1].from, std::optional<std::string>(korean));
  EXPECT_EQ(switched[1].to, abc);
  EXPECT_TRUE(switched[1].verified);
  EXPECT_EQ(w.catalog->currentID(), std::optional<std::string>(abc));

  // The modifier itself reached the applications untouched.
  std::size_t flagEvents = 0;
  // Two taps of press and release give four flagsChanged events, all delivered to applications:
  // the listen-only tap observes the modifier and never swallows it.
  for (const auto& e : controlOf(*w.events).delivered()) flagEvents += e.type() == EventType::flagsChanged;
  EXPECT_EQ(flagEvents, 4u);
}

TEST_F(EngineEndToEnd, SlowSourceIsVerifiedByPollingWhileTapsKeepBeingServiced) {
  // A 30 ms latency leaves a window in which the second tap, at +10 ms and +15 ms after release,
  // falls inside the verification.
  controlOf(*w.registry).setSwitchLatency(korean, 0.030);
  startWith({tapRule("r1", MK::rightCommand)});
  w.recorder->startRecording();

  // Presses keycode 54 with right Command's flag, holds it for 0.1 s, then releases it; the
  // release time is the reference for the scheduled second tap.
  controlOf(*w.events).flagsChanged(54, flagsFor({MK::rightCommand}));
  w.run(0.1);
  controlOf(*w.events).flagsChanged(54, 0);
  const double released = w.clock.now();
  // While the switch waits for the slow source, the user taps again; the
  // listen-only tap sees it in the middle of the verification.
  platform::Event down(EventType::flagsChanged, flagsFor({MK::rightCommand}));
  down.setIntegerField(EventField::keyboardKeycode, 54);
  platform::Event up(EventType::flagsChanged, 0);
  up.setIntegerField(EventField::keyboardKeycode, 54);
  // The second press and release reach the event system while the first switch is still waiting
  // for its source.
  controlOf(*w.events).scheduleHardware(released + 0.010, down);
  controlOf(*w.events).scheduleHardware(released + 0.015, up);
  w.run(0.5);

  const auto switched = w.eventsOf<EngineEvent::Switched>();
  ASSERT_EQ(switched.size(), 2u);
  EXPECT_EQ(switched[0].to, korean);
  EXPECT_TRUE(switched[0].verified);
  // The latency is still 30 ms, so handling the second tap during verification did not delay the
  // first switch's measurement.
  EXPECT_NEAR(switched[0].latencyMs, 30.0, 1e-6);
  // The tap recognised during the first switch ran after it, from Korean.
  EXPECT_EQ(switched[1].from, std::optional<std::string>(korean));
  EXPECT_EQ(switched[1].to, abc);

  // The second tap's verdict was recorded before the first switch's event.
  std::optional<double> secondTap;
  std::optional<double> firstSwitch;
  std::size_t requested = 0;
  for (const auto& entry : w.recorder->entries()) {
    if (const auto* key = entry.kind.asKey(); key && key->verdict == KeyVerdict::switchRequested) {
      // The first switchRequested verdict belongs to the first tap, so the second one is the tap
      // made during verification.
      if (++requested == 2) secondTap = entry.time;
    }
    // Only the earliest Switched entry is kept; later ones are skipped by the !firstSwitch test.
    if (const auto* e = entry.kind.asEngine(); e && e->as<EngineEvent::Switched>() && !firstSwitch) {
      firstSwitch = entry.time;
    }
  }
  ASSERT_TRUE(secondTap && firstSwitch);
  EXPECT_LT(*secondTap, *firstSwitch);
  // The verdict is stamped at the second release, 15 ms after the first, not after the 30 ms
  // verification ends.
  EXPECT_NEAR(*secondTap - released, 0.015, 1e-9);
}

TEST_F(EngineEndToEnd, RefusedSwitchGivesSwitchFailed) {
  // Selecting Korean fails with code -25; the same code is expected to reach SwitchFailed
  // unchanged inside SelectResult::failed.
  controlOf(*w.registry).refuseSelect(korean, -25);
  startWith({tapRule("r1", MK::rightCommand)});
  w.tap(MK::rightCommand);
  w.run(0.2);
  const auto failed = w.eventsOf<EngineEvent::SwitchFailed>();
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0], (EngineEvent::SwitchFailed{"r1", korean, SelectResult::failed(-25)}));
  EXPECT_TRUE(w.eventsOf<EngineEvent::Switched>().empty());
  // After a failed select the current source stays ABC.
  EXPECT_EQ(w.catalog->currentID(), std::optional<std::string>(abc));
}

TEST_F(EngineEndToEnd, TapUnderSecureInputIsSuppressed) {
  startWith({tapRule("r1", MK::rightCommand)});
  // Secure input is turned on after start, so the rule is matched but its switch is suppressed.
  controlOf(*w.events).setSecureEventInput(true);
  w.tap(MK::rightCommand);
  w.run(0.2);
  const auto suppressed = w.eventsOf<EngineEvent::SwitchSuppressed>();
  ASSERT_EQ(suppressed.size(), 1u);
  EXPECT_EQ(suppressed[0], (EngineEvent::SwitchSuppressed{"r1", SuppressReason::secureInput}));
  EXPECT_TRUE(w.eventsOf<EngineEvent::Switched>().empty());
  // Zero select requests shows suppression happens before the registry is asked anything.
  EXPECT_EQ(controlOf(*w.registry).selectRequests(), 0);
}

TEST_F(EngineEndToEnd, SwitchOnPressFiresOnKeyDownAndStripsItsModifierFromTypedKeys) {
  // The trailing true makes the rule fire on the press, as the checks below confirm.
  startWith({tapRule("press", MK::rightOption, abc, korean, true)});
  ASSERT_EQ(w.engine->shortcutStatus(), ShortcutStatus::running);

  const std::uint64_t option = flagsFor({MK::rightOption});
  controlOf(*w.events).flagsChanged(61, option);
  w.run(0.2);
  // Switched on the press, before any release.
  ASSERT_EQ(w.eventsOf<EngineEvent::Switched>().size(), 1u);
  EXPECT_EQ(w.eventsOf<EngineEvent::Switched>()[0].to, korean);

  controlOf(*w.events).clearDelivered();
  // The typed key carries right Option's bits plus 0x100; only the Option bits are expected to be
  // removed.
  controlOf(*w.events).keyDown(0, option | 0x100, u"a");
  controlOf(*w.events).keyUp(0, option | 0x100);
  w.run();
  const auto& delivered = controlOf(*w.events).delivered();
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_EQ(delivered[0].type(), EventType::keyDown);
  EXPECT_EQ(delivered[0].flags(), 0x100u);  // Option gone, other bits kept
  EXPECT_EQ(delivered[0].unicodeString(), u"a");
  EXPECT_EQ(delivered[1].flags(), 0x100u);
  // The engine still knows right Option is down.
  EXPECT_TRUE(w.engine->pressActive().contains(MK::rightOption));

  // Releasing Option clears pressActive and does not fire a second switch, so the count stays at
  // one.
  controlOf(*w.events).flagsChanged(61, 0);
  w.run(0.2);
  EXPECT_TRUE(w.engine->pressActive().empty());
  EXPECT_EQ(w.eventsOf<EngineEvent::Switched>().size(), 1u);
  controlOf(*w.events).clearDelivered();
  // With Option released nothing is stripped, and the flags reach the application unchanged.
  controlOf(*w.events).keyDown(0, 0x100, u"a");
  w.run();
  EXPECT_EQ(controlOf(*w.events).delivered().at(0).flags(), 0x100u);
}

TEST_F(EngineEndToEnd, ShortcutIsSwallowedWithItsRepeatsAndKeyUpAndFiresOnce) {
  const ShortcutKey commandK{40, {MK::leftCommand}};
  startWith({shortcutRule("k", commandK)});
  ASSERT_EQ(w.engine->shortcutStatus(), ShortcutStatus::running);
  const std::uint64_t command = flagsFor({MK::leftCommand});

  // Command down, K down, two auto-repeats (the trailing true), K up, Command up, all queued
  // before a single run.
  controlOf(*w.events).flagsChanged(55, command);
  controlOf(*w.events).keyDown(40, command, u"k");
  controlOf(*w.events).keyDown(40, command, u"k", true);
  controlOf(*w.events).keyDown(40, command, u"k", true);
  controlOf(*w.events).keyUp(40, command);
  controlOf(*w.events).flagsChanged(55, 0);
  w.run(0.3);

  const auto switched = w.eventsOf<EngineEvent::Switched>();
  // The repeats and key-up are swallowed with the shortcut and do not fire the rule again.
  ASSERT_EQ(switched.size(), 1u);
  EXPECT_EQ(switched[0].ruleId, "k");
  EXPECT_EQ(switched[0].to, korean);
  for (const auto& e : controlOf(*w.events).delivered()) {
    EXPECT_NE(e.integerField(EventField::keyboardKeycode), 40) << "the shortcut key reached an application";
  }
  // Command itself still reached the applications.
  EXPECT_EQ(controlOf(*w.events).delivered().size(), 2u);
}

TEST_F(EngineEndToEnd, ChordTypedInOnePassIsNoModifierTapWhenTheActiveTapHoldsItsKey) {
  // The active tap (for Command+J) holds K; the Command release, outside its
  // mask, must not overtake K on its way to the listen-only tap.
  startWith({tapRule("tap", MK::leftCommand), shortcutRule("j", ShortcutKey{38, {MK::leftCommand}})});
  ASSERT_EQ(w.engine->shortcutStatus(), ShortcutStatus::running);
  const std::uint64_t command = flagsFor({MK::leftCommand});
  // All four events are queued before the run, so the active tap holds K while the Command release
  // is already waiting behind it.
  controlOf(*w.events).flagsChanged(55, command);
  controlOf(*w.events).keyDown(40, command, u"k");
  controlOf(*w.events).keyUp(40, command);
  controlOf(*w.events).flagsChanged(55, 0);
  w.run(0.3);

  // A key typed between the Command press and release means this is not a tap, so no switch
  // happens and the source stays ABC.
  EXPECT_TRUE(w.eventsOf<EngineEvent::Switched>().empty());
  EXPECT_EQ(w.catalog->currentID(), std::optional<std::string>(abc));
  std::vector<EventType> types;
  for (const auto& e : controlOf(*w.events).delivered()) types.push_back(e.type());
  // The order of delivery matches the order typed: the release did not overtake K.
  EXPECT_EQ(types,
            (std::vector{EventType::flagsChanged, EventType::keyDown, EventType::keyUp, EventType::flagsChanged}));
}

TEST_F(EngineEndToEnd, VirtualMachineInFrontGetsTheGuestKeyAtHIDLevelAndOwnTapsIgnoreIt) {
  startWith({tapRule("primary", MK::rightCommand), shortcutRule("space", ShortcutKey{49, {MK::leftControl}})});
  // With a guest OS in front, the tap rule sends the guest shortcut instead of switching the local
  // source.
  w.engine->setFrontmostRemoteKind(RemoteApps::Kind::guestOS);
  w.recorder->startRecording();

  w.tap(MK::rightCommand);
  // Taking the count before the run means the later loop checks only entries recorded while the
  // posted keys are handled.
  const auto entriesBefore = w.recorder->entries().size();
  w.run(0.3);

  const auto sent = w.eventsOf<EngineEvent::GuestKeySent>();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], (EngineEvent::GuestKeySent{"primary", ShortcutKey{49, {MK::leftControl}}}));
  EXPECT_TRUE(w.eventsOf<EngineEvent::Switched>().empty());
  EXPECT_EQ(w.catalog->currentID(), std::optional<std::string>(abc));

  const auto& posted = controlOf(*w.events).posted();
  ASSERT_EQ(posted.size(), 4u);
  // The posted sequence is Control down, Space down, Space up, Control up; the first three carry
  // flags 0x40001 and the last carries none.
  const std::uint16_t codes[4] = {59, 49, 49, 59};
  const bool downs[4] = {true, true, false, false};
  const std::uint64_t flags[4] = {0x40001, 0x40001, 0x40001, 0};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(posted[i].location, platform::TapLocation::hid);
    EXPECT_EQ(posted[i].event.integerField(EventField::keyboardKeycode), codes[i]);
    EXPECT_EQ(posted[i].event.type(), downs[i] ? EventType::keyDown : EventType::keyUp);
    EXPECT_EQ(posted[i].event.flags(), flags[i]);
    // Every posted event carries the synthetic marker, which is how the engine's own taps
    // recognise and pass them.
    EXPECT_EQ(posted[i].event.integerField(EventField::eventSourceUserData), SyntheticEvents::marker());
  }
  // They went through both taps to the applications: nothing swallowed, no
  // verdict recorded, no rule fired.
  std::size_t delivered = 0;
  for (const auto& e : controlOf(*w.events).delivered()) {
    delivered += e.integerField(EventField::eventSourceUserData) == SyntheticEvents::marker();
  }
  EXPECT_EQ(delivered, 4u);
  // No key verdict was recorded for anything in the run, so the marked events were not treated as
  // user input.
  for (std::size_t i = entriesBefore; i < w.recorder->entries().size(); ++i) {
    EXPECT_EQ(w.recorder->entries()[i].kind.asKey(), nullptr);
  }
  EXPECT_EQ(w.eventsOf<EngineEvent::GuestKeySent>().size(), 1u);
}

TEST_F(EngineEndToEnd, GuestKeyThatIsItselfTheGuestShortcutDoesNotFireItsRuleAgain) {
  // The guest primary rule is Control+Space, and so is the guest key: the
  // posted keys pass the active tap (which would otherwise swallow them and
  // queue the rule once more) and reach the virtual machine.
  const ShortcutKey controlSpace{49, {MK::leftControl}};
  startWith({shortcutRule("space", controlSpace)});
  w.engine->setFrontmostRemoteKind(RemoteApps::Kind::guestOS);
  const std::uint64_t control = flagsFor({MK::leftControl});
  controlOf(*w.events).flagsChanged(59, control);
  controlOf(*w.events).keyDown(49, control, u" ");
  controlOf(*w.events).keyUp(49, control);
  controlOf(*w.events).flagsChanged(59, 0);
  // A second run gives the posted keys time to pass both taps; the single GuestKeySent below shows
  // they did not queue the rule again.
  w.run(0.3);
  w.run(0.3);

  EXPECT_EQ(w.eventsOf<EngineEvent::GuestKeySent>(), (std::vector{EngineEvent::GuestKeySent{"space", controlSpace}}));
  EXPECT_EQ(controlOf(*w.events).posted().size(), 4u);
  std::vector<std::int64_t> keysDelivered;
  for (const auto& e : controlOf(*w.events).delivered()) {
    if (e.type() == EventType::keyDown || e.type() == EventType::keyUp) {
      // Every key that reached the application is a marked synthetic one.
      EXPECT_EQ(e.integerField(EventField::eventSourceUserData), SyntheticEvents::marker());
      keysDelivered.push_back(e.integerField(EventField::keyboardKeycode));
    }
  }
  // The person's own Control+Space was swallowed; the posted one arrived.
  EXPECT_EQ(keysDelivered, (std::vector<std::int64_t>{59, 49, 49, 59}));
}

TEST_F(EngineEndToEnd, ListenTapDisabledAndEnabledAgainOnlyResets) {
  startWith({tapRule("r1", MK::rightCommand)});
  // The default disable is one the system lifts again, so the engine only resets and stays
  // running.
  controlOf(*w.events).disableTap(*w.tapPort(platform::TapOptions::listenOnly));
  w.run();
  EXPECT_EQ(w.eventsOf<EngineEvent::Reset>(), (std::vector{EngineEvent::Reset{ResetReason::tapDisabled}}));
  EXPECT_EQ(w.engine->state(), EngineState::running());
  w.tap(MK::rightCommand);
  w.run(0.2);
  // The tap rule still works after the reset.
  EXPECT_EQ(w.eventsOf<EngineEvent::Switched>().size(), 1u);
}

TEST_F(EngineEndToEnd, ListenTapDisabledForGoodDegradesTheEngineAndStopsTheActiveTap) {
  startWith({tapRule("r1", MK::rightCommand), shortcutRule("k", ShortcutKey{40, {MK::leftCommand}})});
  ASSERT_EQ(w.engine->shortcutStatus(), ShortcutStatus::running);
  // A disable by user input with false is not lifted, so the engine degrades.
  controlOf(*w.events).disableTap(*w.tapPort(platform::TapOptions::listenOnly), EventType::tapDisabledByUserInput,
                                  false);
  w.run();
  EXPECT_EQ(w.engine->state(), EngineState::degraded(DegradedReason::tapDisabled));
  EXPECT_EQ(w.engine->shortcutStatus(), ShortcutStatus::notNeeded);
  // The active tap is removed along with the listen-only one: the event system has no taps left.
  EXPECT_TRUE(controlOf(*w.events).taps().empty());
  // The permission retry brings it back.
  w.engine->start();
  EXPECT_EQ(w.engine->state(), EngineState::running());
  EXPECT_EQ(w.engine->shortcutStatus(), ShortcutStatus::running);
}

TEST_F(EngineEndToEnd, SlowActiveTapCallbackIsDisabledByTheSystemAndEnablesItselfAgain) {
  startWith({shortcutRule("k", ShortcutKey{40, {MK::leftCommand}})});
  auto active = w.tapPort(platform::TapOptions::active);
  // A timeout disable with true is lifted, and the active tap is enabled again with shortcuts
  // still running.
  controlOf(*w.events).disableTap(*active, EventType::tapDisabledByTimeout, true);
  w.run();
  EXPECT_TRUE(active->isEnabled());
  EXPECT_EQ(w.engine->shortcutStatus(), ShortcutStatus::running);
  // A timeout disable with false is not lifted: shortcuts become unavailable, while the engine
  // itself keeps running on its listen-only tap.
  controlOf(*w.events).disableTap(*active, EventType::tapDisabledByTimeout, false);
  w.run();
  EXPECT_EQ(w.engine->shortcutStatus(), ShortcutStatus::unavailable);
  EXPECT_EQ(w.engine->state(), EngineState::running());
}

TEST_F(EngineEndToEnd, MissingInputMonitoringDegradesAtStart) {
  // Without listen-event access, start degrades with permissionMissing and does not set up
  // shortcuts.
  controlOf(*w.events).setListenEventAccess(false);
  Config config;
  config.rules = {tapRule("r1", MK::rightCommand), shortcutRule("k", ShortcutKey{40, {MK::leftCommand}})};
  w.engine->apply(config);
  w.engine->start();
  EXPECT_EQ(w.engine->state(), EngineState::degraded(DegradedReason::permissionMissing));
  EXPECT_EQ(w.engine->shortcutStatus(), ShortcutStatus::notNeeded);
  controlOf(*w.events).setListenEventAccess(true);
  // After access is granted, a further start brings the engine to running.
  w.engine->start();
  EXPECT_EQ(w.engine->state(), EngineState::running());
}

TEST_F(EngineEndToEnd, MissingAccessibilityLeavesShortcutsUnavailableUntilRetried) {
  // Without accessibility, the engine runs tap rules but cannot set up shortcuts.
  controlOf(*w.accessibility).revoke();
  startWith({tapRule("r1", MK::rightCommand), shortcutRule("k", ShortcutKey{40, {MK::leftCommand}})});
  EXPECT_EQ(w.engine->state(), EngineState::running());
  EXPECT_EQ(w.engine->shortcutStatus(), ShortcutStatus::unavailable);
  w.tap(MK::rightCommand);
  w.run(0.2);
  EXPECT_EQ(w.eventsOf<EngineEvent::Switched>().size(), 1u);
  controlOf(*w.accessibility).grant();
  // Granting access alone does not restart shortcuts; retryShortcutIfNeeded does.
  w.engine->retryShortcutIfNeeded();
  EXPECT_EQ(w.engine->shortcutStatus(), ShortcutStatus::running);
}

// Main-queue work that arrives while a switch is being verified runs inside
// the verification; the engine must come out of it consistent.
class EngineReentrancy : public EngineEndToEnd {
 protected:
  // Korean never confirms, so verification lasts the whole run; a second tap is scheduled 10 and
  // 20 ms into it, and the work runs from a 0.100 s timer in common modes so that it fires while
  // verification is still under way.
  void tapThenDuringVerification(std::function<void()> work) {
    controlOf(*w.registry).setNeverConfirmed(korean, true);
    startWith({tapRule("r1", MK::rightCommand)});
    controlOf(*w.events).flagsChanged(54, flagsFor({MK::rightCommand}));
    w.run(0.1);
    controlOf(*w.events).flagsChanged(54, 0);
    // A second tap is queued behind the first while it verifies.
    platform::Event down(EventType::flagsChanged, flagsFor({MK::rightCommand}));
    down.setIntegerField(EventField::keyboardKeycode, 54);
    platform::Event up(EventType::flagsChanged, 0);
    up.setIntegerField(EventField::keyboardKeycode, 54);
    const double now = w.clock.now();
    controlOf(*w.events).scheduleHardware(now + 0.010, down);
    controlOf(*w.events).scheduleHardware(now + 0.020, up);
    w.loop.addTimer(0.100, false, std::move(work), platform::RunLoop::commonModes);
    w.run(2.0);
  }
};

TEST_F(EngineReentrancy, StopDuringVerificationLeavesAStoppedEngineWithNothingQueued) {
  // The timer only posts stop, so it arrives as queued main-queue work during verification rather
  // than as a direct call.
  tapThenDuringVerification([this] { w.loop.post([this] { w.engine->stop(); }); });
  EXPECT_EQ(w.engine->state(), EngineState::stopped());
  EXPECT_EQ(w.engine->queuedRuleCount(), 0u);
  EXPECT_FALSE(w.engine->pendingSwitch().has_value());
  // The switch under way reports its outcome; the queued second tap is gone.
  const auto switched = w.eventsOf<EngineEvent::Switched>();
  ASSERT_EQ(switched.size(), 1u);
  // The source never confirmed, so the switch is reported unverified.
  EXPECT_FALSE(switched[0].verified);
  // The switch under way and its re-select; nothing for the dropped tap.
  EXPECT_EQ(controlOf(*w.registry).selectRequests(), 2);
  // The engine starts again cleanly and performs the next tap.
  w.engine->start();
  // Confirmation is restored so the next switch can complete.
  controlOf(*w.registry).setNeverConfirmed(korean, false);
  w.tap(MK::rightCommand);
  w.run(0.3);
  // Two in total: the unverified one from before and this new one.
  EXPECT_EQ(w.eventsOf<EngineEvent::Switched>().size(), 2u);
}

TEST_F(EngineReentrancy, ApplyDuringVerificationKeepsRunningWithTheNewRules) {
  Config next;
  next.rules = {tapRule("r2", MK::leftOption)};
  // The new rules replace the old ones mid-verification; the queued second tap is dropped with
  // them.
  tapThenDuringVerification([this, next] { w.loop.post([this, next] { w.engine->apply(next); }); });
  EXPECT_EQ(w.engine->state(), EngineState::running());
  EXPECT_EQ(w.engine->queuedRuleCount(), 0u);
  EXPECT_FALSE(w.engine->pendingSwitch().has_value());
  EXPECT_EQ(w.eventsOf<EngineEvent::Switched>().size(), 1u);
  // Applying a new config produces exactly one reset, with reason configChanged.
  EXPECT_EQ(w.eventsOf<EngineEvent::Reset>(), (std::vector{EngineEvent::Reset{ResetReason::configChanged}}));
  // The old trigger is gone, the new one works.
  controlOf(*w.registry).setNeverConfirmed(korean, false);
  // Right Command is no longer a trigger, so only the left Option tap switches; two switches in
  // total proves the first tap did nothing.
  w.tap(MK::rightCommand);
  w.tap(MK::leftOption);
  w.run(0.3);
  const auto switched = w.eventsOf<EngineEvent::Switched>();
  ASSERT_EQ(switched.size(), 2u);
  EXPECT_EQ(switched[1].ruleId, "r2");
}

}  // namespace
}  // namespace pommelbox::testing
