/*
 * Plays cat animation as an ordered list of clip segments. position walks the segments, passing
 * each finished one-shot's duration on to the next until the elapsed time falls inside one, while
 * a looping segment takes all remaining time. CatClipPlanner builds these lists for pose changes,
 * edge turns and jumps, naming clips by the facing side. Those clips must exist in the manifest,
 * or position gives none.
 */
#include "PommelboxCore/Cat/CatTimeline.h"

#include <algorithm>
#include <cmath>

namespace pommelbox {

std::optional<CatTimeline::Position> CatTimeline::position(std::span<const CatSegment> segments, double elapsed,
                                                           const CatSpriteManifest& manifest) {
  if (segments.empty()) return std::nullopt;
  // A negative, infinite or NaN elapsed time plays from the start.
  const double t = std::isfinite(elapsed) && elapsed >= 0 ? elapsed : 0;
  double start = 0;
  std::int64_t lastHi = 0;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const CatSegment& segment = segments[i];
    const CatSpriteClip* clip = manifest.clip(segment.clip);
    if (clip == nullptr) return std::nullopt;
    // A parsed manifest has one duration per frame; one built by hand might not.
    const auto count = static_cast<std::int64_t>(std::min(clip->frames.size(), clip->durations.size()));
    if (count == 0) return std::nullopt;
    const std::int64_t last = count - 1;
    // The range is forced into the clip: with 4 frames, {3, 5} becomes 3...3 and {5, 7} becomes
    // 3...3; an upper below lower becomes lower.
    const std::int64_t lo = std::min(std::max(segment.frames.lower, std::int64_t{0}), last);
    const std::int64_t hi = std::min(std::max(segment.frames.upper, lo), last);
    lastHi = hi;
    const auto duration = [&](std::int64_t f) { return clip->durations[static_cast<std::size_t>(f)]; };
    double total = 0;
    for (std::int64_t f = lo; f <= hi; ++f) total += duration(f);
    // start is where this segment begins, the summed length of the one-shots before it.
    double local = t - start;
    if (!segment.loops) {
      // A finished one-shot hands its time to the next segment.
      if (local >= total) {
        start += total;
        continue;
      }
    } else {
      if (!(total > 0)) return std::nullopt;  // nothing to loop over
      // A looping segment wraps, e.g. total 0.6 and local 1.0 give 0.4; it never passes time on,
      // so segments after it are not reached.
      local = std::fmod(local, total);
    }
    double sum = 0;
    for (std::int64_t f = lo; f <= hi; ++f) {
      sum += duration(f);
      // Returns the frame whose end first passes local, with that frame's remaining time:
      // durations 0.1 and 0.2 at local 0.15 give the second frame with 0.15 left.
      if (sum > local) return Position{i, segment.clip, f, false, sum - local};
    }
    return std::nullopt;  // only reachable with durations that are not numbers
  }
  // Every segment was a finished one-shot: the last segment's last frame is held, with the flag
  // set and no remaining time.
  return Position{segments.size() - 1, segments.back().clip, lastHi, true, std::nullopt};
}

namespace {

std::string side(CatFacing f) { return f == CatFacing::left ? "left" : "right"; }
CatFacing other(CatFacing f) { return f == CatFacing::left ? CatFacing::right : CatFacing::left; }

}  // namespace

std::vector<CatSegment> CatClipPlanner::plan(CatPose to, std::optional<CatPose> from, CatFacing facing) {
  const std::string dir = side(facing);
  const auto once = [](std::string clip, CatFrameRange r = CatSegment::all) {
    return CatSegment{std::move(clip), r, false};
  };
  const auto loop = [](std::string clip, CatFrameRange r = CatSegment::all) {
    return CatSegment{std::move(clip), r, true};
  };
  switch (to) {
    case CatPose::sitting:
      // The stop clip plays only when the cat was moving; otherwise the idle loop starts at once.
      if (from == CatPose::walking || from == CatPose::running) return {once("stop_" + dir), loop("idle")};
      return {loop("idle")};
    case CatPose::walking:
      if (from == CatPose::walking) return {loop("walk_" + dir)};
      // Starting from any other pose plays the start clip before the walk loop.
      return {once("start_" + dir), loop("walk_" + dir)};
    case CatPose::running: return {loop("run_" + dir)};
    case CatPose::lounging:
      // Frames 0...2 of "belly" lead in once and 3...5 loop; staying in lounging skips the
      // lead-in.
      if (from == CatPose::lounging) return {loop("belly", {3, 5})};
      return {once("belly", {0, 2}), loop("belly", {3, 5})};
    case CatPose::drowsy: return {once("sleep", {0, 0})};
    // Sleeping plays the first four "sleep" frames once, then loops frames 4 and 5; drowsy shows
    // only frame 0 and holds it.
    case CatPose::sleeping: return {once("sleep", {0, 3}), loop("sleep", {4, 5})};
    case CatPose::waking: return {once("wake"), loop("idle")};
    case CatPose::feeding: return {loop("feed")};
    case CatPose::affection: return {loop("affection")};
  }
  return {loop("idle")};
}

std::vector<CatSegment> CatClipPlanner::edgeTurn(CatFacing from, bool running) {
  const std::string f = side(from);
  const std::string o = side(other(from));
  // Stops facing the old side, turns, starts facing the new side, then loops the walk or run that
  // way.
  return {{"stop_" + f, CatSegment::all, false},
          {"turn_" + o, CatSegment::all, false},
          {"start_" + o, CatSegment::all, false},
          {(running ? "run_" : "walk_") + o, CatSegment::all, true}};
}

std::vector<CatSegment> CatClipPlanner::jump(bool up) {
  // One one-shot segment of the whole clip; position then holds its last frame.
  return {{up ? "jump_up" : "jump_down", CatSegment::all, false}};
}

}  // namespace pommelbox
