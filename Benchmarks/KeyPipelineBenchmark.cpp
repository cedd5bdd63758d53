// The per-event work of the input engine's hot path: every event goes
// through the normaliser and the tap state machine, and every key event
// also through the shortcut matcher, as the two taps feed them. The stream
// is a recorded-style mix of modifier taps, typing bursts and chords, with
// eight rules (four taps, four shortcuts). Reports ns/event and the heap
// allocations per event in steady state.

#include <benchmark/benchmark.h>

#include "Support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "PommelboxCore/EventNormalizer.h"
#include "PommelboxCore/KeyStateMachine.h"
#include "PommelboxCore/ShortcutMatcher.h"

using benchmark_support::allocations;

namespace {

using namespace pommelbox;
using MK = ModifierKey;

struct Recorded {
  RawEvent raw;
  bool isRepeat = false;
};


std::vector<Recorded> recordStream(std::size_t count) {
  std::mt19937 rng(1212);
  std::vector<Recorded> events;
  events.reserve(count + 16);
  double t = 1000.0;
  ModifierSet held;
  const auto push = [&](RawEventType type, std::uint16_t code, bool repeat = false) {
    t += 0.02 + static_cast<double>(rng() % 100) / 1000.0;
    // The active tap reads the key code of key events too, so it is kept
    // for every type; the normaliser reads it only for flagsChanged.
    events.push_back({RawEvent{type, code, flagsFor(held), t, false}, repeat});
  };
  const auto modifier = [&](MK k, bool down) {
    if (down) {
      held.insert(k);
    } else {
      held.erase(k);
    }
    push(RawEventType::flagsChanged, keyCode(k));
  };
  while (events.size() < count) {
    switch (rng() % 4) {
      case 0: {  // a tap of a modifier
        const MK k = allModifierKeys[rng() % 8];
        modifier(k, true);
        modifier(k, false);
        break;
      }
      case 1: {  // a typing burst with an occasional capital
        for (std::size_t i = 0, n = 5 + rng() % 20; i < n; ++i) {
          const bool capital = rng() % 8 == 0;
          if (capital) modifier(MK::leftShift, true);
          const auto code = static_cast<std::uint16_t>(rng() % 50);
          push(RawEventType::keyDown, code);
          push(RawEventType::keyUp, code);
          if (capital) modifier(MK::leftShift, false);
        }
        break;
      }
      case 2: {  // a chord, sometimes held long enough to repeat
        const MK k = rng() % 2 ? MK::leftCommand : MK::leftControl;
        modifier(k, true);
        const auto code = static_cast<std::uint16_t>(rng() % 2 ? 40 : 49);
        push(RawEventType::keyDown, code);
        for (std::size_t r = rng() % 4; r > 0; --r) push(RawEventType::keyDown, code, true);
        push(RawEventType::keyUp, code);
        modifier(k, false);
        break;
      }
      default:  // a click
        push(RawEventType::mouseDown, 0);
        break;
    }
  }
  events.resize(count);
  return events;
}

const ModifierSet kTapTriggers{MK::rightCommand, MK::leftOption, MK::rightOption, MK::rightControl};
const std::vector<ShortcutKey> kShortcuts{
    {49, {MK::leftControl}}, {40, {MK::leftCommand}}, {96, {}}, {49, {MK::leftCommand, MK::leftShift}}};

struct Pipeline {
  EventNormalizer normalizer;
  KeyStateMachine machine{kTapTriggers, 0.5};
  ShortcutMatcher matcher{kShortcuts};
  std::uint64_t fired = 0;

  void feed(const Recorded& e) {
    const RawEventType type = e.raw.type;
    if (type == RawEventType::keyDown || type == RawEventType::keyUp) {
      const ShortcutInput input{
          type == RawEventType::keyDown ? ShortcutInput::Kind::keyDown : ShortcutInput::Kind::keyUp, e.raw.keyCode,
          e.raw.flags, e.isRepeat, false};
      const ShortcutDecision d = matcher.handle(input);
      if (d.fire) ++fired;
      if (d.consume) return;
    }
    if (const auto event = normalizer.normalize(e.raw)) {
      if (machine.handle(*event, false).kind() != KeyStateMachine::Decision::Case::passThrough) ++fired;
    }
  }
};

void BM_KeyPipeline(benchmark::State& state) {
  const std::vector<Recorded> stream = recordStream(100000);
  Pipeline pipeline;
  for (const Recorded& e : stream) pipeline.feed(e);  // warm up into steady state
  std::uint64_t allocationsInLoop = 0;
  for (auto _ : state) {
    const std::uint64_t before = allocations.load(std::memory_order_relaxed);
    for (const Recorded& e : stream) pipeline.feed(e);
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
