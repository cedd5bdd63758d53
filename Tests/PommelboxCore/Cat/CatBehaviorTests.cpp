/*
 * Pins down the cat's pose rules. Configuration clamps its seven timing values both on
 * construction and in every setter. CatBehavior::update maps a clock time, idle seconds and the
 * reduce-motion and low-power flags to a pose. Feed, pet and waking after sleep set a transient
 * pose that overrides the rules until its end time. Each case builds a fresh CatBehavior, because
 * an earlier update (sleeping, a transient) changes later results.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "PommelboxCore/Cat/CatBehavior.h"

using namespace pommelbox;
using Config = CatBehavior::Configuration;

namespace {

// In constructor order: drowsy at 45 s idle, asleep at 120, active below 15, a 40 s walk period
// with 12 s of walking, lounging from 20, and running every third period.
Config appConfig() { return Config(45, 120, 15, 40, 12, 20, 3); }

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

}  // namespace

TEST(CatPose, RawValuesAndAnimation) {
  const char* raws[] = {"sitting",  "walking", "running", "lounging", "drowsy",
                        "sleeping", "waking",  "feeding", "affection"};
  // Only sitting, drowsy and sleeping are still poses.
  const bool moving[] = {false, true, true, true, false, false, true, true, true};
  for (std::size_t i = 0; i < allCatPoses.size(); ++i) {
    EXPECT_EQ(toRaw(allCatPoses[i]), raws[i]);
    EXPECT_EQ(fromRaw<CatPose>(raws[i]), allCatPoses[i]);
    EXPECT_EQ(animates(allCatPoses[i]), moving[i]) << raws[i];
  }
  EXPECT_FALSE(fromRaw<CatPose>("Sitting"));
  EXPECT_FALSE(fromRaw<CatPose>(""));
}

TEST(CatBehaviorConfiguration, ClampsOnConstruction) {
  // drowsyAfter, walkEvery, loungeAfter and runEvery have a floor of 1, and activeWindow a floor
  // of 0. sleepAfter is kept above drowsyAfter (0 becomes 2), and walkFor is cut to walkEvery (3
  // becomes 1).
  const Config c(0, 0, -5, 0.5, 3, 0, 0);
  EXPECT_EQ(c.drowsyAfter(), 1);
  EXPECT_EQ(c.sleepAfter(), 2);
  EXPECT_EQ(c.activeWindow(), 0);
  EXPECT_EQ(c.walkEvery(), 1);
  EXPECT_EQ(c.walkFor(), 1);
  EXPECT_EQ(c.loungeAfter(), 1);
  EXPECT_EQ(c.runEvery(), 1);

  // NaN takes each field's floor: drowsy 1, sleep 2, window 0, walk period 1, walk time 0, lounge
  // 1. A runEvery of −7 becomes 1.
  const Config nan(kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, -7);
  EXPECT_EQ(nan, Config(1, 2, 0, 1, 0, 1, 1));
}

// Fields changed after construction stay in range, so update() can neither
// divide by zero (runEvery 0) nor walk an absurdly short period.
TEST(CatBehaviorConfiguration, ClampsEveryLaterAssignment) {
  Config c = appConfig();
  c.setRunEvery(0);
  EXPECT_EQ(c.runEvery(), 1);
  c.setRunEvery(-4);
  EXPECT_EQ(c.runEvery(), 1);
  c.setWalkEvery(1e-300);
  EXPECT_EQ(c.walkEvery(), 1);
  EXPECT_EQ(c.walkFor(), 1);  // cut to the new walk period
  c.setWalkEvery(kNaN);
  EXPECT_EQ(c.walkEvery(), 1);
  c.setDrowsyAfter(200);
  // Raising drowsyAfter pushes sleepAfter up to drowsyAfter + 1, and a later lower sleepAfter is
  // lifted back to that.
  EXPECT_EQ(c.sleepAfter(), 201);
  c.setSleepAfter(-1);
  EXPECT_EQ(c.sleepAfter(), 201);
  c.setActiveWindow(-3);
  EXPECT_EQ(c.activeWindow(), 0);
  c.setLoungeAfter(0);
  EXPECT_EQ(c.loungeAfter(), 1);
  c.setWalkFor(-2);
  EXPECT_EQ(c.walkFor(), 0);

  CatBehavior cat(appConfig());
  cat.configuration().setRunEvery(0);
  cat.configuration().setWalkEvery(1e-300);
  cat.configuration().setWalkFor(1);
  // Every period is a run now; a huge clock value must not overflow anything.
  EXPECT_EQ(cat.update(0.5, 3, false, false), CatPose::running);
  EXPECT_EQ(cat.update(1e300, 3, false, false), CatPose::running);
}

TEST(CatBehavior, RulesTable) {
  struct Case {
    double now;
    double idle;
    bool reduceMotion;
    bool lowPower;
    CatPose pose;
  };
  // Idle time picks the pose first: sleeping from 120, drowsy from 45, lounging from 20, sitting
  // from 15. Below the active window the clock decides, using phase = fmod(now, 40) and period =
  // floor(now / 40). For now 80, the period is 2 and 2 mod 3 = 2, so the cat runs. Periods 0 and 1
  // walk while the phase is below 12, and sit otherwise. Reduce motion or low power turns moving
  // poses into sitting.
  const Case cases[] = {
      {1000, 120, false, false, CatPose::sleeping},
      {1000, 500, false, false, CatPose::sleeping},
      {1000, 45, false, false, CatPose::drowsy},
      {1000, 119.9, false, false, CatPose::drowsy},
      {80, 3, false, false, CatPose::running},  // period 2: 2 mod 3 = 2
      {52, 3, false, false, CatPose::sitting},  // phase 12: not below walkFor
      {41, 3, false, false, CatPose::walking},  // period 1
      {0, 3, false, false, CatPose::walking},   // period 0
      {91.9, 3, false, false, CatPose::running},
      {80, 3, true, false, CatPose::sitting},
      {80, 5, false, true, CatPose::sitting},
      {80, 15, false, false, CatPose::sitting},  // not below the active window
      {80, 20, false, false, CatPose::lounging},
      {80, 44.9, false, false, CatPose::lounging},
      {80, -3, false, false, CatPose::running},  // negative idle counts as 0
      {80, kNaN, false, false, CatPose::running},
      {80, kInf, false, false, CatPose::running},
      {-1, 3, false, false, CatPose::walking},  // fmod keeps the sign: phase -1 < 12, period 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "now " << c.now << " idle " << c.idle);
    CatBehavior cat(appConfig());
    EXPECT_EQ(cat.update(c.now, c.idle, c.reduceMotion, c.lowPower), c.pose);
    EXPECT_EQ(cat.pose(), c.pose);
    EXPECT_FALSE(cat.transient());
  }
}

TEST(CatBehavior, WalkForBeyondWalkEveryMovesAllPeriodAndRunEveryOneAlwaysRuns) {
  // walkFor 100 is cut to the 40 s period, so every phase is inside the moving window, and
  // runEvery 1 makes every period a running one.
  CatBehavior cat(Config(45, 120, 15, 40, 100, 20, 1));
  for (double now : {0.0, 13.0, 39.9, 52.0, 1000.0})
    EXPECT_EQ(cat.update(now, 0, false, false), CatPose::running) << now;
}

TEST(CatBehavior, WakingAfterSleep) {
  CatBehavior cat(appConfig());
  EXPECT_EQ(cat.update(100, 200, false, false), CatPose::sleeping);
  // Idle below 2 s right after sleeping starts a waking transient that ends two seconds after now.
  EXPECT_EQ(cat.update(101, 1.9, false, false), CatPose::waking);
  EXPECT_EQ(cat.transient(), (CatBehavior::Transient{CatPose::waking, 103}));
  EXPECT_EQ(cat.update(102, 300, false, false), CatPose::waking);    // lasts even if idle grows again
  EXPECT_EQ(cat.update(103, 300, false, false), CatPose::sleeping);  // end == now has expired

  CatBehavior exact(appConfig());
  exact.update(100, 200, false, false);
  EXPECT_EQ(exact.update(101, 2, false, false), CatPose::sitting);  // idle exactly 2: no waking phase
  EXPECT_FALSE(exact.transient());
}

TEST(CatBehavior, FeedAndPetAreTransient) {
  CatBehavior cat(appConfig());
  // Feeding from 10 is still active at 13.9. pet replaces it, and affection from 12 ends at 14,
  // when idle 30 gives lounging.
  cat.feed(10);
  EXPECT_EQ(cat.pose(), CatPose::feeding);
  EXPECT_EQ(cat.update(13.9, 30, false, false), CatPose::feeding);
  cat.pet(12);  // ends the feeding at once
  EXPECT_EQ(cat.pose(), CatPose::affection);
  EXPECT_EQ(cat.update(13.9, 30, false, false), CatPose::affection);
  EXPECT_EQ(cat.update(14, 30, false, false), CatPose::lounging);

  // A feed given to a sleeping cat ends without a waking phase.
  CatBehavior sleeper(appConfig());
  sleeper.update(0, 500, false, false);
  sleeper.feed(1);
  // The fed sleeper returns straight to the rules, and reduce motion turns its active idle of 0.5
  // into sitting.
  EXPECT_EQ(sleeper.update(5, 0.5, true, false), CatPose::sitting);

  cat.pet(20);
  // reset returns the pose to sitting and clears any transient.
  cat.reset();
  EXPECT_EQ(cat.pose(), CatPose::sitting);
  EXPECT_FALSE(cat.transient());
}
