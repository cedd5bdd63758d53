// Keep-awake sessions on a manual wall clock: the time left, expiry at the
// first tick past the end, replacing a session, a clock set back, refused
// assertions, and the options held again without restarting the countdown.

#include <gtest/gtest.h>

#include "PommelboxUI/Pro/ProControllerFixture.h"

namespace pommelbox {
namespace {

using pro_testing::Calls;

class KeepAwakeTest : public pro_testing::ProControllerTest {
 protected:
  KeepAwakeTest() { make(); }
  // Gives the remaining time as menu text, or nullopt when there is no session or the session has
  // no end.
  std::optional<std::string> left() { return pro->keepAwakeRemainingText(); }
};

TEST_F(KeepAwakeTest, HalfAnHourCountsDownAndEndsAtTheFirstTickAtOrAfterItsEnd) {
  pro->setKeepAwake(KeepAwakeMode::thirtyMinutes);
  // The session records its mode and its start on the wall clock. The fixture's wall starts at
  // tenOClock.
  EXPECT_EQ(pro->keepAwakeSession(), (KeepAwakeSession{KeepAwakeMode::thirtyMinutes, tenOClock}));
  // With neither sleep option allowed, both the display and the lid are held (display=1 lid=1).
  EXPECT_EQ(timeline.calls(), Calls{"keepAwake hold display=1 lid=1"});
  // Under an hour, the time left is written as m:ss.
  EXPECT_EQ(left(), "30:00");
  runFor(1);
  EXPECT_EQ(left(), "29:59");

  // 1 + 1798.5 seconds after the start gives 10:29:59.5. The remaining 0.5 s rounds up to "0:01".
  runFor(1800 - 1 - 0.5);  // 10:29:59.5
  EXPECT_EQ(left(), "0:01");
  EXPECT_TRUE(pro->keepAwakeSession()) << "not yet";
  // This tick lands exactly on the end, and a tick at or after the end releases the session.
  runFor(0.5);  // the tick at 10:30:00 ends it
  EXPECT_EQ(pro->keepAwakeSession(), std::nullopt);
  EXPECT_EQ(left(), std::nullopt);
  EXPECT_EQ(timeline.calls().back(), "keepAwake release");
  EXPECT_EQ(pro->keepAwakeNotice(), std::nullopt);
}

TEST_F(KeepAwakeTest, TheTimeLeftIsWrittenAsTheMenuShowsIt) {
  pro->setKeepAwake(KeepAwakeMode::oneHour);
  // From an hour upward, the time left is written as h:mm:ss.
  EXPECT_EQ(left(), "1:00:00");
  setWall(wallNow() + 1);
  EXPECT_EQ(left(), "59:59");
  // 0.2 s before the end.
  setWall(tenOClock + 3600 - 0.2);
  EXPECT_EQ(left(), "0:01") << "rounded up";
  pro->setKeepAwake(KeepAwakeMode::forever);
  // A forever session has no end, so there is no remaining text.
  EXPECT_EQ(left(), std::nullopt);
  EXPECT_EQ(pro->keepAwakeMode(), KeepAwakeMode::forever);
  runFor(86400);
  EXPECT_EQ(pro->keepAwakeMode(), KeepAwakeMode::forever) << "never expires";
}

TEST_F(KeepAwakeTest, ANewModeReplacesTheSessionAndCountsFromNow) {
  pro->setKeepAwake(KeepAwakeMode::thirtyMinutes);
  runFor(600);
  pro->setKeepAwake(KeepAwakeMode::oneHour);
  // The new session starts at the current wall time, tenOClock + 600.
  EXPECT_EQ(pro->keepAwakeSession(), (KeepAwakeSession{KeepAwakeMode::oneHour, tenOClock + 600}));
  EXPECT_EQ(left(), "1:00:00");
  // The wall is now tenOClock + 2400. That is past the old end (+1800) but well before the new one
  // (+4200).
  runFor(1800);
  EXPECT_TRUE(pro->keepAwakeSession()) << "the first session's end is no end of this one";
  // The same mode again starts afresh.
  pro->setKeepAwake(KeepAwakeMode::oneHour);
  // Asking for the mode already running restarts its countdown from the current wall time.
  EXPECT_EQ(left(), "1:00:00");
  pro->setKeepAwake(KeepAwakeMode::off);
  EXPECT_EQ(pro->keepAwakeSession(), std::nullopt);
  // Off releases the assertions.
  EXPECT_EQ(timeline.calls().back(), "keepAwake release");
}

TEST_F(KeepAwakeTest, AClockSetBackShowsTheFullTimeAndEndsAtTheStartPlusTheDuration) {
  pro->setKeepAwake(KeepAwakeMode::thirtyMinutes);
  // The wall is set an hour before the session started.
  setWall(tenOClock - 3600);
  // Time left never exceeds the full duration, even when the clock sits before the start.
  EXPECT_EQ(left(), "30:00");
  // After 1800 s of ticks the wall reads tenOClock - 1800. That is still before the start, so the
  // session goes on.
  runFor(1800);
  EXPECT_EQ(left(), "30:00");
  EXPECT_TRUE(pro->keepAwakeSession()) << "half an hour of ticks before the start ends nothing";
  // Half a second before the real end. The next second of ticks crosses it, and the session ends.
  setWall(tenOClock + 1800 - 0.5);
  runFor(1);
  EXPECT_EQ(pro->keepAwakeSession(), std::nullopt);
}

TEST_F(KeepAwakeTest, ARefusedHoldEndsTheRunningSessionAndShowsTheNotice) {
  pro->setKeepAwake(KeepAwakeMode::forever);
  // From here, the next hold attempt fails.
  keepAwake->refuses = true;
  pro->setKeepAwake(KeepAwakeMode::oneHour);
  // A failed hold leaves no session at all, not even the forever one that was running.
  EXPECT_EQ(pro->keepAwakeSession(), std::nullopt);
  EXPECT_EQ(pro->keepAwakeNotice(), text(L10n::Key::keepAwakeFailed));
  EXPECT_EQ(timeline.calls().back(), "keepAwake release") << "whatever was held goes";
  pro->setKeepAwake(KeepAwakeMode::off);
  // Only a later successful hold clears the failure notice.
  EXPECT_EQ(pro->keepAwakeNotice(), text(L10n::Key::keepAwakeFailed)) << "off leaves the notice";
  keepAwake->refuses = false;
  pro->setKeepAwake(KeepAwakeMode::forever);
  EXPECT_EQ(pro->keepAwakeNotice(), std::nullopt) << "the next success clears it";
}

// Each option change takes the assertions again for what is allowed now; the
// countdown goes on.
TEST_F(KeepAwakeTest, OptionsHoldAgainUnderTheNewOptionsWithoutRestartingTheCountdown) {
  // Without a session, changing an option only changes the flag and holds nothing.
  pro->setKeepAwakeAllowsLidSleep(true);
  EXPECT_TRUE(timeline.calls().empty()) << "without a session only the flag changes";
  EXPECT_TRUE(pro->keepAwakeAllowsLidSleep());
  pro->setKeepAwakeAllowsLidSleep(false);

  // One minute into a half-hour session, the option changes below each hold again.
  pro->setKeepAwake(KeepAwakeMode::thirtyMinutes);
  runFor(60);
  timeline.clear();
  pro->setKeepAwakeAllowsDisplaySleep(true);
  pro->setKeepAwakeAllowsLidSleep(true);
  pro->setKeepAwakeAllowsLidSleep(true);
  pro->setKeepAwakeAllowsDisplaySleep(false);
  // Allowing display sleep gives display=0 lid=1. Allowing lid sleep then gives display=0 lid=0.
  // Repeating that same value still holds again. Disallowing display sleep gives display=1 lid=0.
  EXPECT_EQ(timeline.calls(), (Calls{"keepAwake hold display=0 lid=1", "keepAwake hold display=0 lid=0",
                                     "keepAwake hold display=0 lid=0", "keepAwake hold display=1 lid=0"}));
  // The countdown kept its start: 60 s gone leaves 29:00.
  EXPECT_EQ(left(), "29:00");

  keepAwake->refuses = true;
  pro->setKeepAwakeAllowsDisplaySleep(true);
  // A refused hold on an option change ends the session, as it does on a mode change.
  EXPECT_EQ(pro->keepAwakeSession(), std::nullopt) << "a refused hold ends the session";
  EXPECT_EQ(pro->keepAwakeNotice(), text(L10n::Key::keepAwakeFailed));
}

}  // namespace
}  // namespace pommelbox
