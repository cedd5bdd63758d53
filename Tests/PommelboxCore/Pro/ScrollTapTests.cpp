/*
 * Tests the scroll tap that sets the scroll direction separately for mouse and trackpad.
 * ScrollSplit tells the device apart by the scroll and momentum phases, and decides whether a
 * wanted direction needs inverting given the system's natural-scrolling setting. ScrollValues
 * negates the six deltas, and yields nothing when an integer delta cannot be negated. The tap
 * reads the system setting from a global defaults domain, caches it by uptime, and rewrites each
 * scroll event on its way to applications. Start, update, stop, permission, refused creation,
 * disablement and the do-nothing variant are also covered.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Platform/Foundation/Defaults.h"
#include "PommelboxCore/Pro/ScrollSplit.h"
#include "PommelboxCore/Pro/ScrollTap.h"
#include "PommelboxCore/Taps/EventSessionFixture.h"

namespace pommelbox {
namespace {

using platform::Event;
using platform::EventField;
using platform::EventType;
using D = ScrollDirection;

TEST(ScrollSplitTest, DeviceAndInversion) {
  // Any nonzero phase, even a negative one, means trackpad; only both phases zero means mouse.
  EXPECT_EQ(ScrollSplit::device(0, 0), ScrollDevice::mouse);
  EXPECT_EQ(ScrollSplit::device(1, 0), ScrollDevice::trackpad);
  EXPECT_EQ(ScrollSplit::device(0, 2), ScrollDevice::trackpad);
  EXPECT_EQ(ScrollSplit::device(-1, 0), ScrollDevice::trackpad);

  // System never inverts; natural inverts only when the system is not natural; traditional inverts
  // only when it is.
  for (bool natural : {true, false}) {
    EXPECT_FALSE(ScrollSplit::shouldInvert(D::system, natural));
    EXPECT_EQ(ScrollSplit::shouldInvert(D::natural, natural), !natural);
    EXPECT_EQ(ScrollSplit::shouldInvert(D::traditional, natural), natural);
  }
  EXPECT_EQ(fromRaw<ScrollDirection>("natural"), D::natural);
  // Raw direction names match case-sensitively.
  EXPECT_FALSE(fromRaw<ScrollDirection>("Natural"));
}

TEST(ScrollSplitTest, InvertedNegatesAllSixAndKeepsZeroPositive) {
  // All six values change sign, but each zero comes out as positive zero, including a -0.0 input.
  const auto flipped = ScrollValues{3, -2, 40, 0, -1.5, 0.0}.inverted();
  ASSERT_TRUE(flipped);
  EXPECT_EQ(*flipped, (ScrollValues{-3, 2, -40, 0, 1.5, 0.0}));
  EXPECT_FALSE(std::signbit(flipped->fixed2));
  EXPECT_FALSE(std::signbit(ScrollValues{0, 0, 0, 0, -0.0, 0.0}.inverted()->fixed1));

  const auto nan = std::numeric_limits<double>::quiet_NaN();
  // NaN passes through unchanged and is unequal to itself, so the whole value compares unequal to
  // itself.
  const auto withNaN = ScrollValues{1, 1, 1, 1, nan, 1}.inverted();
  ASSERT_TRUE(withNaN);
  EXPECT_TRUE(std::isnan(withNaN->fixed1));
  EXPECT_NE(*withNaN, *withNaN);

  constexpr auto lowest = std::numeric_limits<std::int64_t>::min();
  // The lowest int64 has no positive counterpart, so holding it in the first or fourth integer
  // delta yields no result. One above it inverts.
  EXPECT_FALSE((ScrollValues{lowest, 0, 0, 0, 0, 0}.inverted()));
  EXPECT_FALSE((ScrollValues{0, 0, 0, lowest, 0, 0}.inverted()));
  EXPECT_TRUE((ScrollValues{lowest + 1, 0, 0, 0, 0, 0}.inverted()));
}

class ScrollTapTest : public testing::EventSession {
 protected:
  // A scroll event with the given phases and six distinct deltas.
  static Event scroll(std::int64_t phase = 0, std::int64_t momentum = 0, const ScrollValues& v = kValues) {
    Event e(EventType::scrollWheel);
    e.setIntegerField(EventField::scrollPhase, phase);
    e.setIntegerField(EventField::scrollMomentumPhase, momentum);
    e.setIntegerField(EventField::scrollDeltaAxis1, v.delta1);
    e.setIntegerField(EventField::scrollDeltaAxis2, v.delta2);
    e.setIntegerField(EventField::scrollPointDeltaAxis1, v.point1);
    e.setIntegerField(EventField::scrollPointDeltaAxis2, v.point2);
    e.setDoubleField(EventField::scrollFixedPtDeltaAxis1, v.fixed1);
    e.setDoubleField(EventField::scrollFixedPtDeltaAxis2, v.fixed2);
    return e;
  }
  // Reads the six deltas back in the same field order scroll() writes them.
  static ScrollValues deltasOf(const Event& e) {
    return {e.integerField(EventField::scrollDeltaAxis1),       e.integerField(EventField::scrollDeltaAxis2),
            e.integerField(EventField::scrollPointDeltaAxis1),  e.integerField(EventField::scrollPointDeltaAxis2),
            e.doubleField(EventField::scrollFixedPtDeltaAxis1), e.doubleField(EventField::scrollFixedPtDeltaAxis2)};
  }
  // What the applications receive of one hardware scroll event.
  ScrollValues deliver(const Event& e) {
    controlOf(*system).clearDelivered();
    controlOf(*system).postHardware(e);
    run();
    const auto& delivered = controlOf(*system).delivered();
    // Exactly one event is expected per hardware event; if none arrives, default values are
    // returned so the test can go on after reporting the failure.
    EXPECT_EQ(delivered.size(), 1u);
    return delivered.empty() ? ScrollValues{} : deltasOf(delivered.back());
  }
  void setSystemNatural(platform::PlistValue value) {
    // Writes under the same key the tap reads, so tests can set the system setting to any value
    // type.
    ASSERT_TRUE(global->set(ScrollTap::naturalScrollingKey, std::move(value)));
  }

  // Six distinct values, so a swapped or missed field changes the result.
  static constexpr ScrollValues kValues{1, -2, 12, -24, 1.25, -2.5};
  std::shared_ptr<platform::DefaultsDomain> global = platform::DefaultsDomain::ephemeral("global");
};

TEST_F(ScrollTapTest, FlipsTheSixDeltasWhenTheWantedDirectionDiffersFromTheSystem) {
  const ScrollValues flipped = *kValues.inverted();
  struct Case {
    std::int64_t phase, momentum;  // wheel, gesture or coasting
    D wanted;                      // for that device; the other device wants the opposite
    bool systemNatural;
    bool flips;
  };
  const Case cases[] = {
      {0, 0, D::system, true, false},     {0, 0, D::system, false, false},      {0, 0, D::natural, true, false},
      {0, 0, D::natural, false, true},    {0, 0, D::traditional, true, true},   {0, 0, D::traditional, false, false},
      {1, 0, D::natural, false, true},    {1, 0, D::traditional, false, false}, {4, 0, D::traditional, true, true},
      {0, 2, D::traditional, true, true}, {0, 3, D::natural, true, false},      {0, 1, D::system, false, false},
  };
  for (const Case& c : cases) {
    ScrollTap tap(system, accessibility, global);
    // Only phases that are both zero make a mouse event. The device under test gets the wanted
    // direction and the other device the opposite, since start takes the mouse direction first.
    // For example, phase 1 with natural wanted and the system not natural gives the trackpad a
    // flip.
    const bool isMouse = c.phase == 0 && c.momentum == 0;
    const D other = c.wanted == D::natural ? D::traditional : D::natural;
    ASSERT_TRUE(tap.start(isMouse ? c.wanted : other, isMouse ? other : c.wanted));
    // The setting is written after start, and the first delivered event reads it.
    setSystemNatural(c.systemNatural);
    EXPECT_EQ(deliver(scroll(c.phase, c.momentum)), c.flips ? flipped : kValues)
        << "phase " << c.phase << " momentum " << c.momentum << " wanted " << toRaw(c.wanted) << " natural "
        << c.systemNatural;
  }
}

TEST_F(ScrollTapTest, AMissingOrNonBooleanSettingCountsAsNatural) {
  ScrollTap tap(system, accessibility, global);
  ASSERT_TRUE(tap.start(D::traditional, D::system));
  // Traditional is wanted for the mouse, so a flip means the tap took the system as natural. The
  // string "false" and the integer 0 both count as natural; only the boolean false does not.
  // Advancing the clock by 2 each time moves past the cache, forcing a fresh read.
  EXPECT_EQ(deliver(scroll()), *kValues.inverted());  // no value at all
  clock.advance(2);
  setSystemNatural("false");
  EXPECT_EQ(deliver(scroll()), *kValues.inverted());
  clock.advance(2);
  setSystemNatural(0);
  EXPECT_EQ(deliver(scroll()), *kValues.inverted());
  clock.advance(2);
  setSystemNatural(false);
  EXPECT_EQ(deliver(scroll()), kValues);
}

TEST_F(ScrollTapTest, ReadsTheSystemSettingAtMostOnceASecondOfUptime) {
  ScrollTap tap(system, accessibility, global);
  ASSERT_TRUE(tap.start(D::natural, D::natural));
  setSystemNatural(false);
  const double firstRead = clock.now();
  EXPECT_EQ(deliver(scroll()), *kValues.inverted());  // the first event always reads
  setSystemNatural(true);
  clock.set(firstRead + 0.5);
  EXPECT_EQ(deliver(scroll()), *kValues.inverted());
  clock.set(firstRead + 1.0);  // exactly one second after the read: still cached
  EXPECT_EQ(deliver(scroll()), *kValues.inverted());
  // Only more than one second after the last read is the setting read again, and that read
  // restarts the window, so the change that follows goes unseen.
  clock.set(firstRead + 1.001);
  EXPECT_EQ(deliver(scroll()), kValues);
  setSystemNatural(false);
  EXPECT_EQ(deliver(scroll()), kValues);
}

TEST_F(ScrollTapTest, TheMostNegativeDeltaLeavesItsEventUnchanged) {
  ScrollTap tap(system, accessibility, global);
  ASSERT_TRUE(tap.start(D::traditional, D::traditional));
  // Because the second delta cannot be negated, the whole event is left unchanged, including the
  // deltas that could be.
  const ScrollValues odd{1, std::numeric_limits<std::int64_t>::min(), 3, 4, 5, 6};
  EXPECT_EQ(deliver(scroll(0, 0, odd)), odd);
}

TEST_F(ScrollTapTest, StartUpdateStopAndDisablement) {
  ScrollTap tap(system, accessibility, global);
  tap.stop();  // harmless while stopped
  controlOf(*accessibility).revoke();
  EXPECT_FALSE(tap.start(D::natural, D::traditional));
  EXPECT_FALSE(tap.isRunning());
  EXPECT_EQ(tap.mouse(), D::natural);  // stored all the same
  controlOf(*accessibility).grant();
  // A refused tap creation also makes start fail.
  controlOf(*system).setTapCreationRefused(true);
  EXPECT_FALSE(tap.start(D::natural, D::traditional));
  controlOf(*system).setTapCreationRefused(false);

  ASSERT_TRUE(tap.start(D::system, D::system));
  // Starting while running changes the directions in place and keeps a single tap.
  ASSERT_TRUE(tap.start(D::traditional, D::system));
  EXPECT_EQ(controlOf(*system).taps().size(), 1u);
  EXPECT_EQ(deliver(scroll()), *kValues.inverted());
  // update changes directions without restarting: the mouse now follows the system and the
  // trackpad inverts.
  tap.update(D::system, D::traditional);
  EXPECT_EQ(deliver(scroll()), kValues);
  EXPECT_EQ(deliver(scroll(1)), *kValues.inverted());

  // After the system disables it and the loop runs, the tap is running again and still flips
  // trackpad events.
  controlOf(*system).disableTap(*controlOf(*system).taps().front());
  run();
  EXPECT_TRUE(tap.isRunning());
  EXPECT_EQ(deliver(scroll(1)), *kValues.inverted());

  tap.stop();
  EXPECT_FALSE(tap.isRunning());
  EXPECT_TRUE(controlOf(*system).taps().empty());
  EXPECT_EQ(deliver(scroll(1)), kValues);
  {
    // Destroying a running tap removes its system tap.
    ScrollTap gone(system, accessibility, global);
    ASSERT_TRUE(gone.start(D::natural, D::natural));
  }
  EXPECT_TRUE(controlOf(*system).taps().empty());
}

TEST(NoScrollTapTest, DoesNothing) {
  // The do-nothing variant never starts, and update and stop have no effect on it.
  NoScrollTap tap;
  EXPECT_FALSE(tap.start(D::natural, D::natural));
  tap.update(D::natural, D::natural);
  tap.stop();
  EXPECT_FALSE(tap.isRunning());
}

}  // namespace
}  // namespace pommelbox
