// The engine's tap entry points, as the two taps call them: every key event
// goes through `processShortcut` (the active tap) and, unless swallowed,
// `process` (the listen-only tap); flags changes and clicks only through
// `process`. Two streams: ordinary typing with chords and clicks (no rule
// fires: the steady state), and the same with modifier taps and shortcuts
// that fire rules. Each runs with the diagnostics recorder off and on.
// Reports ns/event and heap allocations per event.

#include <benchmark/benchmark.h>

#include "Support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <deque>
#include <new>
#include <random>
#include <vector>

#include "PommelboxCore/Diagnostics/DiagnosticsRecorder.h"
#include "PommelboxCore/Engine/EngineCoordinator.h"
#include "PommelboxCore/InputSourceService.h"
#include "PommelboxCore/SecureInput.h"

using benchmark_support::allocations;

namespace {

using namespace pommelbox;
using MK = ModifierKey;

struct Source final : EventSource {
  void start() override {}
  void stop() override {}
};
struct Shortcuts final : ShortcutSource, ModifierStripping {
  ModifierSet stripped;
  void start() override {}
  void stop() override {}
  ModifierSet strippedModifiers() const override { return stripped; }
  void setStrippedModifiers(ModifierSet keys) override { stripped = keys; }
};
struct Service final : InputSourceService {
  std::optional<std::string> current = std::string("a");
  std::optional<std::string> currentID() override { return current; }
  std::unordered_set<std::string> availableSourceIDs() override { return {"a", "b"}; }
  SwitchOutcome switchTo(const std::string& id) override {
    current = id;
    return {id, SelectResult::selected(), true, 1};
  }
};
struct Secure final : SecureInputProviding {
  bool isEnabled() const override { return false; }
};

struct Recorded {
  RawEvent raw;
  bool isRepeat = false;
};


std::vector<Recorded> recordStream(std::size_t count, bool withTriggers) {
  std::mt19937 rng(4711);
  std::vector<Recorded> events;
  events.reserve(count + 64);
  double t = 1000.0;
  ModifierSet held;
  const auto push = [&](RawEventType type, std::uint16_t code, bool repeat = false) {
    t += 0.02 + static_cast<double>(rng() % 100) / 1000.0;
    events.push_back({RawEvent{type, code, flagsFor(held), t, false}, repeat});
  };
  const auto modifier = [&](MK k, bool down) {
    down ? held.insert(k) : held.erase(k);
    push(RawEventType::flagsChanged, keyCode(k));
  };
  while (events.size() < count) {
    switch (rng() % 4) {
      case 0: {
        // A tap: of a rule's key only in the stream with triggers; else of
        // a key no rule watches.
        const MK k = withTriggers ? MK::rightCommand : MK::leftShift;
        modifier(k, true);
        modifier(k, false);
        break;
      }
      case 1:
        for (std::size_t i = 0, n = 5 + rng() % 20; i < n; ++i) {
          const bool capital = rng() % 8 == 0;
          if (capital) modifier(MK::leftShift, true);
          const auto code = static_cast<std::uint16_t>(rng() % 30);
          push(RawEventType::keyDown, code);
          push(RawEventType::keyUp, code);
          if (capital) modifier(MK::leftShift, false);
        }
        break;
      case 2: {
        // A chord: Command+K fires the shortcut rule; Command+J is passed.
        modifier(MK::leftCommand, true);
        const auto code = static_cast<std::uint16_t>(withTriggers && rng() % 2 ? 40 : 38);
        push(RawEventType::keyDown, code);
        for (std::size_t r = rng() % 4; r > 0; --r) push(RawEventType::keyDown, code, true);
        push(RawEventType::keyUp, code);
        modifier(MK::leftCommand, false);
        break;
      }
      default:
        push(RawEventType::mouseDown, 0);
        break;
    }
  }
  events.resize(count);
  return events;
}

Rule rule(std::string id, Trigger trigger) {
  Rule r;
  r.id = std::move(id);
  r.trigger = trigger;
  r.action = Action::toggle({"a", "a"}, {"b", "b"});
  r.switchOnPress = false;
  return r;
}

void run(benchmark::State& state, bool withTriggers, bool recording) {
  const std::vector<Recorded> stream = recordStream(100000, withTriggers);
  auto source = std::make_shared<Source>();
  auto shortcuts = std::make_shared<Shortcuts>();
  double now = 0;
  std::deque<std::function<void()>> work;
  auto engine = EngineCoordinator::make({source, shortcuts, std::make_shared<Service>(), std::make_shared<Secure>(),
                                         nullptr, 0.5, [&now] { return now; },
                                         [&work](std::function<void()> job) { work.push_back(std::move(job)); }});
  Config config;
  config.rules = {rule("tap", Trigger::modifierTap(MK::rightCommand)),
                  rule("chord", Trigger::shortcut(ShortcutKey{40, {MK::leftCommand}})),
                  rule("press", Trigger::modifierTap(MK::rightOption))};
  config.rules[2].switchOnPress = true;
  engine->apply(config);
  engine->start();
  auto recorder = std::make_shared<DiagnosticsRecorder>();
  if (recording) recorder->startRecording();
  engine->setDiagnostics(recorder);

  const auto feed = [&](const Recorded& e) {
    now = e.raw.timestamp;
    const RawEventType type = e.raw.type;
    if (type == RawEventType::keyDown || type == RawEventType::keyUp) {
      const ShortcutInput input{
          type == RawEventType::keyDown ? ShortcutInput::Kind::keyDown : ShortcutInput::Kind::keyUp, e.raw.keyCode,
          e.raw.flags, e.isRepeat, false};
      if (engine->processShortcut(input)) return;
    }
    RawEvent raw = e.raw;
    if (type != RawEventType::flagsChanged) raw.keyCode = 0;
    engine->process(raw);
  };
  // Warm up: fills the recorder to its capacity and the queue to its size.
  for (const Recorded& e : stream) feed(e);
  while (!work.empty()) {
    work.front()();
    work.pop_front();
  }

  std::size_t i = 0;
  std::uint64_t events = 0;
  const std::uint64_t before = allocations.load();
  for (auto _ : state) {
    feed(stream[i]);
    if (++i == stream.size()) i = 0;
    ++events;
    if (!work.empty()) {
      state.PauseTiming();
      while (!work.empty()) {
        work.front()();
        work.pop_front();
      }
      state.ResumeTiming();
    }
  }
  const std::uint64_t after = allocations.load();
  state.counters["allocs/event"] =
      benchmark::Counter(static_cast<double>(after - before) / static_cast<double>(events));
  state.SetItemsProcessed(static_cast<std::int64_t>(events));
}

void BM_TypingRecordingOff(benchmark::State& state) { run(state, false, false); }
void BM_TypingRecordingOn(benchmark::State& state) { run(state, false, true); }
void BM_WithTriggersRecordingOff(benchmark::State& state) { run(state, true, false); }
void BM_WithTriggersRecordingOn(benchmark::State& state) { run(state, true, true); }

BENCHMARK(BM_TypingRecordingOff);
BENCHMARK(BM_TypingRecordingOn);
BENCHMARK(BM_WithTriggersRecordingOff);
BENCHMARK(BM_WithTriggersRecordingOn);

}  // namespace

BENCHMARK_MAIN();
