// The desktop cat on a manual clock over the simulated screens, windows and
// workspace: its lifecycle and visibility, placement and clamping, poses
// from scripted idle ages, the timers it runs, hit testing, gaze, badges,
// the chime and its menu.

#include "PommelboxUI/Cat/CatController.h"

#include <gtest/gtest.h>

#include <cmath>

#include "CatWorld.h"
#include "Platform/AppKit/Menu.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "PommelboxCore/Cat/CatGaze.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/L10n/L10nControl.h"

namespace pommelbox::cat_test {
namespace {

using platform::Screen;
using platform::ScreenRect;

// Each test gets a fresh CatWorld. world.make builds the controller and keeps it in
// world.controller, and world.fired counts timer firings by name.
class CatControllerTest : public ::testing::Test {
 protected:
  CatWorld world;
};

// MARK: Start, stop and visibility

TEST_F(CatControllerTest, StartTwiceRegistersOnceAndStopBeforeStartDoesNothing) {
  const auto cat = world.make();
  // stop before any start must not create or touch a panel.
  cat->stop();
  EXPECT_FALSE(cat->panel());
  cat->start();
  // The second start must not register again: ten seconds give ten ticks from one heartbeat, and
  // there is one window.
  cat->start();
  world.runFor(10);
  EXPECT_EQ(world.fired["tick"], 10) << "one heartbeat, not two";
  EXPECT_EQ(world.windows().windows().size(), 1u);
  cat->stop();
  cat->stop();
  EXPECT_FALSE(cat->panel());
  // Counts are cleared so that only firings after the two stops are seen.
  world.fired.clear();
  world.runFor(3600);
  EXPECT_TRUE(world.fired.empty()) << "no timer outlives stop()";
}

TEST_F(CatControllerTest, DroppingAShownCatStopsItsTimersAndObserversAndClosesThePanel) {
  world.make()->start();
  const auto panel = world.controller->panel();
  // Dropping the world's pointer releases the last owner, because the test kept no handle of its
  // own. The later sleep, wake and screen changes must then reach no observer or timer.
  world.controller.reset();
  EXPECT_FALSE(panel->isVisible());
  world.workspace().willSleep();
  world.workspace().didWake();
  world.screens().setScreens({});
  world.runFor(3600);
  EXPECT_TRUE(world.fired.empty());
}

TEST_F(CatControllerTest, DisabledItStartsWithoutAPanel) {
  // A disabled cat starts with no panel. Enabling it only takes effect after settingsChanged,
  // which then builds and shows the panel.
  world.settings->setEnabled(false);
  const auto cat = world.make();
  cat->start();
  EXPECT_FALSE(cat->panel());
  world.settings->setEnabled(true);
  cat->settingsChanged();
  ASSERT_TRUE(cat->panel());
  EXPECT_TRUE(cat->panel()->isVisible());
}

TEST(CatControllerWorlds, EachOfTheSevenFlagsHidesTheCatAndItsUndoingShowsItAgain) {
  struct Case {
    const char* name;
    std::function<void(CatWorld&, CatController&)> hide;
    std::function<void(CatWorld&, CatController&)> show;
  };
  // Each case pairs a hiding action with its undoing. Settings need settingsChanged, workspace
  // events reach the cat as notifications, and focus comes through setFocusActive.
  const std::vector<Case> cases = {
      {"disabled", [](CatWorld& w, CatController& c) { w.settings->setEnabled(false), c.settingsChanged(); },
       [](CatWorld& w, CatController& c) { w.settings->setEnabled(true), c.settingsChanged(); }},
      {"system asleep", [](CatWorld& w, CatController&) { w.workspace().willSleep(); },
       [](CatWorld& w, CatController&) { w.workspace().didWake(); }},
      {"displays asleep", [](CatWorld& w, CatController&) { w.workspace().screensSleep(); },
       [](CatWorld& w, CatController&) { w.workspace().screensWake(); }},
      {"session inactive", [](CatWorld& w, CatController&) { w.workspace().sessionResignActive(); },
       [](CatWorld& w, CatController&) { w.workspace().sessionBecomeActive(); }},
      {"screen locked", [](CatWorld& w, CatController&) { w.workspace().lockScreen(); },
       [](CatWorld& w, CatController&) { w.workspace().unlockScreen(); }},
      {"hidden during focus", [](CatWorld&, CatController& c) { c.setFocusActive(true); },
       [](CatWorld&, CatController& c) { c.setFocusActive(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CatWorld world;
    const auto cat = world.make();
    cat->start();
    world.runFor(1);
    // The origin before hiding must be restored exactly when the cat is shown again.
    const platform::ScreenPoint at = world.origin();
    c.hide(world, *cat);
    world.settle();
    EXPECT_FALSE(cat->panel()->isVisible());
    world.fired.clear();
    world.runFor(3600);
    EXPECT_TRUE(world.fired.empty()) << "hidden, no timer fires";
    c.show(world, *cat);
    world.settle();
    EXPECT_TRUE(cat->panel()->isVisible());
    EXPECT_EQ(world.origin(), at);
    // Showing again starts a fresh heartbeat. No tick fires at the moment of showing, and exactly
    // one fires a second later.
    EXPECT_EQ(world.fired["tick"], 0);
    world.runFor(1);
    EXPECT_EQ(world.fired["tick"], 1) << "a new heartbeat";
  }
}

TEST_F(CatControllerTest, FocusHidesTheCatOnlyWhileHidingDuringFocusIsOn) {
  // With hiding during focus off, focus leaves the cat visible. Turning the setting on while focus
  // is still active hides it at once on settingsChanged.
  world.settings->setHideDuringFocus(false);
  const auto cat = world.make();
  cat->start();
  cat->setFocusActive(true);
  EXPECT_TRUE(cat->panel()->isVisible());
  world.settings->setHideDuringFocus(true);
  cat->settingsChanged();
  EXPECT_FALSE(cat->panel()->isVisible());
}

// MARK: Placement

TEST_F(CatControllerTest, TheFirstShowPlacesTheCatAtTheBottomRightAndStopSavesIt) {
  const auto cat = world.make();
  cat->start();
  const ScreenRect frame = world.panel().frame();
  EXPECT_EQ(frame.width, 128);
  // 128 × 195 / 200 = 124.8.
  EXPECT_EQ(frame.height, 124.8) << "the drawn cat's panel is 195/200 as high as wide";
  // The default place is 20 pt in from the right of the 1440-wide screen (x = 1292) and 8 pt up.
  EXPECT_EQ(world.origin(), (platform::ScreenPoint{1440 - 128 - 20, 8}));
  world.panel().setFrameOrigin({300, 400});
  // stop saves wherever the panel was moved, here (300, 400), and the next start builds its panel
  // there.
  cat->stop();
  EXPECT_EQ(world.settings->savedOrigin(), (CatPoint{300, 400}));
  cat->start();
  EXPECT_EQ(world.origin(), (platform::ScreenPoint{300, 400})) << "a new panel at the saved place";
}

TEST(CatControllerWorlds, ClampingKeepsThePanelOnTheScreenHoldingMostOfIt) {
  // Each Screen takes two rects; the second acts as the visible frame that placement clamps into
  // (see the 800×575 case below).
  const Screen left{{0, 0, 1000, 800}, {0, 0, 1000, 800}};
  const Screen right{{1000, 0, 1000, 800}, {1000, 0, 1000, 800}};
  const Screen small{{0, 0, 100, 100}, {0, 0, 100, 100}};
  struct Case {
    const char* name;
    std::vector<Screen> screens;
    std::size_t main;
    CatPoint saved;
    platform::ScreenPoint expected;
  };
  // The panel is 128 wide. At 950 it spans 950..1078: 50 pt on the left screen and 78 on the
  // right, so it is clamped to the right screen's x = 1000. At 930 it has 70 vs 58, so it goes
  // left to 1000 − 128 = 872. At 936 it has 64 vs 64, and the tie goes left. Off every screen it
  // goes to main screen 1: x = 2000 − 128 = 1872, y = 0.
  const std::vector<Case> cases = {
      {"inside", {left, right}, 0, {100, 100}, {100, 100}},
      {"mostly on the right", {left, right}, 0, {950, 100}, {1000, 100}},
      {"mostly on the left", {left, right}, 0, {930, 100}, {872, 100}},
      {"a tie goes to the earlier screen", {left, right}, 0, {936, 100}, {872, 100}},
      {"off every screen: into the main one", {left, right}, 1, {5000, -3000}, {1872, 0}},
      {"wider than the visible frame: its left and bottom edges", {small}, 0, {50, 50}, {0, 0}},
      {"no screens: nothing moves", {}, 0, {5000, -3000}, {5000, -3000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CatWorld world;
    world.screens().setScreens(c.screens);
    world.screens().setMainScreen(c.main);
    world.settings->saveOrigin(c.saved);
    world.make()->start();
    EXPECT_EQ(world.origin(), c.expected);
  }
}

TEST_F(CatControllerTest, ResetPlacesAShownOrHiddenPanelAndOnlyClearsTheKeysWithout) {
  // resetPosition before any panel exists only clears the saved origin.
  world.settings->saveOrigin({300, 300});
  const auto cat = world.make();
  cat->resetPosition();
  EXPECT_FALSE(world.settings->savedOrigin()) << "without a panel only the keys go";
  cat->start();
  EXPECT_EQ(world.origin(), (platform::ScreenPoint{1292, 8}));
  world.panel().setFrameOrigin({10, 10});
  cat->setFocusActive(true);
  // A panel hidden by focus is still moved back to the default (1292, 8), and that place is saved.
  cat->resetPosition();
  EXPECT_EQ(world.origin(), (platform::ScreenPoint{1292, 8}));
  EXPECT_EQ(world.settings->savedOrigin(), (CatPoint{1292, 8}));

  CatWorld none;
  none.screens().setScreens({});
  none.settings->saveOrigin({1, 1});
  const auto lonely = none.make();
  lonely->start();
  // With no screens there is no default place, so reset leaves only the cleared keys.
  lonely->resetPosition();
  EXPECT_FALSE(none.settings->savedOrigin());
}

TEST_F(CatControllerTest, AScreenChangePullsThePanelBack) {
  const auto cat = world.make();
  cat->start();
  // The panel at x = 1292 is off the new 800-wide screen. It is clamped to 800 − 128 = 672, not
  // placed at the 20 pt default, which would be 652.
  world.screens().setScreens({Screen{{0, 0, 800, 600}, {0, 0, 800, 575}}});
  world.settle();
  EXPECT_EQ(world.origin(), (platform::ScreenPoint{672, 8}));
}

// MARK: Poses and timers

TEST(CatControllerWorlds, IdleAgesChooseThePose) {
  struct Case {
    double idle;
    CatPose pose;
  };
  // The world starts at uptime 1015, inside a sitting stretch, so only the idle age picks the
  // pose. For example, 16 s is still sitting, 20 lounging, 45 drowsy and 120 sleeping.
  for (const Case c : {Case{16, CatPose::sitting},
                       {20, CatPose::lounging},
                       {45, CatPose::drowsy},
                       {120, CatPose::sleeping},
                       {5, CatPose::sitting}}) {
    SCOPED_TRACE(c.idle);
    CatWorld world;
    // Setting idle one second short and running one second makes the idle age equal c.idle at the
    // first tick.
    world.idleFor(c.idle - 1);
    const auto cat = world.make();
    cat->start();
    world.runFor(1);
    EXPECT_EQ(cat->pose(), c.pose);
    EXPECT_EQ(cat->petView()->pose, c.pose) << "the drawn cat shows it";
  }
}

TEST_F(CatControllerTest, ActivityWakesASleepingCatForTwoSeconds) {
  // Fresh activity on a sleeping cat shows waking for two ticks, and sitting returns on the third.
  world.idleFor(200);
  const auto cat = world.make();
  cat->start();
  EXPECT_EQ(cat->pose(), CatPose::sleeping);
  world.idleFor(0);
  world.runFor(1);
  EXPECT_EQ(cat->pose(), CatPose::waking);
  world.runFor(1);
  EXPECT_EQ(cat->pose(), CatPose::waking);
  world.runFor(1);
  EXPECT_EQ(cat->pose(), CatPose::sitting);
}

TEST(CatControllerWorlds, AnActiveUserSeesTheCatWalkTwelveSecondsOfEveryFortyAndRunEveryThirdCycle) {
  // The expected poses are worked out per second. At t = 40 the phase is 0 and the period 26, and
  // 26 % 3 == 2, so the cat is running. At t = 52 the phase is 12, so it is sitting. At t = 80 the
  // period is 27, so it walks.
  CatWorld world(1000);  // the start of a cycle
  const auto cat = world.make();
  cat->start();
  std::vector<CatPose> seen;
  for (int second = 0; second < 120; ++second) {
    world.idleFor(0);
    world.runFor(1);
    seen.push_back(cat->pose());
  }
  // Uptime 1000 is period 25; period 26 runs.
  for (int second = 0; second < 120; ++second) {
    const int t = second + 1;  // uptime - 1000 at the sample
    const int phase = t % 40;
    const int period = 25 + t / 40;
    const CatPose expected = phase >= 12 ? CatPose::sitting : period % 3 == 2 ? CatPose::running : CatPose::walking;
    EXPECT_EQ(seen[static_cast<std::size_t>(second)], expected) << "second " << t;
  }
}

TEST_F(CatControllerTest, AShownCatRunsItsHeartbeatAndPointerPollAtTheirRates) {
  const auto cat = world.make();
  cat->start();
  // The user keeps working.
  const auto busy = world.services.mainRunLoop().addTimer(5, true, [&] { world.idleFor(0); });
  world.runFor(3600);
  busy->invalidate();
  EXPECT_EQ(cat->pose(), CatPose::sitting);
  EXPECT_EQ(world.fired["tick"], 3600);
  // An awake cat polls the pointer ten times a second: 36000 polls in an hour. A sleeping one
  // polls twice a second: 7200.
  EXPECT_NEAR(world.fired["updateHitTesting"], 36000, 1);

  CatWorld asleep;
  asleep.idleFor(500);
  asleep.make()->start();
  asleep.runFor(3600);
  EXPECT_EQ(asleep.fired["tick"], 3600);
  EXPECT_NEAR(asleep.fired["updateHitTesting"], 7200, 1);
}

TEST(CatControllerWorlds, TheDrawnCatWalksAtTwentySevenPointsASecondAndTurnsAtTheEdges) {
  CatWorld world(1000);
  // 1312 = 1440 − 128 is the right-most panel x, so the cat starts one second of walking from the
  // edge. After 0.5 s it is at 1298.5.
  world.settings->saveOrigin({1312 - 27, 8});
  const auto cat = world.make();
  cat->start();
  ASSERT_EQ(cat->pose(), CatPose::walking);
  world.idleFor(0);
  world.runFor(0.5);
  EXPECT_NEAR(world.origin().x, 1312 - 27 + 13.5, 0.01) << "rightwards at 27 pt/s";
  world.idleFor(0);
  world.runFor(1);
  // The next second would pass 1312, so the cat turns and stays within the edge. After that it
  // moves 27 pt left per second.
  EXPECT_FALSE(cat->petView()->facingRight) << "turned at the right edge";
  EXPECT_LE(world.origin().x, 1312);
  const double x = world.origin().x;
  world.idleFor(0);
  world.runFor(1);
  EXPECT_NEAR(world.origin().x, x - 27, 0.01);
}

TEST(CatControllerWorlds, ReduceMotionStopsTheDrawnCatAndLetsItGoOnAfterwards) {
  CatWorld world(1000);
  const auto cat = world.make();
  cat->start();
  world.idleFor(0);
  world.runFor(1);
  EXPECT_GT(world.fired["frame"], 0);
  // Reduce motion stops the frame timer and the movement. Clearing it lets both resume from where
  // the cat stood.
  world.workspace().setReduceMotion(true);
  world.settle();
  world.fired.clear();
  const auto at = world.origin();
  world.idleFor(0);
  world.runFor(2);
  EXPECT_EQ(world.fired["frame"], 0);
  EXPECT_EQ(world.origin(), at);
  world.workspace().setReduceMotion(false);
  world.settle();
  world.idleFor(0);
  world.runFor(1);
  EXPECT_GT(world.fired["frame"], 0);
  EXPECT_NE(world.origin(), at);
}

TEST(CatControllerWorlds, AStillDrawnCatRunsNoFramesAndBuildsNothingWhileNothingChanges) {
  struct Case {
    const char* name;
    double idle;
    CatPose pose;
  };
  // Uptime 1015 sits until 1040 for an active user.
  for (const Case& c : {Case{"sitting", 0, CatPose::sitting}, Case{"lounging", 30, CatPose::lounging},
                        Case{"drowsy", 60, CatPose::drowsy}, Case{"sleeping", 500, CatPose::sleeping}}) {
    SCOPED_TRACE(c.name);
    CatWorld world;
    world.idleFor(c.idle);
    const auto cat = world.make();
    cat->start();
    ASSERT_EQ(cat->pose(), c.pose);
    const int builds = world.windows().content(world.panel()).rebuildCount();
    const auto at = world.origin();
    // The user's idle age stays where it is.
    const auto still = world.services.mainRunLoop().addTimer(0.5, true, [&] { world.idleFor(c.idle); });
    world.runFor(20);
    still->invalidate();
    EXPECT_EQ(cat->pose(), c.pose);
    EXPECT_EQ(world.fired["frame"], 0);
    EXPECT_EQ(world.fired["tick"], 20) << "the heartbeat goes on";
    EXPECT_EQ(world.windows().content(world.panel()).rebuildCount(), builds);
    EXPECT_EQ(world.origin(), at);
  }
}

TEST(CatControllerWorlds, AShownBadgeIsBuiltOnceAndOnceMoreWhenItGoes) {
  CatWorld world;
  const auto cat = world.make();
  cat->start();
  auto& content = world.windows().content(world.panel());
  const int builds = content.rebuildCount();
  // Showing a badge rebuilds the content once. Turning keep-awake off when it is already off
  // rebuilds nothing. The badge running out after 2.5 s rebuilds once more.
  cat->updateInputLanguage("ABC");
  EXPECT_EQ(content.rebuildCount(), builds + 1);
  world.runFor(2);
  EXPECT_EQ(content.rebuildCount(), builds + 1) << "the heartbeats keep the same badge";
  cat->setKeepingAwake(false);
  EXPECT_EQ(content.rebuildCount(), builds + 1) << "already off";
  world.runFor(1);
  EXPECT_FALSE(cat->petView()->badge);
  EXPECT_EQ(content.rebuildCount(), builds + 2);
}

// MARK: Feed, pet, drag and keep-awake

TEST_F(CatControllerTest, FeedAndPetOnlyReachAShownCat) {
  const auto cat = world.make();
  cat->start();
  // The panel starts click-through. The test then accepts mouse events by hand instead of waiting
  // for a pointer poll.
  EXPECT_FALSE(world.windows().mouseDown(world.panel(), {world.origin().x + 60, world.origin().y + 40}))
      << "click-through until the pointer poll finds the cat";
  world.panel().setIgnoresMouseEvents(false);
  const auto click = [&](int count) {
    const platform::ScreenPoint p{world.origin().x + 60, world.origin().y + 40};
    world.windows().mouseDown(world.panel(), p, count);
    world.windows().mouseUp(world.panel(), p, count);
  };
  // One click pets (affection), a double click feeds, and five seconds later the cat is sitting
  // again.
  click(1);
  EXPECT_EQ(cat->pose(), CatPose::affection);
  click(2);
  EXPECT_EQ(cat->pose(), CatPose::feeding);
  world.runFor(5);
  EXPECT_EQ(cat->pose(), CatPose::sitting);
  // Focus hides the cat. Bringing the panel forward and accepting mouse events by hand still must
  // not let a click pet it.
  cat->setFocusActive(true);
  world.panel().orderFront();
  world.panel().setIgnoresMouseEvents(false);
  click(1);
  EXPECT_EQ(cat->pose(), CatPose::sitting) << "a hidden cat is not petted";
}

TEST_F(CatControllerTest, ADragEndsInsideTheScreenAndIsSaved) {
  const auto cat = world.make();
  cat->start();
  world.panel().setIgnoresMouseEvents(false);
  const platform::ScreenPoint start{world.origin().x + 60, world.origin().y + 40};
  world.windows().mouseDown(world.panel(), start);
  // The drag ends 400 right and 100 down, which would put the panel at (1692, −92). It is clamped
  // to (1312, 0) inside the screen, and that place is saved.
  world.windows().mouseDragged(world.panel(), {start.x + 400, start.y - 100});
  world.windows().mouseUp(world.panel(), {start.x + 400, start.y - 100});
  EXPECT_EQ(world.origin(), (platform::ScreenPoint{1312, 0}));
  EXPECT_EQ(world.settings->savedOrigin(), (CatPoint{1312, 0}));
}

TEST_F(CatControllerTest, KeepAwakeSetBeforeThePanelShowsItsPillFromTheStart) {
  const auto cat = world.make();
  // A keep-awake state set before start is carried into the pet view when the panel is built.
  cat->setKeepingAwake(true);
  cat->start();
  EXPECT_TRUE(cat->petView()->keepingAwake);
  cat->setKeepingAwake(false);
  EXPECT_FALSE(cat->petView()->keepingAwake);
}

// MARK: Hit testing and gaze

TEST_F(CatControllerTest, HitTestingFollowsTheMaskFromAlphaFortyUp) {
  testing_support::TempDir dir;
  // The left half of every frame at alpha 39, the right half at 40.
  const auto library = spriteFolder(dir, {{"idle", {100}}}, [](const std::string&, int, int x, int) {
    // The alpha sits in the top byte of each pixel. The hit threshold is 40, so 39 is transparent
    // for hit testing.
    const std::uint32_t alpha = x < 24 ? 39 : 40;
    return alpha << 24;
  });
  ASSERT_TRUE(library);
  const auto cat = world.make(library);
  cat->start();
  ASSERT_TRUE(cat->petView()->mask);
  const auto poll = [&](double x, double y) {
    world.pointer().setMouseLocation({world.origin().x + x, world.origin().y + y});
    // A tenth of a second lets one pointer poll run, and the poll sets whether the panel ignores
    // mouse events.
    world.runFor(0.1);
    return !world.panel().ignoresMouseEvents();
  };
  EXPECT_FALSE(poll(20, 64)) << "alpha 39";
  EXPECT_TRUE(poll(100, 64)) << "alpha 40";
  EXPECT_FALSE(poll(-5, 64)) << "outside the panel";
}

TEST_F(CatControllerTest, WithoutAMaskTheBodyShapeDecides) {
  const auto cat = world.make();
  cat->start();
  // (64, 40) lies on the drawn body; (2, 120), near the top-left corner, does not.
  world.pointer().setMouseLocation({world.origin().x + 64, world.origin().y + 40});
  world.runFor(0.1);
  EXPECT_FALSE(world.panel().ignoresMouseEvents());
  world.pointer().setMouseLocation({world.origin().x + 2, world.origin().y + 120});
  world.runFor(0.1);
  EXPECT_TRUE(world.panel().ignoresMouseEvents());
}

TEST_F(CatControllerTest, ADragFlagLeftWithoutAButtonIsClearedByThePoll) {
  const auto cat = world.make();
  cat->start();
  world.panel().setIgnoresMouseEvents(false);
  const platform::ScreenPoint p{world.origin().x + 64, world.origin().y + 40};
  // mouseDown starts a drag. While a button is still reported pressed, the poll leaves the panel
  // accepting events even though the pointer is far away. After release, the poll clears the flag
  // and the panel becomes click-through again.
  world.windows().mouseDown(world.panel(), p);
  world.pointer().setMouseLocation({0, 800});
  world.runFor(0.2);
  EXPECT_FALSE(world.panel().ignoresMouseEvents()) << "a held button leaves the panel alone";
  world.pointer().setPressedMouseButtons(0);
  world.runFor(0.2);
  EXPECT_TRUE(world.panel().ignoresMouseEvents());
}

TEST_F(CatControllerTest, TheSittingSpriteCatLooksAtThePointerForFourSeconds) {
  testing_support::TempDir dir;
  const auto cat = world.make(fullSpriteFolder(dir));
  cat->start();
  const CatRect frame = world.panel().frame();
  const CatPoint centre{frame.midX(), frame.midY()};
  struct Case {
    CatPoint offset;
    int frame;
  };
  for (const Case c : {Case{{10, 10}, 4}, Case{{300, 50}, 5}, Case{{50, 300}, 1}}) {
    // A mouse-moved event age of 0 counts as fresh movement, which is what starts the gaze. Each
    // offset from the panel centre selects a different gaze frame.
    world.events().setEventAge(platform::EventType::mouseMoved, 0);
    world.pointer().setMouseLocation({centre.x + c.offset.x, centre.y + c.offset.y});
    world.runFor(0.1);
    EXPECT_EQ(cat->gazeFrame(), c.frame);
  }
  // With no further movement the gaze ends after four seconds; 4.1 s is past that.
  world.runFor(4.1);
  EXPECT_FALSE(cat->gazeFrame()) << "four seconds without mouse movement";
}

// MARK: Badges and the chime

TEST(CatControllerWorlds, TheInputBadgeShowsEightCharactersForTwoAndAHalfSeconds) {
  struct Case {
    std::string label;
    std::string shown;
  };
  // Badges are cut to eight user-perceived characters. The e plus combining accent counts as one,
  // and so does each of the joined family emoji and the flag pair. The last case therefore keeps 2
  // + 6 smileys.
  const std::vector<Case> cases = {
      {"ABC", "ABC"},
      {"Pommelbox Korean", "Pommelbo"},
      {"한국어두벌식키보드입력", "한국어두벌식키보"},
      {"e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301",
       "e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301"},
      {"👩‍👩‍👧🇰🇷😀😀😀😀😀😀😀", "👩‍👩‍👧🇰🇷😀😀😀😀😀😀"},
      {"100%", "100%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CatWorld world;
    const auto cat = world.make();
    cat->start();
    cat->updateInputLanguage(c.label);
    EXPECT_EQ(cat->petView()->badge, c.shown);
    // The badge is still shown at 2 s and gone at 3 s, so it lasts 2.5 s.
    world.runFor(2);
    EXPECT_EQ(cat->petView()->badge, c.shown);
    world.runFor(1);
    EXPECT_FALSE(cat->petView()->badge);
  }
}

TEST(CatControllerWorlds, TheChimeShowsTheHourWithinNinetySecondsAndWinsOverTheInputBadge) {
  // The chime timer fires at 09:00:00; the wall clock is set back or on.
  struct Case {
    double lateBy;
    bool chimes;
  };
  for (const Case c : {Case{0, true}, Case{90, true}, Case{91, false}}) {
    SCOPED_TRACE(c.lateBy);
    CatWorld world;
    const auto cat = world.make();
    cat->start();
    // The world's wall clock starts at 08:59:30, so the chime timer fires 30 s in. The input badge
    // is set just before it.
    world.runFor(29);
    cat->updateInputLanguage("ABC");
    world.wallOffset += c.lateBy;  // the wall clock ran ahead of uptime
    world.runFor(1.5);
    EXPECT_EQ(world.fired["chime"], 1);
    // Up to 90 s late, the hour badge replaces the input badge. At 91 s late the chime fires but
    // shows nothing, and "ABC" stays.
    EXPECT_EQ(cat->petView()->badge, c.chimes ? std::optional<std::string>("9:00\u202fAM") : "ABC");
  }
}

TEST_F(CatControllerTest, AChimeBadgeLastsFourAndAHalfSecondsThenTheInputBadgeReturns) {
  const auto cat = world.make();
  cat->start();
  // The hour badge appears at 09:00:00.5 and lasts until 09:00:04.5. The input badge set during it
  // does not replace it, and at 09:00:05.5 neither badge is shown.
  world.runFor(29.5);
  world.runFor(1);  // 09:00:00.5
  const auto hour = cat->petView()->badge;
  ASSERT_TRUE(hour);
  cat->updateInputLanguage("한");
  EXPECT_EQ(cat->petView()->badge, hour) << "the chime stays on top";
  world.runFor(2);
  EXPECT_EQ(cat->petView()->badge, hour);
  world.runFor(3);
  EXPECT_FALSE(cat->petView()->badge) << "both have run out";
}

TEST_F(CatControllerTest, WithTheChimeOffTheTimerKeepsFiringHourlyAndShowsNothing) {
  // From 08:59:30, two hours and a minute cover 09:00, 10:00 and 11:00, so three firings, none
  // with a badge.
  world.settings->setHourlyChime(false);
  const auto cat = world.make();
  cat->start();
  world.runFor(2 * 3600 + 60);
  EXPECT_EQ(world.fired["chime"], 3);
  EXPECT_FALSE(cat->petView()->badge);
}

TEST_F(CatControllerTest, AClockChangeReAimsTheChime) {
  const auto cat = world.make();
  cat->start();
  // Setting the clock back makes the wall time 08:29:30. After the change notification the chime
  // is aimed again at 09:00, which is 1830 s away, so it has not fired at 60 s and has fired by
  // 1860 s.
  world.wallOffset -= 1800;  // the clock is set back half an hour
  world.services.notificationCenter()->post(platform::NotificationCenter::systemClockDidChangeNotification);
  world.settle();
  world.runFor(60);
  EXPECT_EQ(world.fired["chime"], 0) << "09:00 is now half an hour away";
  world.runFor(1800);
  EXPECT_EQ(world.fired["chime"], 1);
}

TEST_F(CatControllerTest, AtTheHourASleepingSpriteCatStartlesAndSleepsOn) {
  testing_support::TempDir dir;
  world.idleFor(500);
  const auto cat = world.make(fullSpriteFolder(dir));
  cat->start();
  ASSERT_EQ(cat->pose(), CatPose::sleeping);
  // Just after the hour fires, a sleeping sprite cat plays sleep_alert. 0.4 s later it is back on
  // the sleep loop, and later ticks do not restart it.
  world.runFor(30.05);
  EXPECT_EQ(cat->currentClip(), "sleep_alert");
  world.runFor(0.4);
  EXPECT_EQ(cat->currentClip(), "sleep");
  world.runFor(3);
  EXPECT_EQ(cat->currentClip(), "sleep") << "the heartbeat leaves the loop playing";
}

// MARK: Menu and size

class CatMenuTest : public CatControllerTest {
 protected:
  // The panel must accept mouse events, or rightMouseDown would not reach it and no menu would
  // open.
  void SetUp() override {
    cat = world.make();
    cat->start();
    world.panel().setIgnoresMouseEvents(false);
  }

  // Opens the menu, lets `act` look at it and choose, and answers the menu.
  platform::Menu openMenu(const std::function<void()>& act, double after = 0.5) {
    std::optional<platform::Menu> shown;
    // The menu is tracked inside rightMouseDown. A timer in common modes still fires during that
    // tracking, so it can capture the shown menu and act on it before rightMouseDown returns.
    world.services.mainRunLoop().addTimer(
        after, false,
        [&] {
          shown = world.windows().contextMenu();
          act();
        },
        platform::RunLoop::commonModes);
    world.windows().rightMouseDown(world.panel(), {world.origin().x + 60, world.origin().y + 40});
    // If the timer never ran, an empty menu comes back and the title checks fail.
    return shown.value_or(platform::Menu{});
  }

  static std::vector<std::string> titles(const platform::Menu& menu) {
    std::vector<std::string> out;
    for (const auto& item : menu.items) out.push_back(item.isSeparator() ? "-" : item.title);
    return out;
  }

  L10n::Override english{L10nLanguage::en};
  std::shared_ptr<CatController> cat;
};

TEST_F(CatMenuTest, RowsAndTitlesFollowTheState) {
  using L10n::Key;
  const auto t = [](Key k) { return L10n::t(k); };
  world.settings->setHideDuringFocus(false);
  auto menu = openMenu([&] { world.windows().dismissContextMenu(); });
  EXPECT_EQ(titles(menu),
            (std::vector<std::string>{t(Key::catMenuFeed), t(Key::catMenuPet), "-", t(Key::catMenuKeepAwakeOn),
                                      t(Key::catMenuFocusOn), "-", t(Key::catMenuSize), t(Key::catMenuSettings),
                                      t(Key::catMenuHide)}));
  std::vector<std::int64_t> tags;
  // Row 6 is the size submenu. Its tags are the panel widths, and only the current width, 128, is
  // checked.
  for (const auto& item : menu.items[6].submenu->items) {
    tags.push_back(item.tag);
    EXPECT_EQ(item.checked, item.tag == 128);
  }
  EXPECT_EQ(tags, (std::vector<std::int64_t>{64, 90, 128, 180}));

  cat->setKeepingAwake(true);
  cat->setFocusActive(true);
  world.settings->setHideDuringFocus(true);
  menu = openMenu([&] { world.windows().dismissContextMenu(); });
  // With keep-awake on, that row shows its Off title. With focus active and hiding during focus
  // on, the focus row and its separator are gone.
  EXPECT_EQ(titles(menu),
            (std::vector<std::string>{t(Key::catMenuFeed), t(Key::catMenuPet), "-", t(Key::catMenuKeepAwakeOff), "-",
                                      t(Key::catMenuSize), t(Key::catMenuSettings), t(Key::catMenuHide)}));
}

TEST_F(CatMenuTest, TimersRunAndTheCatStandsStillWhileTheMenuIsUp) {
  world.fired.clear();
  const auto at = world.origin();
  openMenu(
      [&] {
        // Two heartbeats fire during the 2.5 s the menu is up, yet the origin must not change.
        EXPECT_EQ(world.fired["tick"], 2) << "the heartbeat fired while the menu was tracked";
        world.windows().dismissContextMenu();
      },
      2.5);
  EXPECT_EQ(world.origin(), at);
}

TEST_F(CatMenuTest, ItemsCallTheActionsAndHideStoresTheSwitch) {
  int settingsOpened = 0, awake = 0, focus = 0;
  // The actions are given in this order: open settings, keep awake, focus. Each picked row must
  // call its own action once.
  cat->setActions({[&] { ++settingsOpened; }, [&] { ++awake; }, [&] { ++focus; }});
  world.settings->setHideDuringFocus(false);
  openMenu([&] { world.windows().pickContextMenuItem({L10n::t(L10n::Key::catMenuSettings)}); });
  openMenu([&] { world.windows().pickContextMenuItem({L10n::t(L10n::Key::catMenuKeepAwakeOn)}); });
  openMenu([&] { world.windows().pickContextMenuItem({L10n::t(L10n::Key::catMenuFocusOn)}); });
  EXPECT_EQ(std::tie(settingsOpened, awake, focus), std::make_tuple(1, 1, 1));
  openMenu([&] { world.windows().pickContextMenuItem({L10n::t(L10n::Key::catMenuFeed)}); });
  EXPECT_EQ(cat->pose(), CatPose::feeding);
  openMenu([&] { world.windows().pickContextMenuItem({L10n::t(L10n::Key::catMenuHide)}); });
  EXPECT_FALSE(world.panel().isVisible());
  // Hide stores the switch as false in the standard defaults and hides the panel.
  EXPECT_EQ(world.services.standardDefaults()->boolOnly(CatSettings::enabledKey), false);
}

TEST_F(CatMenuTest, ASizeChoiceStoresItAndGrowsAboutTheBottomCentreInsideTheScreen) {
  world.panel().setFrameOrigin({1300, 8});
  openMenu([&] {
    world.windows().pickContextMenuItem({L10n::t(L10n::Key::catMenuSize), L10n::t(L10n::Key::catSizeLarge)});
  });
  // From x = 1300 the bottom centre is at 1364. At width 180 the panel would start at 1274, but
  // the right edge caps x at 1440 − 180 = 1260. The height is 180 × 0.975 = 175.5, and y = 8 is
  // kept.
  EXPECT_EQ(world.panel().frame(), (ScreenRect{1260, 8, 180, 175.5}));
  EXPECT_EQ(world.services.standardDefaults()->integerOnly(CatSettings::sizeKey), 180);
  EXPECT_EQ(world.settings->savedOrigin(), (CatPoint{1260, 8}));
  EXPECT_EQ(cat->petView()->size().width, 180);

  world.panel().setFrameOrigin({300, 100});
  openMenu([&] {
    world.windows().pickContextMenuItem({L10n::t(L10n::Key::catMenuSize), L10n::t(L10n::Key::catSizeTiny)});
  });
  // The panel is still 180 wide, so at x = 300 its centre is 390. Shrinking to 64 gives x = 390 −
  // 32 = 358 and height 62.4.
  EXPECT_EQ(world.panel().frame(), (ScreenRect{358, 100, 64, 62.4}));
}

}  // namespace
}  // namespace pommelbox::cat_test
