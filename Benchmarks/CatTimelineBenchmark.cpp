// The cat asks its timeline for the shown frame on every redraw and its gaze
// on every pointer tick; both must stay cheap and allocate nothing. The
// counter below replaces the global allocation functions to prove it.

#include <benchmark/benchmark.h>

#include "Support/AllocationCounter.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "PommelboxCore/Cat/CatBehavior.h"
#include "PommelboxCore/Cat/CatGaze.h"
#include "PommelboxCore/Cat/CatTimeline.h"

using benchmark_support::allocations;

namespace {

using namespace pommelbox;

// Builds a manifest of eighteen clips: sixteen of eight frames at 0.08 s each, then belly with six
// at 0.2 s and sleep with six at 0.4 s. Each frame is named after its clip and index, so idle runs
// from idle_0 to idle_7.
CatSpriteManifest sampleManifest() {
  std::map<std::string, CatSpriteClip, std::less<>> clips;
  auto add = [&](const std::string& name, std::size_t frames, double seconds) {
    CatSpriteClip clip{name, {}, {}, 1};
    for (std::size_t i = 0; i < frames; ++i) {
      clip.frames.push_back(name + "_" + std::to_string(i));
      clip.durations.push_back(seconds);
    }
    clips.emplace(name, std::move(clip));
  };
  for (const char* name :
       {"idle", "stop_left", "stop_right", "start_left", "start_right", "walk_left", "walk_right", "run_left",
        "run_right", "turn_left", "turn_right", "wake", "feed", "affection", "jump_up", "jump_down"})
    add(name, 8, 0.08);
  add("belly", 6, 0.2);
  add("sleep", 6, 0.4);
  return CatSpriteManifest(std::move(clips));
}

// Reports allocations per call as a counter; the program fails if any.
void reportAllocations(benchmark::State& state, std::size_t before) {
  // The difference is the total over all iterations. kAvgIterations divides it by the iteration
  // count, so 3 allocations over 1,000,000 calls shows 0.000003, yet any nonzero total still fails
  // the run.
  const std::size_t perCall = (allocations.load() - before);
  state.counters["allocs_per_call"] =
      benchmark::Counter(static_cast<double>(perCall), benchmark::Counter::kAvgIterations);
  if (perCall != 0) state.SkipWithError("allocated during the measured calls");
}

// Asks for the position 60 times a second from `start` on, as redraws do.
void measurePositions(benchmark::State& state, const std::vector<CatSegment>& plan, double start) {
  // Built before `before` is read, so the manifest's own allocations stay out of the count.
  const CatSpriteManifest manifest = sampleManifest();
  double t = start;
  const std::size_t before = allocations.load();
  for (auto _ : state) {
    auto p = CatTimeline::position(plan, t, manifest);
    benchmark::DoNotOptimize(p);
    // 0.0167 s is about one sixtieth of a second, so 60 calls move t by 1.002 s.
    t += 0.0167;
  }
  reportAllocations(state, before);
}

void BM_TimelinePosition(benchmark::State& state) {
  // Arg(0) and Arg(1) run the same turn to the right, with edgeTurn's flag off and then on.
  measurePositions(state, CatClipPlanner::edgeTurn(CatFacing::right, state.range(0) != 0), 0);
}
BENCHMARK(BM_TimelinePosition)->Arg(0)->Arg(1);

void BM_TimelineLongLoop(benchmark::State& state) {
  // Starting at a million seconds, every query lands far past the plan's start.
  measurePositions(state, CatClipPlanner::plan(CatPose::sleeping, CatPose::drowsy, CatFacing::left), 1e6);
}
BENCHMARK(BM_TimelineLongLoop);

void BM_Gaze(benchmark::State& state) {
  double x = -300;
  const std::size_t before = allocations.load();
  for (auto _ : state) {
    // The pointer moves along a line past a fixed origin: x = -300 gives y = 210, and x = 300
    // gives y = 30.
    int f = CatGaze::frame({0, 0}, {x, 120 - x * 0.3}, 40);
    benchmark::DoNotOptimize(f);
    x = x > 300 ? -300 : x + 1.7;
  }
  reportAllocations(state, before);
}
BENCHMARK(BM_Gaze);

void BM_BehaviorUpdate(benchmark::State& state) {
  CatBehavior cat(CatBehavior::Configuration(45, 120, 15, 40, 12, 20, 3));
  double now = 1000;
  const std::size_t before = allocations.load();
  for (auto _ : state) {
    // now grows by 0.25 per call, so the second argument wraps from 150 back to 0 every 600 calls.
    CatPose pose = cat.update(now, std::fmod(now, 150.0), false, false);
    benchmark::DoNotOptimize(pose);
    now += 0.25;
  }
  reportAllocations(state, before);
}
BENCHMARK(BM_BehaviorUpdate);

void BM_AlphaMaskHit(benchmark::State& state) {
  std::vector<std::uint8_t> alpha(48 * 48);
  // The cast keeps only the low byte, so the values jump around: alpha[7] is 259 mod 256 = 3.
  for (std::size_t i = 0; i < alpha.size(); ++i) alpha[i] = static_cast<std::uint8_t>(i * 37);
  const auto mask = CatAlphaMask::make(48, 48, alpha);
  double x = 0;
  const std::size_t before = allocations.load();
  for (auto _ : state) {
    bool hit = mask->contains({x, 60 - x / 2}, {120, 120}, 40);
    benchmark::DoNotOptimize(hit);
    // x steps by 0.7 from 0 and restarts once it passes 119, while y falls from 60 towards 0.
    x = x > 119 ? 0 : x + 0.7;
  }
  reportAllocations(state, before);
}
BENCHMARK(BM_AlphaMaskHit);

}  // namespace

BENCHMARK_MAIN();
