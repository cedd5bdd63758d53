// The coordinator over hand-driven fakes: what its tables, resets, capture,
// queue, performing and routing decide, one rule of the design at a time.

#include <gtest/gtest.h>

#include <deque>

#include "PommelboxCore/Engine/DiagnosticsRecorder.h"
#include "PommelboxCore/Engine/EngineCoordinator.h"
#include "PommelboxCore/Engine/WeakCallback.h"
#include "PommelboxCore/IMEBridge/PommelIMEBridge.h"
#include "PommelboxCore/InputSources/InputSourceService.h"
#include "PommelboxCore/System/SecureInput.h"
#include "PommelboxCore/Taps/ActiveTap.h"
#include "PommelboxCore/Taps/GuestKeySending.h"
#include "PommelboxCore/Taps/ListenTap.h"

namespace pommelbox {
namespace {

using MK = ModifierKey;
// The two source ids that every test rule toggles between.
constexpr const char* x = "x";
constexpr const char* y = "y";

// Counts a start only when it was stopped before, so repeated starts can be told apart. It throws
// the tap's declared failure or a plain int, as each test chooses.
struct FakeSource final : EventSource {
  bool running = false;
  bool fails = false;
  bool failsWithPlainValue = false;  // something other than the declared failure
  int starts = 0;
  void start() override {
    if (fails) throw ListenTap::Failure(ListenTap::Failure::Case::creationFailed);
    if (failsWithPlainValue) throw 42;
    if (!running) ++starts;
    running = true;
  }
  void stop() override { running = false; }
};

// strippedWrites counts every write, including writes that change nothing, so tests can check
// whether the coordinator writes the stripped set only when it changes.
struct FakeShortcutSource final : ShortcutSource, ModifierStripping {
  bool running = false;
  bool fails = false;
  bool failsWithPlainValue = false;
  ModifierSet stripped;
  int strippedWrites = 0;
  void start() override {
    if (fails) throw ActiveTap::Failure(ActiveTap::Failure::Case::accessibilityMissing);
    if (failsWithPlainValue) throw 42;
    running = true;
  }
  void stop() override { running = false; }
  ModifierSet strippedModifiers() const override { return stripped; }
  void setStrippedModifiers(ModifierSet keys) override {
    stripped = keys;
    ++strippedWrites;
  }
};

// switchTo records each request and runs an optional hook. The current id changes only when the
// select succeeds and verifies. Every outcome reports 12.5 ms, and Switched events carry that
// latency.
struct FakeService final : InputSourceService {
  std::optional<std::string> current = std::string(x);
  std::unordered_set<std::string> available{x, y};
  SelectResult result = SelectResult::selected();
  bool verifies = true;
  std::vector<std::string> requests;
  std::function<void()> duringSwitch;
  std::optional<std::string> currentID() override { return current; }
  std::unordered_set<std::string> availableSourceIDs() override { return available; }
  SwitchOutcome switchTo(const std::string& id) override {
    requests.push_back(id);
    if (duringSwitch) duringSwitch();
    if (result == SelectResult::selected() && verifies) current = id;
    return {id, result, result == SelectResult::selected() && verifies, 12.5};
  }
};

struct FakeSecure final : SecureInputProviding {
  bool on = false;
  bool isEnabled() const override { return on; }
};

// Records each guest key it is asked to send and answers with the succeeds flag.
struct FakeGuest final : GuestKeySending {
  bool succeeds = true;
  std::vector<ShortcutKey> sent;
  bool send(const ShortcutKey& key) override {
    sent.push_back(key);
    return succeeds;
  }
};

// The rule toggles x with y; onPress makes it switch as the key goes down instead of on a tap.
Rule tapRule(std::string id, MK key, bool onPress = false, bool enabled = true) {
  Rule rule;
  rule.id = std::move(id);
  rule.enabled = enabled;
  rule.trigger = Trigger::modifierTap(key);
  rule.action = Action::toggle({x, x}, {y, y});
  rule.switchOnPress = onPress;
  return rule;
}

// Keeps the toggle action of a tap rule but replaces its trigger with the given key.
Rule shortcutRule(std::string id, ShortcutKey key) {
  Rule rule = tapRule(std::move(id), MK::rightCommand);
  rule.trigger = Trigger::shortcut(key);
  return rule;
}

// Each test gets a running fixture. The engine's clock reads now when called, so advancing now
// moves time for the engine. Scheduled work is only queued, so nothing is performed until
// runScheduled drains it.
class Coordinator : public ::testing::Test {
 protected:
  Coordinator() { build(); }

  // Builds new taps and a new engine while keeping the same service, secure-input and guest fakes.
  void build(bool withShortcutSource = true) {
    source = std::make_shared<FakeSource>();
    shortcuts = withShortcutSource ? std::make_shared<FakeShortcutSource>() : nullptr;
    engine = EngineCoordinator::create({source, shortcuts, service, secure, guest, 0.5, [this] { return now; },
                                        [this](std::function<void()> work) { scheduled.push_back(std::move(work)); }});
    engine->setOnEvent([this](const EngineEvent& e) { events.push_back(e); });
  }

  void configure(std::vector<Rule> rules) {
    Config config;
    config.rules = std::move(rules);
    engine->apply(config);
  }

  // Pops each item before running it and loops until the queue is empty, so work queued while
  // draining also runs.
  void runScheduled() {
    while (!scheduled.empty()) {
      auto work = std::move(scheduled.front());
      scheduled.pop_front();
      work();
    }
  }

  // Every raw event is stamped with the current value of now.
  void raw(RawEventType type, std::uint64_t flags, std::uint16_t keyCode = 0, bool synthetic = false) {
    source->onEvent(RawEvent{type, keyCode, flags, now, synthetic});
  }
  // Press and release send the same flagsChanged event; only the held set differs, and for a
  // release it leaves out the key by default.
  void down(MK key, ModifierSet held) { raw(RawEventType::flagsChanged, flagsFor(held), keyCode(key)); }
  void up(MK key, ModifierSet held = {}) { raw(RawEventType::flagsChanged, flagsFor(held), keyCode(key)); }
  // A press and release 0.1 apart by default.
  void tap(MK key, double hold = 0.1) {
    down(key, {key});
    now += hold;
    up(key);
  }
  // Returns what the shortcut tap's callback answers: true when the key is swallowed.
  bool key(ShortcutInput::Kind kind, std::uint16_t code, ModifierSet held, bool repeat = false,
           bool synthetic = false) {
    return shortcuts->onInput(ShortcutInput{kind, code, flagsFor(held), repeat, synthetic});
  }

  // Collects the events of one alternative, in the order they were emitted.
  template <class T>
  std::vector<T> eventsOf() const {
    std::vector<T> out;
    for (const auto& e : events) {
      if (const T* t = e.as<T>()) out.push_back(*t);
    }
    return out;
  }

  double now = 100.0;
  std::shared_ptr<FakeSource> source;
  std::shared_ptr<FakeShortcutSource> shortcuts;
  std::shared_ptr<FakeService> service = std::make_shared<FakeService>();
  std::shared_ptr<FakeSecure> secure = std::make_shared<FakeSecure>();
  std::shared_ptr<FakeGuest> guest = std::make_shared<FakeGuest>();
  std::deque<std::function<void()>> scheduled;
  std::shared_ptr<EngineCoordinator> engine;
  std::vector<EngineEvent> events;
};

// MARK: Tables and life cycle

TEST_F(Coordinator, FirstEnabledRuleOfAKeyWinsAcrossTapAndPressTables) {
  // Both rules use the same key, and the first enabled one in the list wins. The press rule is not
  // in use, so the stripping tap is not needed.
  configure({tapRule("tap", MK::rightCommand), tapRule("press", MK::rightCommand, true)});
  engine->start();
  EXPECT_EQ(engine->shortcutStatus(), ShortcutStatus::notNeeded);  // no press rule in use
  tap(MK::rightCommand);
  runScheduled();
  ASSERT_EQ(eventsOf<EngineEvent::Switched>().size(), 1u);
  EXPECT_EQ(eventsOf<EngineEvent::Switched>()[0].ruleId, "tap");

  // In the reverse order the press rule wins, the tap is started, and a press alone switches.
  configure({tapRule("press", MK::rightCommand, true), tapRule("tap", MK::rightCommand)});
  EXPECT_EQ(engine->shortcutStatus(), ShortcutStatus::running);
  down(MK::rightCommand, {MK::rightCommand});
  runScheduled();
  EXPECT_EQ(eventsOf<EngineEvent::Switched>().back().ruleId, "press");
}

TEST_F(Coordinator, DisabledRulesTakeNoPartInTheFirstWinsChoice) {
  // The disabled rule comes first but takes no part in the choice.
  configure({tapRule("off", MK::rightCommand, false, false), tapRule("on", MK::rightCommand)});
  engine->start();
  tap(MK::rightCommand);
  runScheduled();
  EXPECT_EQ(eventsOf<EngineEvent::Switched>().at(0).ruleId, "on");
}

TEST_F(Coordinator, StartStopDeliverTheirEventsInOrder) {
  // A shortcut rule is configured so that the shortcut tap is started and stopped along with the
  // engine.
  configure({shortcutRule("k", {40, {MK::leftCommand}})});
  events.clear();
  engine->start();
  // A second start does not restart the source and emits nothing.
  engine->start();
  EXPECT_EQ(source->starts, 1);
  EXPECT_EQ(events, (std::vector<EngineEvent>{{EngineEvent::StateChanged{EngineState::running()}},
                                              {EngineEvent::ShortcutStatusChanged{ShortcutStatus::running}}}));
  events.clear();
  engine->stop();
  // Stopping resets first, then announces the stopped state, then the shortcut status.
  EXPECT_EQ(events, (std::vector<EngineEvent>{{EngineEvent::Reset{ResetReason::stopped}},
                                              {EngineEvent::StateChanged{EngineState::stopped()}},
                                              {EngineEvent::ShortcutStatusChanged{ShortcutStatus::notNeeded}}}));
  EXPECT_FALSE(source->running);
  EXPECT_FALSE(shortcuts->running);
  events.clear();
  engine->start();
  EXPECT_EQ(events, (std::vector<EngineEvent>{{EngineEvent::StateChanged{EngineState::running()}},
                                              {EngineEvent::ShortcutStatusChanged{ShortcutStatus::running}}}));
}

TEST_F(Coordinator, StateAndShortcutStatusAreAnnouncedOnlyWhenTheyReallyChange) {
  using E = EngineEvent;
  configure({shortcutRule("k", {40, {MK::leftCommand}})});
  // A declared source failure turns into a degraded state. Starting twice announces it only once.
  source->fails = true;
  events.clear();
  engine->start();
  engine->start();
  EXPECT_EQ(events, (std::vector<E>{{E::StateChanged{EngineState::degraded(DegradedReason::permissionMissing)}}}));

  source->fails = false;
  shortcuts->fails = true;
  events.clear();
  engine->start();
  // Two retries that both fail announce unavailable only once.
  engine->retryShortcutIfNeeded();
  engine->retryShortcutIfNeeded();
  EXPECT_EQ(events, (std::vector<E>{{E::StateChanged{EngineState::running()}},
                                    {E::ShortcutStatusChanged{ShortcutStatus::unavailable}}}));

  events.clear();
  engine->stop();
  // A second stop still emits a reset but no state or status change.
  engine->stop();
  source->onDisabled(false);  // a stopped engine ignores its tap being disabled
  EXPECT_EQ(events, (std::vector<E>{{E::Reset{ResetReason::stopped}},
                                    {E::StateChanged{EngineState::stopped()}},
                                    {E::ShortcutStatusChanged{ShortcutStatus::notNeeded}},
                                    {E::Reset{ResetReason::stopped}}}));
}

TEST_F(Coordinator, OnlyTheTapsDeclaredFailureBecomesAState) {
  configure({shortcutRule("k", {40, {MK::leftCommand}})});
  // A failure that is not the tap's declared type is passed on to the caller, and the state stays
  // stopped.
  source->failsWithPlainValue = true;
  EXPECT_THROW(engine->start(), int);
  EXPECT_EQ(engine->state(), EngineState::stopped());
  source->failsWithPlainValue = false;
  shortcuts->failsWithPlainValue = true;
  // Here the source had already started, so the state is running while the shortcut status stays
  // notNeeded.
  EXPECT_THROW(engine->start(), int);
  EXPECT_EQ(engine->state(), EngineState::running());
  EXPECT_EQ(engine->shortcutStatus(), ShortcutStatus::notNeeded);
  // The taps' own failures.
  shortcuts->failsWithPlainValue = false;
  engine->stop();
  source->fails = true;
  EXPECT_NO_THROW(engine->start());
  EXPECT_EQ(engine->state(), EngineState::degraded(DegradedReason::permissionMissing));
  source->fails = false;
  shortcuts->fails = true;
  EXPECT_NO_THROW(engine->start());
  EXPECT_EQ(engine->state(), EngineState::running());
  EXPECT_EQ(engine->shortcutStatus(), ShortcutStatus::unavailable);
}

TEST_F(Coordinator, ApplyStartsAndStopsTheActiveTapAsTheRulesNeedIt) {
  configure({shortcutRule("k", {40, {MK::leftCommand}})});
  engine->start();
  ASSERT_TRUE(shortcuts->running);
  // Applying a config without shortcut or press rules stops the shortcut tap, and adding one back
  // starts it again.
  configure({tapRule("tap", MK::rightCommand)});
  EXPECT_FALSE(shortcuts->running);
  EXPECT_EQ(engine->shortcutStatus(), ShortcutStatus::notNeeded);
  configure({tapRule("tap", MK::rightCommand), shortcutRule("k", {40, {MK::leftCommand}})});
  EXPECT_TRUE(shortcuts->running);
}

TEST_F(Coordinator, ApplyDropsAHalfMadeTapTheQueueAndThePendingSwitch) {
  configure({tapRule("r", MK::rightCommand)});
  engine->start();
  // An unverified switch leaves a pending switch behind.
  service->verifies = false;
  tap(MK::rightCommand);
  runScheduled();
  ASSERT_TRUE(engine->pendingSwitch());
  // One tap queues a rule, and the press after it leaves a half-made tap.
  tap(MK::rightCommand);
  down(MK::rightCommand, {MK::rightCommand});
  ASSERT_EQ(engine->queuedRuleCount(), 1u);
  // Applying a config drops the queue, the pending switch and the half-made tap, and emits a
  // configChanged reset.
  configure({tapRule("r", MK::rightCommand)});
  EXPECT_EQ(engine->queuedRuleCount(), 0u);
  EXPECT_FALSE(engine->pendingSwitch());
  EXPECT_EQ(events.back(), EngineEvent{EngineEvent::Reset{ResetReason::configChanged}});
  up(MK::rightCommand);  // the press before the reset no longer counts
  runScheduled();
  // Only the first tap's switch remains.
  EXPECT_EQ(eventsOf<EngineEvent::Switched>().size(), 1u);
}

TEST_F(Coordinator, ShortcutSourceThatCannotStartIsUnavailableUntilRetried) {
  // The shortcut tap fails to start, so the status is unavailable until a retry succeeds.
  shortcuts->fails = true;
  configure({shortcutRule("k", {40, {MK::leftCommand}})});
  engine->start();
  EXPECT_EQ(engine->shortcutStatus(), ShortcutStatus::unavailable);
  shortcuts->fails = false;
  engine->retryShortcutIfNeeded();
  EXPECT_EQ(engine->shortcutStatus(), ShortcutStatus::running);
}

TEST_F(Coordinator, SystemEventsResetWithTheirReasonAndKeepTheState) {
  engine->start();
  // Each system event maps to its own reset reason, and none of them changes the running state.
  const std::pair<SystemEvent, ResetReason> cases[] = {
      {SystemEvent::willSleep, ResetReason::sleep},
      {SystemEvent::didWake, ResetReason::wake},
      {SystemEvent::screenLocked, ResetReason::screenLocked},
      {SystemEvent::screenUnlocked, ResetReason::screenUnlocked},
      {SystemEvent::sessionResigned, ResetReason::sessionInactive},
      {SystemEvent::sessionBecameActive, ResetReason::sessionActive},
  };
  for (const auto& [event, reason] : cases) {
    engine->handle(event);
    EXPECT_EQ(events.back(), EngineEvent{EngineEvent::Reset{reason}});
  }
  EXPECT_EQ(engine->state(), EngineState::running());
}

TEST_F(Coordinator, ChangingTheRemoteKindForgetsClaimedShortcutKeys) {
  configure({shortcutRule("k", {40, {MK::leftCommand}})});
  engine->start();
  // A swallowed key-down claims the key, so its key-up is swallowed too.
  EXPECT_TRUE(key(ShortcutInput::Kind::keyDown, 40, {MK::leftCommand}));
  engine->setFrontmostRemoteKind(std::nullopt);  // same value: nothing forgotten
  EXPECT_TRUE(key(ShortcutInput::Kind::keyUp, 40, {MK::leftCommand}));
  EXPECT_TRUE(key(ShortcutInput::Kind::keyDown, 40, {MK::leftCommand}));
  // Changing the remote kind and changing it back forgets the claim, so this key-up passes.
  engine->setFrontmostRemoteKind(RemoteApps::Kind::guestOS);
  engine->setFrontmostRemoteKind(std::nullopt);
  EXPECT_FALSE(key(ShortcutInput::Kind::keyUp, 40, {MK::leftCommand}));
  // A remote app being frontmost counts as the remoteScreen kind.
  engine->setRemoteAppFrontmost(true);
  EXPECT_EQ(engine->frontmostRemoteKind(), RemoteApps::Kind::remoteScreen);
}

TEST_F(Coordinator, PressActiveIsCopiedToTheStrippingTapOnlyWhenItChanges) {
  configure({tapRule("press", MK::rightOption, true)});
  engine->start();
  const int before = shortcuts->strippedWrites;
  // While a press rule's key is held, its modifier is stripped from other keys.
  down(MK::rightOption, {MK::rightOption});
  EXPECT_EQ(shortcuts->stripped, (ModifierSet{MK::rightOption}));
  // A key event whose flags no longer show the key still counts as held, and the stripped set is
  // not written again.
  raw(RawEventType::keyDown, 0);  // stripped flags: the key stays held
  EXPECT_EQ(shortcuts->strippedWrites, before + 1);
  // Releasing the key empties the stripped set.
  up(MK::rightOption);
  EXPECT_TRUE(shortcuts->stripped.empty());
}

// MARK: Capture

TEST_F(Coordinator, PressKeyLetGoAroundACaptureLeavesThePressStateAndPressesAgain) {
  // The press key is down when a capture begins and is let go during the
  // capture or after it was cancelled; either way the next press switches.
  for (const bool releaseDuringCapture : {true, false}) {
    // Each pass rebuilds the taps and engine and clears the events, so the count of two switches
    // covers only that pass.
    SCOPED_TRACE(releaseDuringCapture ? "released during the capture" : "released after it");
    build();
    events.clear();
    configure({tapRule("press", MK::rightOption, true)});
    engine->start();
    down(MK::rightOption, {MK::rightOption});
    runScheduled();
    ASSERT_EQ(eventsOf<EngineEvent::Switched>().size(), 1u);
    // The capture starts while the press key is down. In the other case it is cancelled before the
    // key is let go.
    engine->beginTriggerCapture([](ModifierKey) {});
    if (!releaseDuringCapture) engine->cancelTriggerCapture();
    up(MK::rightOption);
    EXPECT_TRUE(engine->pressActive().empty());
    EXPECT_TRUE(shortcuts->stripped.empty());  // typed keys keep their Option again
    // The second cancel covers the pass where the capture is still running.
    engine->cancelTriggerCapture();
    down(MK::rightOption, {MK::rightOption});
    runScheduled();
    EXPECT_EQ(eventsOf<EngineEvent::Switched>().size(), 2u);
  }
}

TEST_F(Coordinator, CaptureTakesTheTappedKeyInsteadOfTheRule) {
  // During a capture, a tapped modifier goes to the handler and no rule fires. Shortcuts are not
  // swallowed either.
  configure({tapRule("r", MK::leftShift), shortcutRule("k", {40, {MK::leftCommand}})});
  engine->start();
  ModifierKey captured = MK::rightControl;
  int calls = 0;
  engine->beginTriggerCapture([&](ModifierKey k) {
    captured = k;
    ++calls;
  });
  EXPECT_TRUE(engine->isCapturing());
  EXPECT_FALSE(key(ShortcutInput::Kind::keyDown, 40, {MK::leftCommand}));  // not swallowed while capturing
  tap(MK::leftShift);
  runScheduled();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(captured, MK::leftShift);
  EXPECT_FALSE(engine->isCapturing());
  EXPECT_TRUE(eventsOf<EngineEvent::Switched>().empty());
}

TEST_F(Coordinator, CaptureIsOverOnceTheClockPassesItsDeadline) {
  configure({tapRule("r", MK::rightCommand), shortcutRule("k", {40, {MK::leftCommand}})});
  engine->start();
  int calls = 0;
  engine->beginTriggerCapture([&](ModifierKey) { ++calls; });
  // The capture lasts 15 seconds, and it ends on the clock alone.
  now += 15.0;
  EXPECT_TRUE(engine->isCapturing());
  now += 0.001;
  // No event has arrived since: the capture is over all the same.
  EXPECT_FALSE(engine->isCapturing());
  // After the capture, the shortcut and the tap both switch again, and the handler was never
  // called.
  EXPECT_TRUE(key(ShortcutInput::Kind::keyDown, 40, {MK::leftCommand}));
  runScheduled();
  EXPECT_EQ(eventsOf<EngineEvent::Switched>().size(), 1u);
  now += 5.0;
  tap(MK::rightCommand);
  runScheduled();
  EXPECT_EQ(eventsOf<EngineEvent::Switched>().size(), 2u);
  EXPECT_EQ(calls, 0);
}

TEST_F(Coordinator, StopAndCancelDropTheCaptureHandlerWithoutCallingIt) {
  engine->start();
  int calls = 0;
  // Cancelling or stopping drops the handler without calling it.
  engine->beginTriggerCapture([&](ModifierKey) { ++calls; });
  engine->cancelTriggerCapture();
  EXPECT_FALSE(engine->isCapturing());
  engine->beginTriggerCapture([&](ModifierKey) { ++calls; });
  engine->stop();
  EXPECT_FALSE(engine->isCapturing());
  EXPECT_EQ(calls, 0);
}

// MARK: Performing

TEST_F(Coordinator, ToggleTargetsFollowTheCurrentSource) {
  configure({tapRule("r", MK::rightCommand)});
  engine->start();
  // Pairs of current source and expected target. An unknown current source, z, goes to the first
  // source, x.
  const std::pair<const char*, const char*> cases[] = {{x, y}, {y, x}, {"z", x}};
  for (const auto& [current, target] : cases) {
    service->current = current;
    tap(MK::rightCommand);
    runScheduled();
    const auto s = eventsOf<EngineEvent::Switched>().back();
    EXPECT_EQ(s.from, std::optional<std::string>(current));
    EXPECT_EQ(s.to, target);
    EXPECT_TRUE(s.verified);
    EXPECT_EQ(s.latencyMs, 12.5);
  }
}

TEST_F(Coordinator, AnUnverifiedSwitchStandsInForTheCurrentSource) {
  configure({tapRule("r", MK::rightCommand)});
  engine->start();
  // The service reports no verification, so the engine keeps y and the time as a pending switch.
  service->verifies = false;
  tap(MK::rightCommand);
  runScheduled();
  ASSERT_EQ(engine->pendingSwitch(), (PendingSwitch{y, now}));
  now += 0.3;
  // The next tap 0.3 later treats the pending y as current and asks for x.
  tap(MK::rightCommand);
  runScheduled();
  EXPECT_EQ(service->requests, (std::vector<std::string>{y, x}));
}

TEST_F(Coordinator, FailedSelectClearsThePendingSwitch) {
  configure({tapRule("r", MK::rightCommand)});
  engine->start();
  service->verifies = false;
  tap(MK::rightCommand);
  runScheduled();
  // The select fails: the target x is reported with notFound, and the pending switch is cleared.
  service->result = SelectResult::notFound();
  tap(MK::rightCommand);
  runScheduled();
  EXPECT_EQ(eventsOf<EngineEvent::SwitchFailed>().at(0), (EngineEvent::SwitchFailed{"r", x, SelectResult::notFound()}));
  EXPECT_FALSE(engine->pendingSwitch());
}

TEST_F(Coordinator, MissingSourcesSkipTheRuleInActionOrder) {
  configure({tapRule("r", MK::rightCommand)});
  engine->start();
  // With y missing the rule is skipped and names y. With both missing it names x and y in action
  // order. No switch is requested either time.
  service->available = {x};
  engine->refreshSources();
  tap(MK::rightCommand);
  runScheduled();
  service->available = {};
  engine->refreshSources();
  tap(MK::rightCommand);
  runScheduled();
  const auto skipped = eventsOf<EngineEvent::RuleSkipped>();
  ASSERT_EQ(skipped.size(), 2u);
  EXPECT_EQ(skipped[0].reason, SkipReason{SkipReason::BrokenSource{{y}}});
  EXPECT_EQ(skipped[1].reason, (SkipReason{SkipReason::BrokenSource{{x, y}}}));
  EXPECT_TRUE(service->requests.empty());
}

TEST_F(Coordinator, TheInputMethodActsFirstAndFallsThroughWhenItCannot) {
  configure({tapRule("r", MK::rightCommand)});
  engine->start();
  const std::string ime(PommelIMEBridge::inputSourceID);
  service->current = ime;
  struct Controller {
    bool ready = true;
    bool toggleLanguage() { return ready; }
    bool selectIMEIfPreferred() { return ready; }
  };
  auto controller = std::make_shared<Controller>();
  // The subscription tokens are held so that the callbacks stay added; each weakCallback answers
  // false once its controller is gone.
  const auto toggle = engine->addIMELanguageToggle(weakCallback(controller, &Controller::toggleLanguage));
  const auto select = engine->addIMESelect(weakCallback(controller, &Controller::selectIMEIfPreferred));

  // The input method is current and its language toggle acts, so a Switched from it to itself is
  // reported with latency 0.
  tap(MK::rightCommand);
  runScheduled();
  EXPECT_EQ(eventsOf<EngineEvent::Switched>().back(), (EngineEvent::Switched{"r", ime, ime, true, 0}));

  // From x the select callback acts, so the switch is to the input method and the service gets no
  // request.
  service->current = x;
  tap(MK::rightCommand);
  runScheduled();
  EXPECT_EQ(eventsOf<EngineEvent::Switched>().back(), (EngineEvent::Switched{"r", std::string(x), ime, true, 0}));
  EXPECT_TRUE(service->requests.empty());

  // The controller is gone: both callbacks answer false, the rule toggles.
  controller.reset();
  service->current = ime;
  tap(MK::rightCommand);
  runScheduled();
  EXPECT_EQ(eventsOf<EngineEvent::Switched>().back().to, x);
}

TEST_F(Coordinator, TheInputMethodBeingCurrentNeverLeadsToSelectingIt) {
  // Its language toggle fails: the rule toggles between its own sources, and
  // the select-if-preferred callback is not asked at all.
  configure({tapRule("r", MK::rightCommand)});
  engine->start();
  const std::string ime(PommelIMEBridge::inputSourceID);
  // The input method is current but its toggle declines, so the rule toggles to x through the
  // service, with the service's 12.5.
  service->current = ime;
  int selectCalls = 0;
  const auto toggle = engine->addIMELanguageToggle([] { return false; });
  const auto select = engine->addIMESelect([&] {
    ++selectCalls;
    return true;
  });
  tap(MK::rightCommand);
  runScheduled();
  EXPECT_EQ(eventsOf<EngineEvent::Switched>().at(0), (EngineEvent::Switched{"r", ime, x, true, 12.5}));
  EXPECT_EQ(service->requests, std::vector<std::string>{x});
  EXPECT_EQ(selectCalls, 0);
}

// Two may act in place of a switch: the first added is asked first, one
// that acts ends the asking, and each lasts as long as its token.
TEST_F(Coordinator, EveryInputMethodActionIsAskedInTurnWhileItsTokenLives) {
  configure({tapRule("r", MK::rightCommand)});
  engine->start();
  const std::string ime(PommelIMEBridge::inputSourceID);
  struct Case {
    const char* name;
    std::string current;
    platform::Subscription (EngineCoordinator::*add)(std::function<bool()>);
  };
  // Each case adds two actions through a member pointer to the add method under test.
  const Case cases[] = {
      {"language toggle", ime, &EngineCoordinator::addIMELanguageToggle},
      {"select", std::string(x), &EngineCoordinator::addIMESelect},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service->current = c.current;
    std::vector<std::string> asked;
    const auto asking = [&asked](std::string name, bool acts) {
      return [&asked, name = std::move(name), acts] {
        asked.push_back(name);
        return acts;
      };
    };
    // first is not const so that it can be cancelled later; second lives to the end of the pass.
    auto first = ((*engine).*c.add)(asking("first", true));
    const auto second = ((*engine).*c.add)(asking("second", false));
    tap(MK::rightCommand);
    runScheduled();
    // Only the first is asked, because it acted; the switch is reported to the input method.
    EXPECT_EQ(asked, std::vector<std::string>{"first"}) << "the second did not replace the first";
    EXPECT_EQ(eventsOf<EngineEvent::Switched>().back().to, ime) << "the input method's";

    asked.clear();
    // Once the first token is cancelled only the second is asked. It declines, so the rule makes a
    // service request.
    first.cancel();
    const std::size_t requests = service->requests.size();
    tap(MK::rightCommand);
    runScheduled();
    EXPECT_EQ(asked, std::vector<std::string>{"second"});
    EXPECT_EQ(service->requests.size(), requests + 1) << "nothing acted: the rule switched";
  }
}

TEST_F(Coordinator, GuestPrimaryRuleIsTheEnabledRuleWithTheIdElseTheFirstEnabledOne) {
  Rule off = shortcutRule("off", {41, {MK::leftCommand}});
  off.enabled = false;
  configure({off, shortcutRule("a", {49, {MK::leftControl}}), shortcutRule("b", {40, {MK::leftCommand}})});
  engine->start();
  engine->setFrontmostRemoteKind(RemoteApps::Kind::guestOS);
  struct Case {
    std::optional<std::string> id;
    std::uint16_t swallowed;  // only the guest primary rule's shortcut
  };
  // The primary id, and the one key code expected to be swallowed. No id, a missing id, or a
  // disabled rule's id falls back to the first enabled rule, "a" with code 49.
  const Case cases[] = {{std::nullopt, 49}, {"b", 40}, {"missing", 49}, {"off", 49}};
  for (const auto& c : cases) {
    engine->setGuestPrimaryRuleId(c.id);
    for (const std::uint16_t code : {std::uint16_t{49}, std::uint16_t{40}, std::uint16_t{41}}) {
      const ModifierSet held = code == 49 ? ModifierSet{MK::leftControl} : ModifierSet{MK::leftCommand};
      EXPECT_EQ(key(ShortcutInput::Kind::keyDown, code, held), code == c.swallowed) << c.id.value_or("none") << code;
      // The key-up ends each claim before the next key is tried.
      key(ShortcutInput::Kind::keyUp, code, held);
    }
  }
}

TEST_F(Coordinator, RemoteAppsWithholdRulesOrGetTheGuestKey) {
  configure({tapRule("first", MK::rightCommand), tapRule("second", MK::leftOption)});
  engine->start();
  // With a remote screen frontmost the tap rule is skipped.
  engine->setFrontmostRemoteKind(RemoteApps::Kind::remoteScreen);
  tap(MK::rightCommand);
  runScheduled();
  EXPECT_EQ(eventsOf<EngineEvent::RuleSkipped>().back(),
            (EngineEvent::RuleSkipped{"first", {SkipReason::RemoteApp{}}}));

  engine->setFrontmostRemoteKind(RemoteApps::Kind::guestOS);
  // With a guest OS frontmost, the primary rule ("first", the first enabled rule) sends a guest
  // key of code 49 with left Control. The other rule is skipped.
  tap(MK::rightCommand);
  tap(MK::leftOption);
  runScheduled();
  EXPECT_EQ(eventsOf<EngineEvent::GuestKeySent>().back(),
            (EngineEvent::GuestKeySent{"first", ShortcutKey{49, {MK::leftControl}}}));
  EXPECT_EQ(eventsOf<EngineEvent::RuleSkipped>().back(),
            (EngineEvent::RuleSkipped{"second", {SkipReason::RemoteApp{}}}));

  engine->setGuestPrimaryRuleId("second");
  // Once "second" is primary and sending fails, it is skipped as guest key unavailable.
  guest->succeeds = false;
  tap(MK::leftOption);
  runScheduled();
  EXPECT_EQ(eventsOf<EngineEvent::RuleSkipped>().back(),
            (EngineEvent::RuleSkipped{"second", {SkipReason::GuestKeyUnavailable{}}}));

  // With local skipping turned off, the first rule switches even with the guest OS frontmost.
  engine->setSkipsLocalSwitchInRemoteApps(false);
  tap(MK::rightCommand);
  runScheduled();
  EXPECT_EQ(eventsOf<EngineEvent::Switched>().size(), 1u);
}

TEST_F(Coordinator, ARuleDrainedAfterStopDeliversNothing) {
  configure({tapRule("r", MK::rightCommand)});
  engine->start();
  tap(MK::rightCommand);
  // The tap is queued, then the engine stops before the drain; the drained work emits nothing.
  engine->stop();
  events.clear();
  runScheduled();
  EXPECT_TRUE(events.empty());
}

// MARK: Routing

TEST_F(Coordinator, SecureInputAtPressOrReleaseSuppressesTheTap) {
  configure({tapRule("r", MK::rightCommand)});
  engine->start();
  auto recorder = std::make_shared<DiagnosticsRecorder>();
  engine->setDiagnostics(recorder);
  // Secure input on at the press, at the release, at both, or at neither. Only the last case
  // switches.
  const std::pair<bool, bool> cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
  for (const auto& [atDown, atUp] : cases) {
    events.clear();
    recorder->startRecording();
    secure->on = atDown;
    down(MK::rightCommand, {MK::rightCommand});
    now += 0.1;
    secure->on = atUp;
    up(MK::rightCommand);
    runScheduled();
    const bool suppressed = atDown || atUp;
    EXPECT_EQ(eventsOf<EngineEvent::SwitchSuppressed>().size(), suppressed ? 1u : 0u) << atDown << atUp;
    EXPECT_EQ(eventsOf<EngineEvent::Switched>().size(), suppressed ? 0u : 1u) << atDown << atUp;
    // Entry 0 is the press and entry 1 is the release; the release entry's verdict is checked.
    const auto* release = recorder->entries().at(1).kind.asKey();
    ASSERT_NE(release, nullptr);
    EXPECT_EQ(release->verdict, suppressed ? KeyVerdict::suppressed : KeyVerdict::switchRequested) << atDown << atUp;
  }
  // Nothing was switched while secure input was on.
  EXPECT_EQ(service->requests.size(), 1u);
}

TEST_F(Coordinator, SyntheticEventsChangeNothingAndRecordNothing) {
  configure({tapRule("r", MK::rightCommand), shortcutRule("k", {40, {MK::leftCommand}})});
  engine->start();
  auto recorder = std::make_shared<DiagnosticsRecorder>();
  recorder->startRecording();
  engine->setDiagnostics(recorder);
  events.clear();
  // Events marked synthetic: a press and release of a modifier, then a shortcut key-down. None is
  // swallowed, recorded or acted on.
  raw(RawEventType::flagsChanged, flagsFor({MK::rightCommand}), 54, true);
  raw(RawEventType::flagsChanged, 0, 54, true);
  EXPECT_FALSE(key(ShortcutInput::Kind::keyDown, 40, {MK::leftCommand}, false, true));
  runScheduled();
  EXPECT_TRUE(recorder->entries().empty());
  EXPECT_TRUE(events.empty());
}

TEST_F(Coordinator, SwallowedShortcutKeySpoilsAPendingTapAndIsRecordedOnce) {
  configure({tapRule("r", MK::rightCommand), shortcutRule("k", {40, {MK::rightCommand}})});
  engine->start();
  auto recorder = std::make_shared<DiagnosticsRecorder>();
  recorder->startRecording();
  engine->setDiagnostics(recorder);
  // The modifier of the tap rule is also the shortcut's modifier. The shortcut fires and spoils
  // the tap, so the release switches nothing.
  down(MK::rightCommand, {MK::rightCommand});
  EXPECT_TRUE(key(ShortcutInput::Kind::keyDown, 40, {MK::rightCommand}));
  EXPECT_TRUE(key(ShortcutInput::Kind::keyUp, 40, {MK::rightCommand}));
  up(MK::rightCommand);
  runScheduled();
  const auto switched = eventsOf<EngineEvent::Switched>();
  ASSERT_EQ(switched.size(), 1u);
  EXPECT_EQ(switched[0].ruleId, "k");
  std::vector<KeyVerdict> verdicts;
  for (const auto& e : recorder->entries()) {
    if (const auto* k = e.kind.asKey()) verdicts.push_back(k->verdict);
  }
  // Press passed; shortcut down fired; shortcut up consumed; release passed.
  EXPECT_EQ(verdicts, (std::vector{KeyVerdict::passed, KeyVerdict::shortcutFired, KeyVerdict::shortcutConsumed,
                                   KeyVerdict::passed}));
}

TEST_F(Coordinator, SwitchOnPressFiresAtThePressAloneAndNotWithAnotherModifierHeld) {
  configure({tapRule("press", MK::rightOption, true)});
  engine->start();
  auto recorder = std::make_shared<DiagnosticsRecorder>();
  recorder->startRecording();
  engine->setDiagnostics(recorder);
  // The press alone queues the switch, and the release adds nothing.
  down(MK::rightOption, {MK::rightOption});
  EXPECT_EQ(engine->queuedRuleCount(), 1u);
  up(MK::rightOption);
  EXPECT_EQ(engine->queuedRuleCount(), 1u);
  // Pressing the key with Shift already held queues nothing more.
  down(MK::leftShift, {MK::leftShift});
  down(MK::rightOption, {MK::leftShift, MK::rightOption});
  up(MK::rightOption, {MK::leftShift});
  up(MK::leftShift);
  EXPECT_EQ(engine->queuedRuleCount(), 1u);
  runScheduled();
  EXPECT_EQ(eventsOf<EngineEvent::Switched>().size(), 1u);
  std::vector<KeyVerdict> verdicts;
  for (const auto& e : recorder->entries()) {
    if (const auto* k = e.kind.asKey()) verdicts.push_back(k->verdict);
  }
  EXPECT_EQ(verdicts.front(), KeyVerdict::switchRequested);
  EXPECT_EQ(verdicts.at(1), KeyVerdict::passed);
}

TEST_F(Coordinator, RemoteDesktopPassesShortcutsAndVirtualMachineOnlyTheGuestPrimaryOne) {
  configure({shortcutRule("primary", {49, {MK::leftControl}}), shortcutRule("other", {40, {MK::leftCommand}})});
  engine->start();
  // With a remote screen frontmost no shortcut is swallowed.
  engine->setFrontmostRemoteKind(RemoteApps::Kind::remoteScreen);
  EXPECT_FALSE(key(ShortcutInput::Kind::keyDown, 49, {MK::leftControl}));
  engine->setFrontmostRemoteKind(RemoteApps::Kind::guestOS);
  // With a guest OS frontmost only the primary rule's shortcut is swallowed.
  EXPECT_TRUE(key(ShortcutInput::Kind::keyDown, 49, {MK::leftControl}));
  EXPECT_FALSE(key(ShortcutInput::Kind::keyDown, 40, {MK::leftCommand}));
  // With the guest key off, the primary's shortcut passes too. The queue drains only after that,
  // so no guest key goes out and one skip is reported.
  engine->setGuestKeyEnabled(false);
  EXPECT_FALSE(key(ShortcutInput::Kind::keyDown, 49, {MK::leftControl}));
  runScheduled();
  EXPECT_EQ(eventsOf<EngineEvent::GuestKeySent>().size(), 0u);
  EXPECT_EQ(eventsOf<EngineEvent::RuleSkipped>().size(), 1u);  // guest key now off
}

TEST_F(Coordinator, TwoQuickTapsAreBothPerformedInOrder) {
  configure({tapRule("r", MK::rightCommand)});
  engine->start();
  tap(MK::rightCommand);
  now += 0.05;
  tap(MK::rightCommand);
  // The second tap joins the drain already scheduled for the first.
  EXPECT_EQ(scheduled.size(), 1u);  // one drain for both
  runScheduled();
  // The second tap sees the first one's result, so the requests are y then x.
  EXPECT_EQ(service->requests, (std::vector<std::string>{y, x}));
}

TEST_F(Coordinator, CallbacksAfterTheEngineIsGoneDoNothing) {
  configure({shortcutRule("k", {40, {MK::leftCommand}})});
  engine->start();
  // The callbacks are copied before the engine is released, so they can be called after it is
  // gone.
  auto input = shortcuts->onInput;
  auto onRaw = source->onEvent;
  engine.reset();
  // The taps outlive the engine; their callbacks held it weakly and now let
  // everything through.
  ASSERT_TRUE(input);
  // The shortcut callback now swallows nothing, and the raw and disabled callbacks do nothing.
  EXPECT_FALSE(input(ShortcutInput{ShortcutInput::Kind::keyDown, 40, flagsFor({MK::leftCommand}), false, false}));
  onRaw(RawEvent{RawEventType::keyDown, 0, 0, now, false});
  source->onDisabled(false);
}

}  // namespace
}  // namespace pommelbox
