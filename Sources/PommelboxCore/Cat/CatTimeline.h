#pragma once
// What the cat plays: a plan of segments, each a range of one sprite clip's
// frames played once or looped; the timeline that finds the frame shown at a
// moment; and the planner that builds plans for poses, edge turns and jumps.

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "PommelboxCore/Cat/CatBehavior.h"
#include "PommelboxCore/Cat/CatSpriteManifest.h"

namespace pommelbox {

struct CatFrameRange {
  std::int64_t lower = 0;
  std::int64_t upper = 0;  // inclusive
  bool operator==(const CatFrameRange&) const = default;
};

struct CatSegment {
  // Every frame of the clip.
  static constexpr CatFrameRange all{0, std::numeric_limits<std::int64_t>::max()};

  std::string clip;
  CatFrameRange frames = all;
  bool loops = false;  // a looping segment repeats for ever
  bool operator==(const CatSegment&) const = default;
};

namespace CatTimeline {

struct Position {
  std::size_t segment = 0;
  std::string_view clip;  // the segment's clip name; valid while the plan lives
  std::int64_t frame = 0;
  bool finished = false;
  std::optional<double> untilNextFrame;  // none once finished
  bool operator==(const Position&) const = default;
};

// The frame shown `elapsed` seconds after the plan started; none for an
// empty plan or when a segment it reaches names a clip the manifest lacks.
// Allocates nothing: it runs on every redraw.
std::optional<Position> position(std::span<const CatSegment> segments, double elapsed,
                                 const CatSpriteManifest& manifest);

}  // namespace CatTimeline

namespace CatClipPlanner {

std::vector<CatSegment> plan(CatPose to, std::optional<CatPose> from, CatFacing facing);
std::vector<CatSegment> edgeTurn(CatFacing from, bool running);
std::vector<CatSegment> jump(bool up);

}  // namespace CatClipPlanner

}  // namespace pommelbox
