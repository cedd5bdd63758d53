/*
 * Checks ListenTap, which installs one tap on the event session and passes each event it sees to
 * its callback as a RawEvent. Starting twice installs only one tap. A failed start, or destroying
 * the tap, leaves no tap installed. A tap disabled by the system re-enables itself and reports
 * through onDisabled whether that worked.
 */
#include <gtest/gtest.h>

#include "EventSessionFixture.h"
#include "PommelboxCore/Taps/ListenTap.h"
#include "PommelboxCore/Taps/SyntheticEvents.h"

namespace pommelbox {
namespace {

using platform::Event;
using platform::EventField;
using platform::EventType;

using ListenTapTest = testing::EventSession;

TEST_F(ListenTapTest, ListenTapDeliversRawEventsStampedWithTheUptime) {
  std::vector<RawEvent> got;
  ListenTap tap(system, [&](const RawEvent& e) { got.push_back(e); });
  tap.start();
  tap.start();
  EXPECT_EQ(controlOf(*system).taps().size(), 1u);

  controlOf(*system).flagsChanged(54, 0x100010);
  controlOf(*system).keyDown(12, 0x100010, u"q");
  controlOf(*system).keyUp(12, 0x100010);
  controlOf(*system).mouseDown(0);
  controlOf(*system).mouseDown(1);
  controlOf(*system).mouseDown(4);
  Event mine = Event::keyboard(1, true);
  // Only an event whose user-data field equals SyntheticEvents::marker() exactly is flagged
  // synthetic; the next event, with one bit flipped, is not.
  mine.setIntegerField(EventField::eventSourceUserData, SyntheticEvents::marker());
  system->post(platform::TapLocation::hid, mine);
  Event theirs = Event::keyboard(1, true);
  theirs.setIntegerField(EventField::eventSourceUserData, SyntheticEvents::marker() ^ 1);
  system->post(platform::TapLocation::hid, theirs);
  // Events are queued at 200.0 and delivered after the clock reaches 200.25, so each timestamp
  // shows when the tap saw the event.
  clock.advance(0.25);
  run();

  ASSERT_EQ(got.size(), 8u);
  EXPECT_EQ(got[0].type, RawEventType::flagsChanged);
  EXPECT_EQ(got[0].keyCode, 54);
  EXPECT_EQ(got[0].flags, 0x100010u);
  EXPECT_EQ(got[0].timestamp, 200.25);  // when the tap got it, not when it happened
  EXPECT_EQ(got[1].type, RawEventType::keyDown);
  EXPECT_EQ(got[1].keyCode, 0);
  EXPECT_EQ(got[2].type, RawEventType::keyUp);
  // Mouse buttons 0, 1 and 4 all arrive as mouseDown.
  for (int i = 3; i < 6; ++i) EXPECT_EQ(got[static_cast<std::size_t>(i)].type, RawEventType::mouseDown);
  EXPECT_TRUE(got[6].synthetic);
  EXPECT_FALSE(got[7].synthetic);
  EXPECT_FALSE(got[1].synthetic);
}

TEST_F(ListenTapTest, ListenTapFailuresLeaveNothingInstalled) {
  ListenTap tap(system);
  // Calling stop before any start neither throws nor changes anything.
  tap.stop();  // harmless
  controlOf(*system).setListenEventAccess(false);
  EXPECT_THROW(tap.start(), ListenTap::Failure);
  controlOf(*system).setListenEventAccess(true);
  controlOf(*system).setRunLoopSourceRefused(true);
  EXPECT_THROW(tap.start(), ListenTap::Failure);
  // Neither failure leaves the tap running or a tap installed on the session.
  EXPECT_FALSE(tap.isRunning());
  EXPECT_TRUE(controlOf(*system).taps().empty());
  controlOf(*system).setRunLoopSourceRefused(false);
  {
    ListenTap scoped(system);
    scoped.start();
    EXPECT_EQ(controlOf(*system).taps().size(), 1u);
  }
  // Leaving the scope destroys the tap, which removes it from the session.
  EXPECT_TRUE(controlOf(*system).taps().empty());
}

TEST_F(ListenTapTest, DisabledTapEnablesItselfAndReportsWhetherItCould) {
  ListenTap tap(system);
  std::vector<bool> reports;
  tap.onDisabled = [&](bool on) { reports.push_back(on); };
  tap.start();
  auto port = controlOf(*system).taps().at(0);
  controlOf(*system).disableTap(*port);
  run();
  // The first disable reported true; this user-input disable, given false, reports false.
  controlOf(*system).disableTap(*port, EventType::tapDisabledByUserInput, false);
  run();
  EXPECT_EQ(reports, (std::vector{true, false}));
}

}  // namespace
}  // namespace pommelbox
