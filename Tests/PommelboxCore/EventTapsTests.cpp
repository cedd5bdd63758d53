// The listen-only and active taps over the simulated event system.

#include <gtest/gtest.h>

#include "Platform/Accessibility/Accessibility.h"
#include "Platform/Events/EventSystem.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Log.h"
#include "PommelboxCore/ActiveTap.h"
#include "PommelboxCore/ListenTap.h"
#include "PommelboxCore/Permissions.h"
#include "PommelboxCore/SyntheticEvents.h"

namespace pommelbox {
namespace {

using platform::Event;
using platform::EventField;
using platform::EventType;

// Fixture whose manual clock starts at 200 seconds; `run` processes one millisecond of loop time,
// so events queued through the control reach the taps only when it is called.
class Taps : public ::testing::Test {
 protected:
  void run() { loop.runUntil(clock.now() + 0.001); }

  platform::ManualClock clock{200.0};
  platform::RunLoop loop{clock};
  std::shared_ptr<platform::EventSystem> system = std::make_shared<platform::EventSystem>(loop);
  std::shared_ptr<platform::Accessibility> accessibility = std::make_shared<platform::Accessibility>();
};

TEST_F(Taps, ListenTapDeliversRawEventsStampedWithTheUptime) {
  std::vector<RawEvent> got;
  ListenTap tap(system, [&](const RawEvent& e) { got.push_back(e); });
  tap.start();
  // A second start on a running tap installs nothing new, as the tap count below checks.
  tap.start();
  EXPECT_EQ(system->control().taps().size(), 1u);

  system->control().flagsChanged(54, 0x100010);
  system->control().keyDown(12, 0x100010, u"q");
  system->control().keyUp(12, 0x100010);
  system->control().mouseDown(0);
  system->control().mouseDown(1);
  system->control().mouseDown(4);
  // Two hand-made events posted at HID level, one with the exact synthetic marker and one whose
  // marker differs in the lowest bit, so only an exact match is flagged synthetic.
  Event mine = Event::keyboard(1, true);
  mine.setIntegerField(EventField::eventSourceUserData, SyntheticEvents::marker());
  system->post(platform::TapLocation::hid, mine);
  Event theirs = Event::keyboard(1, true);
  theirs.setIntegerField(EventField::eventSourceUserData, SyntheticEvents::marker() ^ 1);
  system->post(platform::TapLocation::hid, theirs);
  // The clock moves 0.25 s before the loop runs, which is why each stamp reads 200.25.
  clock.advance(0.25);
  run();

  // Eight events arrive: the flags change, the key down and up, three mouse downs for buttons 0, 1
  // and 4, and the two posted events.
  ASSERT_EQ(got.size(), 8u);
  EXPECT_EQ(got[0].type, RawEventType::flagsChanged);
  EXPECT_EQ(got[0].keyCode, 54);
  EXPECT_EQ(got[0].flags, 0x100010u);
  EXPECT_EQ(got[0].timestamp, 200.25);  // when the tap got it, not when it happened
  EXPECT_EQ(got[1].type, RawEventType::keyDown);
  EXPECT_EQ(got[1].keyCode, 0);
  EXPECT_EQ(got[2].type, RawEventType::keyUp);
  for (int i = 3; i < 6; ++i) EXPECT_EQ(got[static_cast<std::size_t>(i)].type, RawEventType::mouseDown);
  EXPECT_TRUE(got[6].synthetic);
  EXPECT_FALSE(got[7].synthetic);
  EXPECT_FALSE(got[1].synthetic);
}

TEST_F(Taps, ListenTapFailuresLeaveNothingInstalled) {
  ListenTap tap(system);
  tap.stop();  // harmless
  // Each start fails a different way, first without listen-event access and then with the run-loop
  // source refused; neither leaves the tap running or installed.
  system->control().setListenEventAccess(false);
  EXPECT_THROW(tap.start(), ListenTap::Failure);
  system->control().setListenEventAccess(true);
  system->control().setRunLoopSourceRefused(true);
  EXPECT_THROW(tap.start(), ListenTap::Failure);
  EXPECT_FALSE(tap.isRunning());
  EXPECT_TRUE(system->control().taps().empty());
  system->control().setRunLoopSourceRefused(false);
  {
    ListenTap scoped(system);
    scoped.start();
    EXPECT_EQ(system->control().taps().size(), 1u);
  }
  EXPECT_TRUE(system->control().taps().empty());
}

TEST_F(Taps, DisabledTapEnablesItselfAndReportsWhetherItCould) {
  ListenTap tap(system);
  std::vector<bool> reports;
  tap.onDisabled = [&](bool on) { reports.push_back(on); };
  tap.start();
  auto port = system->control().taps().at(0);
  // A default disable is followed by a re-enable that succeeds and reports true; a disable from
  // user input with the last argument false reports false, and the reports keep that order.
  system->control().disableTap(*port);
  run();
  system->control().disableTap(*port, EventType::tapDisabledByUserInput, false);
  run();
  EXPECT_EQ(reports, (std::vector{true, false}));
}

TEST_F(Taps, ActiveTapSwallowsWhatItsCallbackClaimsAndStripsTheRest) {
  ActiveTap tap(system, accessibility);
  std::vector<ShortcutInput> inputs;
  tap.onInput = [&](const ShortcutInput& input) {
    inputs.push_back(input);
    // Claiming only the key-down of 40 swallows it, so of the three inputs just the repeated
    // key-down of 41 and the key-up of 40 are delivered.
    return input.keyCode == 40 && input.kind == ShortcutInput::Kind::keyDown;
  };
  tap.setStrippedModifiers({ModifierKey::rightCommand});
  tap.start();

  system->control().keyDown(40, 0x100010);
  system->control().keyDown(41, 0x100010, u"", true);
  system->control().keyUp(40, 0x100018);
  run();
  ASSERT_EQ(inputs.size(), 3u);
  EXPECT_EQ(inputs[0], (ShortcutInput{ShortcutInput::Kind::keyDown, 40, 0x100010, false, false}));
  EXPECT_TRUE(inputs[1].isRepeat);
  EXPECT_EQ(inputs[2].kind, ShortcutInput::Kind::keyUp);
  const auto& delivered = system->control().delivered();
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_EQ(delivered[0].flags(), 0u);          // right Command alone: gone
  EXPECT_EQ(delivered[1].flags(), 0x100008u);   // both Commands: the left one stays
}

TEST_F(Taps, ActiveTapLogsARepeatedFailureOnce) {
  std::vector<std::string> lines;
  // setLogSink returns the previous sink, which is restored before the check; only lines in the
  // ActiveTap category are kept.
  auto previous = platform::setLogSink([&](const platform::LogRecord& r) {
    if (r.category == "ActiveTap") lines.push_back(r.message);
  });
  ActiveTap tap(system, accessibility);
  accessibility->control().revoke();
  // Three starts failing for the same reason must log one line between them, as the expected list
  // shows.
  for (int i = 0; i < 3; ++i) {
    try {
      tap.start();
      ADD_FAILURE();
    } catch (const ActiveTap::Failure& f) {
      EXPECT_EQ(f.value, ActiveTap::Failure::Case::accessibilityMissing);
    }
  }
  // A different failure reason logs again, and a success after failures logs once and clears
  // lastFailureReason, so the next accessibility failure is logged afresh.
  accessibility->control().grant();
  system->control().setListenEventAccess(false);
  EXPECT_THROW(tap.start(), ActiveTap::Failure);
  system->control().setListenEventAccess(true);
  tap.start();
  EXPECT_FALSE(tap.lastFailureReason());
  tap.stop();
  accessibility->control().revoke();
  EXPECT_THROW(tap.start(), ActiveTap::Failure);
  platform::setLogSink(previous);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "ActiveTap start failed: accessibility not trusted (AXIsProcessTrusted=false)",
                       "ActiveTap start failed: CGEvent.tapCreate returned nil (inputMonitoring=false)",
                       "ActiveTap started after a failure",
                       "ActiveTap start failed: accessibility not trusted (AXIsProcessTrusted=false)",
                   }));
}

TEST_F(Taps, PermissionsAskTheSystemAndPromptOnlyOnRequest) {
  // Checking a permission shows no prompt; only requestAccessibility prompts, and with
  // grants-on-prompt set it returns true.
  accessibility->control().revoke();
  system->control().setListenEventAccess(false);
  EXPECT_FALSE(Permissions::accessibilityGranted(*accessibility));
  EXPECT_FALSE(Permissions::inputMonitoringGranted(*system));
  EXPECT_EQ(accessibility->control().promptsShown(), 0);
  accessibility->control().setGrantsOnPrompt(true);
  EXPECT_TRUE(Permissions::requestAccessibility(*accessibility));
  EXPECT_EQ(accessibility->control().promptsShown(), 1);
  EXPECT_TRUE(Permissions::requestInputMonitoring(*system));
  EXPECT_TRUE(Permissions::inputMonitoringGranted(*system));
}

// The marker must be positive and identical on every call, since the listen tap flags an event as
// synthetic only on an exact match.
TEST(SyntheticEventsMarker, IsPositiveAndStable) {
  const auto marker = SyntheticEvents::marker();
  EXPECT_GT(marker, 0);
  EXPECT_EQ(SyntheticEvents::marker(), marker);
}

}  // namespace
}  // namespace pommelbox
