// The per-event work of the input engine's hot path: every event goes
// through the normaliser and the tap state machine, and every key event
// also through the shortcut matcher, as the two taps feed them. The stream
// is a recorded-style mix of modifier taps, typing bursts and chords, with
// eight rules (four taps, four shortcuts). Reports ns/event and the heap
// allocations per event in steady state.

#include <benchmark/benchmark.h>

#include "Support/AllocationCounter.h"
#include "Support/KeyStream.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "PommelboxCore/Keys/EventNormalizer.h"
#include "PommelboxCore/Keys/KeyStateMachine.h"
#include "PommelboxCore/Keys/ShortcutMatcher.h"

using benchmark_support::allocations;

namespace {

using namespace pommelbox;
using MK = ModifierKey;

using benchmark_support::RecordedEvent;

std::vector<RecordedEvent> recordStream(std::size_t count) {
  benchmark_support::KeyStreamShape shape;
  shape.seed = 1212;
  shape.typedKeyCodes = 50;
  shape.tappedModifier = [](std::mt19937& rng) { return allModifierKeys[rng() % 8]; };
  shape.chordModifier = [](std::mt19937& rng) { return rng() % 2 ? MK::leftCommand : MK::leftControl; };
  shape.chordKey = [](std::mt19937& rng) { return static_cast<std::uint16_t>(rng() % 2 ? 40 : 49); };
  return benchmark_support::recordKeyStream(count, shape);
}

const ModifierSet kTapTriggers{MK::rightCommand, MK::leftOption, MK::rightOption, MK::rightControl};
const std::vector<ShortcutKey> kShortcuts{
    {49, {MK::leftControl}}, {40, {MK::leftCommand}}, {96, {}}, {49, {MK::leftCommand, MK::leftShift}}};

struct Pipeline {
  EventNormalizer normalizer;
  KeyStateMachine machine{kTapTriggers, 0.5};
  ShortcutMatcher matcher{kShortcuts};
  std::uint64_t fired = 0;

  void feed(const RecordedEvent& e) {
    if (const auto input = benchmark_support::shortcutInput(e)) {
      const ShortcutDecision d = matcher.handle(*input);
      if (d.fire) ++fired;
      if (d.consume) return;
    }
    if (const auto event = normalizer.normalize(e.raw)) {
      if (machine.handle(*event, false).kind() != KeyStateMachine::Decision::Case::passThrough) ++fired;
    }
  }
};

void BM_KeyPipeline(benchmark::State& state) {
  const std::vector<RecordedEvent> stream = recordStream(100000);
  Pipeline pipeline;
  for (const RecordedEvent& e : stream) pipeline.feed(e);  // warm up into steady state
  std::uint64_t allocationsInLoop = 0;
  for (auto _ : state) {
    const std::uint64_t before = allocations.load(std::memory_order_relaxed);
    for (const RecordedEvent& e : stream) pipeline.feed(e);
    allocationsInLoop += allocations.load(std::memory_order_relaxed) - before;
    benchmark::DoNotOptimize(pipeline.fired);
  }
  const auto events = static_cast<double>(stream.size()) * static_cast<double>(state.iterations());
  state.SetItemsProcessed(static_cast<std::int64_t>(events));
  state.counters["ns/event"] = benchmark::Counter(events, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs/event"] = static_cast<double>(allocationsInLoop) / events;
  state.counters["recognised"] = static_cast<double>(pipeline.fired);
}
BENCHMARK(BM_KeyPipeline)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
