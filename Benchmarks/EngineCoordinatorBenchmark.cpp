// The engine's tap entry points, as the two taps call them: every key event
// goes through `processShortcut` (the active tap) and, unless swallowed,
// `process` (the listen-only tap); flags changes and clicks only through
// `process`. Two streams: ordinary typing with chords and clicks (no rule
// fires: the steady state), and the same with modifier taps and shortcuts
// that fire rules. Each runs with the diagnostics recorder off and on.
// Reports ns/event and heap allocations per event.

#include <benchmark/benchmark.h>

#include "Support/AllocationCounter.h"
#include "Support/KeyStream.h"

#include <atomic>
#include <cstdlib>
#include <deque>
#include <new>
#include <vector>

#include "PommelboxCore/Engine/DiagnosticsRecorder.h"
#include "PommelboxCore/Engine/EngineCoordinator.h"
#include "PommelboxCore/InputSources/InputSourceService.h"
#include "PommelboxCore/System/SecureInput.h"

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

using benchmark_support::RecordedEvent;

std::vector<RecordedEvent> recordStream(std::size_t count, bool withTriggers) {
  benchmark_support::KeyStreamShape shape;
  shape.seed = 4711;
  shape.typedKeyCodes = 30;
  // Taps of a rule's key only in the stream with triggers; else of a key no
  // rule watches.
  shape.tappedModifier = [withTriggers](std::mt19937&) { return withTriggers ? MK::rightCommand : MK::leftShift; };
  shape.chordModifier = [](std::mt19937&) { return MK::leftCommand; };
  // Command+K fires the shortcut rule; Command+J is passed.
  shape.chordKey = [withTriggers](std::mt19937& rng) {
    return static_cast<std::uint16_t>(withTriggers && rng() % 2 ? 40 : 38);
  };
  return benchmark_support::recordKeyStream(count, shape);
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
  const std::vector<RecordedEvent> stream = recordStream(100000, withTriggers);
  auto source = std::make_shared<Source>();
  auto shortcuts = std::make_shared<Shortcuts>();
  double now = 0;
  std::deque<std::function<void()>> work;
  auto engine = EngineCoordinator::create({source, shortcuts, std::make_shared<Service>(), std::make_shared<Secure>(),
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

  const auto feed = [&](const RecordedEvent& e) {
    now = e.raw.timestamp;
    if (const auto input = benchmark_support::shortcutInput(e); input && engine->processShortcut(*input)) return;
    RawEvent raw = e.raw;
    if (raw.type != RawEventType::flagsChanged) raw.keyCode = 0;
    engine->process(raw);
  };
  // Warm up: fills the recorder to its capacity and the queue to its size.
  for (const RecordedEvent& e : stream) feed(e);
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
