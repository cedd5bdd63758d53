/*
 * Tests CatTimeline::position, which maps elapsed seconds over a plan of segments to a segment,
 * clip, frame and time left in that frame. Also tests CatClipPlanner, which builds such plans for
 * pose changes, edge turns and jumps. The manifest is built in memory, so the durations are known.
 * Segments made by once play their frame range a single time. Segments made by loop repeat
 * forever, so nothing after a loop is ever reached.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "PommelboxCore/Cat/CatTimeline.h"

using namespace pommelbox;
using Position = CatTimeline::Position;

namespace {

CatSpriteClip clip(std::string name, std::vector<double> durations) {
  std::vector<std::string> frames;
  // One frame per duration, named clip name plus index, so frames and durations always match in
  // length.
  for (std::size_t i = 0; i < durations.size(); ++i) frames.push_back(name + std::to_string(i));
  return {name, frames, durations, 1};
}

CatSpriteManifest manifest() {
  std::map<std::string, CatSpriteClip, std::less<>> clips;
  // Totals: idle 1.0 s, stop_left 0.75 s. The first sleep frame lasts 0.5 s.
  for (auto c : {clip("idle", {0.25, 0.25, 0.25, 0.25}), clip("stop_left", {0.25, 0.25, 0.25}),
                 clip("sleep", {0.5, 0.25, 0.25, 0.25, 0.25, 0.25})})
    clips.emplace(c.name, c);
  return CatSpriteManifest(std::move(clips));
}

CatSegment once(std::string clip, CatFrameRange r = CatSegment::all) { return {std::move(clip), r, false}; }
CatSegment loop(std::string clip, CatFrameRange r = CatSegment::all) { return {std::move(clip), r, true}; }

}  // namespace

TEST(CatTimeline, Positions) {
  const CatSpriteManifest m = manifest();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<CatSegment> idle{loop("idle")};
  const std::vector<CatSegment> stopThenIdle{once("stop_left"), loop("idle")};
  const std::vector<CatSegment> drowsy{once("sleep", {0, 0})};
  // Ranges that reach past the clip's four frames clamp to the last frame, 3, which then loops
  // alone.
  const std::vector<CatSegment> beyond{loop("idle", {3, 5})};
  const std::vector<CatSegment> farBeyond{loop("idle", {7, 9})};
  // An upper bound below the lower one plays the lower frame alone.
  const std::vector<CatSegment> reversed{once("idle", {2, 1})};
  struct Case {
    const char* name;
    const std::vector<CatSegment>* plan;
    double elapsed;
    std::optional<Position> expected;
  };
  // Idle at 0.875 falls in frame 3 (0.75–1.0) with 0.125 left, and 2.0 wraps back to frame 0. A
  // frame boundary belongs to the next frame. Stop_left ends at 0.75, so idle begins then. A
  // finished once segment holds its last frame with no next-frame time. For frames 3...5, 0.3 mod
  // 0.25 = 0.05 leaves 0.2; for frames 7...9, 1.1 mod 0.25 = 0.1 leaves 0.15. Negative, NaN and
  // infinite elapsed times all act as 0.
  const Case cases[] = {
      {"idle at 0.875", &idle, 0.875, Position{0, "idle", 3, false, 0.125}},
      {"idle at 2.0", &idle, 2.0, Position{0, "idle", 0, false, 0.25}},
      {"idle at a frame boundary", &idle, 0.25, Position{0, "idle", 1, false, 0.25}},
      {"stop then idle at 0.75", &stopThenIdle, 0.75, Position{1, "idle", 0, false, 0.25}},
      {"stop then idle at 0.5", &stopThenIdle, 0.5, Position{0, "stop_left", 2, false, 0.25}},
      {"drowsy at 0.2", &drowsy, 0.2, Position{0, "sleep", 0, false, 0.3}},
      {"drowsy at 0.5", &drowsy, 0.5, Position{0, "sleep", 0, true, std::nullopt}},
      {"drowsy at 9", &drowsy, 9, Position{0, "sleep", 0, true, std::nullopt}},
      {"frames 3...5 of four", &beyond, 0.3, Position{0, "idle", 3, false, 0.2}},
      {"frames 7...9 of four", &farBeyond, 1.1, Position{0, "idle", 3, false, 0.15}},
      {"upper below lower", &reversed, 0.1, Position{0, "idle", 2, false, 0.15}},
      {"negative elapsed", &stopThenIdle, -4, Position{0, "stop_left", 0, false, 0.25}},
      {"NaN elapsed", &stopThenIdle, nan, Position{0, "stop_left", 0, false, 0.25}},
      {"infinite elapsed", &idle, std::numeric_limits<double>::infinity(), Position{0, "idle", 0, false, 0.25}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = CatTimeline::position(*c.plan, c.elapsed, m);
    // Presence is compared first, then each field, so a mismatch names its field. The time left is
    // compared within 1e-12 because it comes from floating subtraction.
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (!got) continue;
    EXPECT_EQ(got->segment, c.expected->segment);
    EXPECT_EQ(got->clip, c.expected->clip);
    EXPECT_EQ(got->frame, c.expected->frame);
    EXPECT_EQ(got->finished, c.expected->finished);
    ASSERT_EQ(got->untilNextFrame.has_value(), c.expected->untilNextFrame.has_value());
    if (got->untilNextFrame) {
      EXPECT_NEAR(*got->untilNextFrame, *c.expected->untilNextFrame, 1e-12);
      // The time left is positive whenever present, even exactly at a frame boundary.
      EXPECT_GT(*got->untilNextFrame, 0);
    }
  }
}

TEST(CatTimeline, MissingClipsAndEmptyPlans) {
  const CatSpriteManifest m = manifest();
  EXPECT_FALSE(CatTimeline::position({}, 0, m));
  const std::vector<CatSegment> missingFirst{loop("nope")};
  EXPECT_FALSE(CatTimeline::position(missingFirst, 0, m));
  const std::vector<CatSegment> missingSecond{once("stop_left"), loop("nope")};
  // At 0.7 the plan is still in stop_left, so the missing clip is not looked up. At 0.75 it is,
  // and the result is none.
  EXPECT_TRUE(CatTimeline::position(missingSecond, 0.7, m));
  EXPECT_FALSE(CatTimeline::position(missingSecond, 0.75, m));
  // Segments after a loop are never reached, so their clips are never looked up.
  const std::vector<CatSegment> afterLoop{loop("idle"), loop("nope")};
  EXPECT_TRUE(CatTimeline::position(afterLoop, 1000, m));

  // A hand-built clip with fewer durations than frames plays only the timed frames.
  std::map<std::string, CatSpriteClip, std::less<>> odd;
  odd.emplace("idle", CatSpriteClip{"idle", {"a", "b", "c"}, {0.5}, 1});
  odd.emplace("none", CatSpriteClip{"none", {}, {}, 1});
  const CatSpriteManifest oddManifest(std::move(odd));
  const std::vector<CatSegment> idle{loop("idle")};
  // Only the one timed frame plays: 0.7 mod 0.5 = 0.2 lies within frame 0.
  EXPECT_EQ(CatTimeline::position(idle, 0.7, oddManifest)->frame, 0);
  const std::vector<CatSegment> none{loop("none")};
  // A clip with no frames gives no position.
  EXPECT_FALSE(CatTimeline::position(none, 0, oddManifest));
}

TEST(CatClipPlanner, PlansForPoses) {
  using P = CatPose;
  struct Case {
    P to;
    std::optional<P> from;
    CatFacing facing;
    std::vector<CatSegment> plan;
  };
  // Sitting after walking or running first plays stop in the current facing; from any other pose,
  // or none, it goes straight to idle. Walking continues as is from walking, but starts with
  // start_<facing> otherwise. Lounging plays belly frames 0–2 once unless already lounging.
  // Sleeping plays frames 0–3 of sleep once, then loops 4–5.
  const Case cases[] = {
      {P::sitting, P::walking, CatFacing::left, {once("stop_left"), loop("idle")}},
      {P::sitting, P::running, CatFacing::right, {once("stop_right"), loop("idle")}},
      {P::sitting, P::drowsy, CatFacing::right, {loop("idle")}},
      {P::sitting, std::nullopt, CatFacing::right, {loop("idle")}},
      {P::walking, P::walking, CatFacing::right, {loop("walk_right")}},
      {P::walking, std::nullopt, CatFacing::right, {once("start_right"), loop("walk_right")}},
      {P::walking, P::running, CatFacing::left, {once("start_left"), loop("walk_left")}},
      {P::running, P::sitting, CatFacing::left, {loop("run_left")}},
      {P::lounging, P::lounging, CatFacing::left, {loop("belly", {3, 5})}},
      {P::lounging, P::sitting, CatFacing::left, {once("belly", {0, 2}), loop("belly", {3, 5})}},
      {P::drowsy, P::sitting, CatFacing::left, {once("sleep", {0, 0})}},
      {P::sleeping, P::drowsy, CatFacing::left, {once("sleep", {0, 3}), loop("sleep", {4, 5})}},
      {P::waking, P::sleeping, CatFacing::left, {once("wake"), loop("idle")}},
      {P::feeding, std::nullopt, CatFacing::left, {loop("feed")}},
      {P::affection, P::feeding, CatFacing::right, {loop("affection")}},
  };
  for (const Case& c : cases) {
    // toRaw gives each pose's raw name for the trace.
    SCOPED_TRACE(std::string(toRaw(c.to)) + " from " + (c.from ? std::string(toRaw(*c.from)) : "none"));
    EXPECT_EQ(CatClipPlanner::plan(c.to, c.from, c.facing), c.plan);
  }
}

TEST(CatClipPlanner, EdgeTurnsAndJumps) {
  // A turn stops in the current facing, turns and starts toward the opposite side, then loops run
  // or walk depending on the flag.
  EXPECT_EQ(CatClipPlanner::edgeTurn(CatFacing::right, true),
            (std::vector<CatSegment>{once("stop_right"), once("turn_left"), once("start_left"), loop("run_left")}));
  EXPECT_EQ(CatClipPlanner::edgeTurn(CatFacing::left, false),
            (std::vector<CatSegment>{once("stop_left"), once("turn_right"), once("start_right"), loop("walk_right")}));
  EXPECT_EQ(CatClipPlanner::jump(true), (std::vector<CatSegment>{once("jump_up")}));
  EXPECT_EQ(CatClipPlanner::jump(false), (std::vector<CatSegment>{once("jump_down")}));
}
