/*
 * Checks ShortcutCaptureMonitor, which installs a local event monitor through EventMonitors to
 * record one shortcut. Each key-down is swallowed and passed to the start callback as a
 * ShortcutKey, or as nullopt when the press cancels. Repeats and modifier-only changes never reach
 * the callback, and only modifier flags are kept. The fake Control sends events and reports which
 * monitors are installed. A press returns the event that reached the app, or nullopt when it was
 * swallowed.
 */
#include "PommelboxUI/Shared/ShortcutCaptureMonitor.h"

#include <gtest/gtest.h>

#include "Platform/Events/EventMonitorsControl.h"
#include "Platform/Events/KeyCodes.h"

namespace pommelbox {
namespace {

using MK = ModifierKey;

// Flag bits that are not modifiers. The cases below show they never become part of a captured key.
constexpr std::uint64_t capsLock = platform::keys::capsLockFlag;
constexpr std::uint64_t functionKey = platform::keys::functionFlag;

class ShortcutCaptureTest : public ::testing::Test {
 protected:
  void record() {
    monitor->start([this](std::optional<ShortcutKey> key) { captured.push_back(key); });
  }
  // Combines the held modifiers' flags with the extra bits; the result is the event that got
  // through, or nullopt when the monitor swallowed it.
  std::optional<platform::AppEvent> press(std::uint16_t code, ModifierSet held = {}, std::uint64_t extra = 0,
                                          bool repeat = false) {
    return app.sendKeyDown(code, flagsFor(held) | extra, repeat);
  }

  std::shared_ptr<platform::EventMonitors> monitors = std::make_shared<platform::EventMonitors>();
  // Refers to *monitors, so monitors must be declared first; monitor is built after both.
  platform::EventMonitors::Control& app = controlOf(*monitors);
  // Held in a unique_ptr so a test can destroy the monitor early and check that it uninstalls.
  std::unique_ptr<ShortcutCaptureMonitor> monitor = std::make_unique<ShortcutCaptureMonitor>(monitors);
  std::vector<std::optional<ShortcutKey>> captured;
};

TEST_F(ShortcutCaptureTest, EachPressIsCapturedAndSwallowed) {
  record();
  const struct {
    std::uint16_t code;
    ModifierSet held;
    std::uint64_t extra;
    std::optional<ShortcutKey> expected;
  } cases[] = {
      {53, {}, 0, std::nullopt},                                   // Escape alone cancels
      {53, {MK::leftShift}, 0, ShortcutKey{53, {MK::leftShift}}},  // Escape with a modifier is a key
      {53, {MK::rightCommand}, 0, ShortcutKey{53, {MK::rightCommand}}},
      {0, {}, 0, ShortcutKey{0, {}}},  // a bare letter
      {0, {MK::rightCommand}, capsLock, ShortcutKey{0, {MK::rightCommand}}},
      {53, {}, capsLock | functionKey, std::nullopt},                  // other flags never count
      {12, {MK::leftCommand}, 0, ShortcutKey{12, {MK::leftCommand}}},  // Command+Q is captured, not quitting
      {1, {MK::leftShift, MK::rightShift}, 0, ShortcutKey{1, {MK::leftShift, MK::rightShift}}},
  };
  for (const auto& c : cases) {
    captured.clear();
    EXPECT_EQ(press(c.code, c.held, c.extra), std::nullopt) << c.code;
    ASSERT_EQ(captured.size(), 1u) << c.code;
    EXPECT_EQ(captured[0], c.expected) << c.code;
  }
  // A device bit without its family flag is no key held.
  captured.clear();
  // Sets only the device bit for left Command.
  press(0, {}, deviceMask(MK::leftCommand));
  EXPECT_EQ(captured, (std::vector<std::optional<ShortcutKey>>{ShortcutKey{0, {}}}));
}

TEST_F(ShortcutCaptureTest, RepeatsAreSwallowedWithoutACallback) {
  record();
  press(0, {MK::leftControl});
  // Repeats are still swallowed, so they do not reach the app, but they add nothing to captured.
  EXPECT_EQ(press(0, {MK::leftControl}, 0, true), std::nullopt);
  EXPECT_EQ(press(0, {MK::leftControl}, 0, true), std::nullopt);
  EXPECT_EQ(captured.size(), 1u);
}

TEST_F(ShortcutCaptureTest, AModifierAloneCallsNothingAndPasses) {
  record();
  const platform::AppEvent flags{platform::EventType::flagsChanged, {}, flagsFor({MK::leftCommand}), 0};
  // A flags-changed event is passed through (true) and not reported.
  EXPECT_TRUE(app.sendToThisApplication(flags));
  EXPECT_TRUE(captured.empty());
}

TEST_F(ShortcutCaptureTest, StartReplacesAndStopRemoves) {
  monitor->stop();  // before any start: nothing
  int first = 0;
  // This first callback is replaced by record's before any press, so it is never called, and only
  // one monitor stays installed.
  monitor->start([&](std::optional<ShortcutKey>) { ++first; });
  record();
  EXPECT_EQ(app.installed().size(), 1u);
  press(0, {MK::leftCommand});
  EXPECT_EQ(first, 0);
  EXPECT_EQ(captured.size(), 1u);
  monitor->stop();
  // Stop is idempotent, just as it is a no-op before any start.
  monitor->stop();
  EXPECT_TRUE(app.installed().empty());
  EXPECT_TRUE(press(0, {MK::leftCommand}));  // reaches the app again
  EXPECT_EQ(captured.size(), 1u);

  // An owner that stops from its callback gets one capture.
  monitor->start([this](std::optional<ShortcutKey> key) {
    monitor->stop();
    captured.push_back(key);
  });
  press(1, {MK::leftCommand});
  // After the callback stops the monitor, the next press reaches the app and is not captured.
  EXPECT_TRUE(press(2, {MK::leftCommand}));
  EXPECT_EQ(captured.size(), 2u);

  record();
  monitor.reset();  // going away removes the monitor
  EXPECT_TRUE(app.installed().empty());
}

// When local monitors are refused, start installs nothing and presses pass untouched.
TEST_F(ShortcutCaptureTest, ARefusedMonitorNeverCallsBack) {
  app.setLocalMonitorsRefused(true);
  record();
  EXPECT_FALSE(monitor->isInstalled());
  EXPECT_TRUE(press(0, {MK::leftCommand}));
  EXPECT_TRUE(captured.empty());
}

TEST_F(ShortcutCaptureTest, KeysTypedInOtherApplicationsAreNeverSeen) {
  record();
  // Only events sent to this application reach a local monitor.
  app.sendToOtherApplication({platform::EventType::keyDown, {}, flagsFor({MK::leftCommand}), 0, 0, false});
  EXPECT_TRUE(captured.empty());
}

}  // namespace
}  // namespace pommelbox
