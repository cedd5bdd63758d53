// Costs of the main-thread machinery: a main-queue hop, a timer's life, a
// distributed notification's round trip through the process's own socket.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/DistributedNotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"

namespace {

using namespace platform;

// Posts `batch` closures, then drains them with one runPending, so items per second measure the
// cost of each closure with the batch's drain shared among them. Arg 1 is a single hop and Arg
// 1000 a full queue. The ManualClock keeps time from moving.
void BM_MainQueueHop(benchmark::State& state) {
  ManualClock clock;
  RunLoop loop{clock};
  const auto batch = state.range(0);
  std::int64_t ran = 0;
  for (auto _ : state) {
    for (std::int64_t i = 0; i < batch; ++i) loop.post([&ran] { ++ran; });
    loop.runPending();
  }
  benchmark::DoNotOptimize(ran);
  state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_MainQueueHop)->Arg(1)->Arg(1000);

// Many live timers (as the app has a dozen) each scheduled, fired once, gone.
void BM_OneShotTimers(benchmark::State& state) {
  ManualClock clock;
  RunLoop loop{clock};
  const auto count = state.range(0);
  std::int64_t fired = 0;
  for (auto _ : state) {
    for (std::int64_t i = 0; i < count; ++i) {
      // Timer i is due (i + 1) ms ahead, so with count 16 the deadlines run from 1 to 16 ms, and
      // runUntil's bound of now + 16 ms reaches the last one.
      loop.addTimer(
          0.001 * static_cast<double>(i + 1), false, [&fired] { ++fired; }, RunLoop::commonModes);
    }
    loop.runUntil(clock.now() + 0.001 * static_cast<double>(count));
  }
  benchmark::DoNotOptimize(fired);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_OneShotTimers)->Arg(16)->Arg(256);

void BM_DistributedRoundTrip(benchmark::State& state) {
  char pattern[] = "/tmp/pommelbox-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string folder = std::string(pattern) + "/notifications";
  {
    // The loop and center live in this block so that both are destroyed before the folder is
    // removed below.
    RunLoop loop;
    DistributedNotificationCenter center{{folder, &loop}};
    bool received = false;
    auto token = center.addObserver("bench", std::nullopt, [&received](const auto&) { received = true; });
    const PlistValue::Dictionary state_{{"mode", "korean"}, {"enabled", true}, {"count", 3}};
    for (auto _ : state) {
      // Reset first, so that the last delivery cannot end this iteration's run at once; each
      // iteration then covers a post and the wait for its own delivery.
      received = false;
      center.post("bench", std::nullopt, state_);
      loop.run([&received] { return received; });
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(pattern, ec);
}
// Real time, because the wait for the socket blocks rather than spins.
BENCHMARK(BM_DistributedRoundTrip)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
