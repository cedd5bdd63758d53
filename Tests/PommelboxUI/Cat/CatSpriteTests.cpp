// The sprite cat: clip plans played frame by frame, roaming with its turns
// and jumps, what missing or broken art does, and pictures of the plans.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>

#include "CatGallery.h"
#include "CatWorld.h"
#include "Platform/Foundation/Files.h"
#include "Platform/Views/Bitmap.h"
#include "Platform/Views/Views.h"
#include "PommelboxCore/Cat/CatTimeline.h"

namespace pommelbox::cat_test {
namespace {

namespace views = platform::views;
using platform::ScreenPoint;

// Owns a simulated world and temp folder, so a test, or each table case through a fresh Walker,
// gets its own cat; walkingCat queues the random picks and starts the cat, and walk must come
// after it.
struct Walker {
  // A walking cat (uptime 1000 starts a walking cycle) at `origin`, its
  // targets the points given, each as one pick.
  std::shared_ptr<CatController> walkingCat(ScreenPoint origin, const std::vector<CatPoint>& targets,
                                            const std::vector<std::string>& leaveOut = {}) {
    // A target within the least travel is taken only as the eighth pick.
    CatPoint from{origin.x, origin.y};
    for (const CatPoint& t : targets) {
      const int picks = std::hypot(t.x - from.x, t.y - from.y) < CatRoam::minTravel ? 8 : 1;
      for (int i = 0; i < picks; ++i) {
        // Each pick is two values, x and y as fractions of the 1312 x 747 area that
        // EveryPositionStaysInsideTheRoamArea bounds; for example, 700, 100 is queued as about
        // 0.534, 0.134.
        world.randomValues.push_back(t.x / 1312);
        world.randomValues.push_back(t.y / 747);
      }
      // Distance is measured from the previous target, since the cat walks from target to target.
      from = t;
    }
    // The saved origin is where the panel starts, as APlanPlaysFrameByFrameAndWalkingMovesThePanel
    // checks at 100, 100.
    world.settings->saveOrigin({origin.x, origin.y});
    const auto cat = world.make(fullSpriteFolder(dir, leaveOut));
    cat->start();
    return cat;
  }
  // Keeps the user active and samples the origin every move step.
  std::vector<ScreenPoint> walk(double seconds) {
    std::vector<ScreenPoint> samples;
    // Event ages are reset to zero before every 1/30 s step, so the cat never sees the user go
    // idle mid-walk.
    for (double t = 0; t < seconds; t += 1.0 / 30) {
      world.idleFor(0);
      world.runFor(1.0 / 30);
      samples.push_back(world.origin());
    }
    return samples;
  }

  // Uptime 1000 rather than CatWorld's default 1015, so the cat walks at once instead of sitting
  // until second 40.
  CatWorld world{1000};
  testing_support::TempDir dir;
};

// Tests reach world, dir, walkingCat and walk directly through the protected base.
class CatSpriteTest : public ::testing::Test, protected Walker {};

TEST_F(CatSpriteTest, APlanPlaysFrameByFrameAndWalkingMovesThePanel) {
  const auto cat = walkingCat({100, 100}, {{700, 100}});
  EXPECT_EQ(cat->currentClip(), "start_right");
  EXPECT_EQ(world.panel().frame().width, world.panel().frame().height) << "a square panel with sprites";
  ASSERT_TRUE(cat->petView()->sprite());
  world.idleFor(0);
  // 0.19 s lies within start_right's two 100 ms frames, so the panel must still be at its origin.
  world.runFor(0.19);
  EXPECT_EQ(world.origin(), (ScreenPoint{100, 100})) << "the start clip does not move";
  const auto samples = walk(1);
  EXPECT_EQ(cat->currentClip(), "walk_right");
  EXPECT_NEAR(samples.back().x, 100 + 36 * 0.99, 1.3) << "36 pt/s once the walk clip plays";
}

TEST_F(CatSpriteTest, RoamingTable) {
  struct Case {
    const char* name;
    ScreenPoint origin;
    CatPoint target;
    std::vector<std::string> leaveOut;
    std::function<void(const std::vector<ScreenPoint>&)> check;
  };
  const std::vector<Case> cases = {
      {"70 pt up: no jump, a diagonal walk",
       {100, 100},
       {700, 170},
       {},
       [](const std::vector<ScreenPoint>& s) {
         for (std::size_t i = 1; i < s.size(); ++i) {
           // At 36 pt/s a 1/30 s step covers 1.2 pt of the 600 pt path, so y may change by at most
           // 1.2 * 70 / 600 = 0.14 pt, plus 0.01 slack.
           EXPECT_LE(std::fabs(s[i].y - s[i - 1].y), 36.0 / 30 * 70 / 600 + 0.01) << "never a leap";
         }
         EXPECT_GT(s.back().y, 100);
         EXPECT_GT(s.back().x, 150);
       }},
      {"200 pt up: a jump of 110, then one of 90",
       {100, 100},
       {600, 300},
       {},
       [](const std::vector<ScreenPoint>& s) {
         // Counts samples resting at 210, which is 100 + 110 after the first jump.
         int at210 = 0;
         for (const ScreenPoint& p : s) {
           at210 += p.y == 210;
           // No sample may rise more than 10 pt above the final height during either jump.
           EXPECT_LE(p.y, 300 + 10);
         }
         EXPECT_GE(at210, 3) << "a landing at 210 before the second jump";
         EXPECT_EQ(s.back().y, 300);
       }},
      {"without jump clips the walk stays level",
       {100, 100},
       {700, 400},
       {"jump_up", "jump_down"},
       [](const std::vector<ScreenPoint>& s) {
         // With both jump clips left out, the 300 pt rise is never climbed and y stays at 100.
         for (const ScreenPoint& p : s) EXPECT_EQ(p.y, 100);
         EXPECT_GT(s.back().x, 150);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh Walker per case gives each its own world, random queue and folder, apart from the
    // fixture's.
    Walker fresh;
    fresh.walkingCat(c.origin, {c.target}, c.leaveOut);
    c.check(fresh.walk(4));
  }
}

TEST_F(CatSpriteTest, ATargetElevenPointsBehindIsApproachedWithoutATurn) {
  // The cat starts facing right and steps 11 pt left to 489 without turning, then heads for 800.
  const auto cat = walkingCat({500, 100}, {{489, 100}, {800, 100}});
  EXPECT_EQ(cat->facing(), CatFacing::right);
  walk(0.5);
  EXPECT_LT(world.origin().x, 500) << "it stepped left";
  EXPECT_EQ(cat->facing(), CatFacing::right);
}

TEST_F(CatSpriteTest, ATargetTwelvePointsBehindPlaysTheEdgeTurnInPlace) {
  const auto cat = walkingCat({100, 100}, {{700, 100}, {100, 100}});
  walk(0.5);
  // Moving the panel to 712 puts it 12 pt past the 700 target, with the next target at 100 behind
  // it.
  world.panel().setFrameOrigin({712, 100});  // dragged past the target
  const auto samples = walk(0.1);
  EXPECT_EQ(cat->currentClip(), "stop_right");
  EXPECT_EQ(cat->facing(), CatFacing::left);
  EXPECT_EQ(samples.back(), (ScreenPoint{712, 100}));
  walk(0.4);
  EXPECT_EQ(world.origin(), (ScreenPoint{712, 100})) << "stop, turn and start clips never move";
  // Once the stop, turn and start clips have played, walk_left moves the panel left.
  walk(0.3);
  EXPECT_EQ(cat->currentClip(), "walk_left");
  EXPECT_LT(world.origin().x, 712);
}

TEST_F(CatSpriteTest, AStepAfterAStallCoversATenthOfASecond) {
  struct Case {
    double uptime;
    double travel;
  };
  // Eight picks of (1, 0.134) aim at the right edge near y 100; after a 2 s stall the first step
  // is 3.6 pt at uptime 1000, a tenth of a second at 36 pt/s, and 7.8 pt at uptime 1040, a tenth
  // of a second at 78 pt/s.
  for (const Case c : {Case{1000, 3.6}, Case{1040, 7.8}}) {
    SCOPED_TRACE(c.uptime);
    CatWorld stalled(c.uptime);
    testing_support::TempDir folder;
    for (int i = 0; i < 8; ++i) stalled.randomValues.insert(stalled.randomValues.end(), {1, 0.134});
    stalled.settings->saveOrigin({100, 100});
    stalled.make(fullSpriteFolder(folder))->start();
    stalled.idleFor(0);
    stalled.runFor(0.5);
    const double x = stalled.origin().x;
    // Advancing the clock without running the loop makes the stall, and settle runs the pending
    // work once, so exactly one step is measured.
    stalled.clock.advance(2);
    stalled.idleFor(0);
    stalled.settle();
    EXPECT_NEAR(stalled.origin().x - x, c.travel, 1e-6);
  }
}

TEST_F(CatSpriteTest, EveryPositionStaysInsideTheRoamArea) {
  // A fixed seed gives the same 4000 picks on every run, driving two simulated minutes at 30 steps
  // a second from near the corner at 1200, 700.
  std::mt19937_64 seeded(7);
  for (int i = 0; i < 4000; ++i) world.randomValues.push_back(std::uniform_real_distribution<double>(0, 1)(seeded));
  world.settings->saveOrigin({1200, 700});
  const auto cat = world.make(fullSpriteFolder(dir));
  cat->start();
  for (int i = 0; i < 30 * 120; ++i) {
    world.idleFor(0);
    world.runFor(1.0 / 30);
    const ScreenPoint p = world.origin();
    // The ASSERT stops at the first point outside the area and prints it.
    ASSERT_TRUE(p.x >= 0 && p.x <= 1312 && p.y >= 0 && p.y <= 747) << p.x << ", " << p.y;
  }
}

TEST_F(CatSpriteTest, ReduceMotionFreezesTheFirstFrameAndStopsMoving) {
  const auto cat = walkingCat({100, 100}, {{700, 100}});
  walk(1);
  world.workspace().setReduceMotion(true);
  world.settle();
  const ScreenPoint at = world.origin();
  EXPECT_EQ(cat->pose(), CatPose::sitting) << "no walking under reduce motion";
  EXPECT_EQ(cat->currentClip(), "stop_right") << "frame 0 of the plan";
  // Counters are cleared so only timers fired while motion is reduced are counted; neither the
  // frame timer nor the move timer may fire.
  world.fired.clear();
  walk(2);
  EXPECT_EQ(world.origin(), at);
  EXPECT_EQ(world.fired["showFrame"], 0);
  EXPECT_EQ(world.fired["moveStep"], 0);
  // Switching reduce motion off again must restart the timers, so the cat moves on.
  world.workspace().setReduceMotion(false);
  world.settle();
  walk(1);
  EXPECT_NE(world.origin(), at) << "it goes on";
}

TEST_F(CatSpriteTest, LowPowerFreezesAJumpAtItsLanding) {
  const auto cat = walkingCat({100, 100}, {{600, 300}});
  walk(0.3);
  // Low power during the approach puts the cat at the 210 landing height within a second.
  world.power().setLowPowerMode(true);
  world.idleFor(0);
  world.runFor(1);
  EXPECT_EQ(world.origin().y, 210) << "landed at once";
}

TEST_F(CatSpriteTest, MissingOrBrokenArtFallsBackToTheDrawnCat) {
  // No belly clip: a lounging cat is drawn, and no frame timer runs.
  CatWorld lounging;
  testing_support::TempDir folder;
  // After 19.5 s idle the cat lounges, and the belly clip is left out of its folder.
  lounging.idleFor(19.5);
  const auto cat = lounging.make(fullSpriteFolder(folder, {"belly"}));
  cat->start();
  lounging.runFor(1);
  EXPECT_EQ(cat->pose(), CatPose::lounging);
  EXPECT_FALSE(cat->petView()->sprite());
  EXPECT_EQ(cat->petView()->pose, CatPose::lounging);
  lounging.fired.clear();
  lounging.runFor(0.9);
  EXPECT_EQ(lounging.fired["showFrame"], 0);

  // An undecodable idle frame: drawn for that frame, the next one follows.
  CatWorld sitting;
  sitting.events().setEventAge(platform::EventType::mouseMoved, 10);  // no gaze
  // The returned library is only checked; the folder is loaded again after idle_1.png is
  // overwritten with text that is not a PNG.
  ASSERT_TRUE(fullSpriteFolder(dir));
  const std::string folderPath = platform::files::join(dir.path(), "CatSprites");
  ASSERT_TRUE(platform::files::writeAtomically(platform::files::join(folderPath, "idle_1.png"), "not a png", 0644));
  const auto broken = sitting.make(CatSpriteLibrary::load(folderPath));
  broken->start();
  EXPECT_TRUE(broken->petView()->sprite());
  // At 100 ms a frame, 0.1 s moves idle to its broken frame 1, where the drawn cat stands in; 0.1
  // s more reaches frame 2.
  sitting.runFor(0.1);
  EXPECT_EQ(broken->currentClip(), "idle");
  EXPECT_FALSE(broken->petView()->sprite()) << "frame 1 cannot be read";
  sitting.runFor(0.1);
  EXPECT_TRUE(broken->petView()->sprite()) << "frame 2 came on time";
}

TEST_F(CatSpriteTest, PicturesOfThePlansFromADrawnSpriteFolder) {
  // Every frame carries its clip's name and its index.
  std::map<std::string, views::RenderedImage> frames;
  // Durations are milliseconds per frame, so jump_up's 200 ms middle frame and sleep's two 300 ms
  // frames make uneven steps in the strips.
  const std::vector<SpriteClip> clips = {
      {"idle", {300, 300}},       {"start_right", {100, 100}},  {"walk_right", {100, 100, 100}},
      {"stop_right", {100}},      {"turn_left", {100}},         {"start_left", {100}},
      {"walk_left", {100, 100}},  {"jump_up", {100, 200, 100}}, {"sleep", {100, 100, 100, 100, 300, 300}},
      {"sleep_alert", {150, 150}}};
  // Each frame is a filled circle labelled with its clip and index, rendered at 48 x 48 and keyed
  // by name plus index, for example walk_right2.
  for (const SpriteClip& clip : clips)
    for (std::size_t k = 0; k < clip.durations.size(); ++k)
      frames[clip.name + std::to_string(k)] =
          render(views::ZStack({views::Circle().fill(views::Color::sRGB(0.54, 0.42, 0.82)),
                                views::Text(clip.name + "\n" + std::to_string(k))
                                    .font(views::Font::system(6, views::FontWeight::bold))
                                    .foreground(views::Color::white)})
                     .frame(48, 48),
                 {48, 48});
  const auto library = spriteFolder(dir, clips, [&](const std::string& clip, int k, int x, int y) {
    // The draw callback reads the prerendered frame's pixel at row-major index y * 48 + x.
    return frames[clip + std::to_string(k)].pixels[static_cast<std::size_t>(y) * 48 + static_cast<std::size_t>(x)];
  });
  ASSERT_TRUE(library);
  struct Plan {
    const char* name;
    std::vector<CatSegment> segments;
  };
  const std::vector<Plan> plans = {
      {"sitting", CatClipPlanner::plan(CatPose::sitting, std::nullopt, CatFacing::right)},
      {"walk", CatClipPlanner::plan(CatPose::walking, std::nullopt, CatFacing::right)},
      {"edge-turn", CatClipPlanner::edgeTurn(CatFacing::right, false)},
      {"jump", CatClipPlanner::jump(true)},
      {"startle", {CatSegment{"sleep_alert", CatSegment::all, false}, CatSegment{"sleep", {4, 5}, true}}},
  };
  for (const Plan& plan : plans) {
    SCOPED_TRACE(plan.name);
    std::vector<GalleryCell> cells;
    // Samples every 0.1 s below 0.8 s; each time resolves to a clip and frame through the
    // manifest's durations and must have an image.
    for (double t = 0; t < 0.8; t += 0.1) {
      const auto position = CatTimeline::position(plan.segments, t, library->manifest());
      ASSERT_TRUE(position);
      const auto image = library->image(position->clip, position->frame);
      ASSERT_TRUE(image);
      cells.push_back({std::string(position->clip) + " " + std::to_string(position->frame),
                       views::Image(image).resizable(),
                       {64, 64}});
    }
    // writeStrip saves the labelled cells as a picture named after the plan.
    EXPECT_TRUE(writeStrip(std::string("sprite-plan-") + plan.name, cells));
  }
}

}  // namespace
}  // namespace pommelbox::cat_test
