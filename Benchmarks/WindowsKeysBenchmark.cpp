// The per-event work of the Windows keys tap's callback and of the scroll
// tap's callback, called directly as the event system calls them, with fake
// focus probes (the Accessibility queries are bounded by their own
// time-out and are not what is measured here). Each stream is replayed
// over and over after a warm-up; reports ns/event and heap allocations per
// event in steady state.

#include <benchmark/benchmark.h>

#include "Support/AllocationCounter.h"

#include <memory>
#include <vector>

#include "Platform/Accessibility/Accessibility.h"
#include "Platform/Events/EventSystem.h"
#include "Platform/Events/KeyCodes.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "PommelboxCore/Engine/TextEditingProbing.h"
#include "PommelboxCore/Pro/ScrollTap.h"
#include "PommelboxCore/WindowsKeys/FocusProbes.h"
#include "PommelboxCore/WindowsKeys/WindowsKeysTap.h"

using benchmark_support::allocations;

namespace {

using namespace pommelbox;
using platform::Event;
using platform::EventField;
using platform::EventType;

// Both probes always answer true, so the tap acts as if a text field and a file view had focus,
// with no Accessibility query made.
struct TrueTextProbe : TextEditingProbing {
  bool isTextEditingFocused() override { return true; }
};
struct TrueFileViewProbe : FileViewFocusProbing {
  bool isFileViewFocused() override { return true; }
};

// Flag words put on the generated events: lControl for held-control chords, fnKey for the home and
// end streams.
constexpr std::uint64_t lControl = 0x40001, fnKey = platform::keys::functionFlag;

// The autorepeat field is 1 only for repeats, and the source user data is set to 0 explicitly
// rather than left to the event's default.
Event key(std::uint16_t keyCode, bool down, std::uint64_t flags, bool repeat = false) {
  Event e = Event::keyboard(keyCode, down, flags);
  e.setIntegerField(EventField::keyboardAutorepeat, repeat ? 1 : 0);
  e.setIntegerField(EventField::eventSourceUserData, 0);
  return e;
}

// Down and up of each key, with the flags held throughout.
std::vector<Event> presses(const std::vector<std::uint16_t>& keyCodes, std::uint64_t flags) {
  // Two events per key code: 16 codes give 32 events.
  std::vector<Event> events;
  for (std::uint16_t k : keyCodes) {
    events.push_back(key(k, true, flags));
    events.push_back(key(k, false, flags));
  }
  return events;
}

// Members are built in declaration order, so the clock exists before the run loop and the loop
// before the queue and event system that take it.
struct Setup {
  platform::ManualClock clock{1000};
  platform::RunLoop loop{clock};
  platform::DispatchQueue mainQueue{"main", loop};
  std::shared_ptr<platform::EventSystem> system = std::make_shared<platform::EventSystem>(loop);
  std::shared_ptr<platform::Accessibility> accessibility = std::make_shared<platform::Accessibility>();
};

// Replays `feed` (one pass over a stream of `count` events) after a warm-up
// and reports the time and the heap allocations per event.
template <class Feed>
void measure(benchmark::State& state, std::size_t count, const Feed& feed) {
  // 100 untimed passes first, so the allocation count covers only the steady state.
  for (int i = 0; i < 100; ++i) feed();  // warm up into steady state
  std::uint64_t allocationsInLoop = 0;
  for (auto _ : state) {
    // The counter is global, so any allocation made during feed() is counted, whatever makes it.
    const std::uint64_t before = allocations.load(std::memory_order_relaxed);
    feed();
    allocationsInLoop += allocations.load(std::memory_order_relaxed) - before;
  }
  const auto events = static_cast<double>(count) * static_cast<double>(state.iterations());
  state.SetItemsProcessed(static_cast<std::int64_t>(events));
  // kIsRate divides the event count by the elapsed time and kInvert flips it, so this reports
  // seconds per event.
  state.counters["ns/event"] = benchmark::Counter(events, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // Zero here means no heap allocation in steady state; 64 allocations over 32,000 events would
  // read 0.002.
  state.counters["allocs/event"] = static_cast<double>(allocationsInLoop) / events;
}

void replay(benchmark::State& state, const WindowsKeysContext& context, const std::vector<Event>& stream) {
  Setup setup;
  auto tap = std::make_shared<WindowsKeysTap>(setup.system, setup.accessibility, setup.mainQueue);
  tap->textProbe = std::make_shared<TrueTextProbe>();
  tap->fileViewProbe = std::make_shared<TrueFileViewProbe>();
  tap->update(context);
  Event event;
  std::uint64_t swallowed = 0;
  const auto feed = [&] {
    for (const Event& e : stream) {
      // Each event is copied into `event` first because receive takes it by reference and may
      // change it, while `stream` must stay intact for the next pass.
      event = e;
      // Drops are counted and kept alive only so that the calls and their results are not
      // optimized away.
      if (tap->receive(e.type(), event) == platform::TapResult::drop) ++swallowed;
      benchmark::DoNotOptimize(event);
    }
  };
  measure(state, stream.size(), feed);
  benchmark::DoNotOptimize(swallowed);
}

WindowsKeysContext editorContext() {
  WindowsKeysContext context;
  context.frontmostBundleID = "com.apple.TextEdit";
  // Starts from the default exclusions, as the controller would hand them over.
  for (std::string_view id : WindowsKeysContext::defaultExcludedBundleIDs) context.excludedBundleIDs.emplace(id);
  context.reservedKeyCodes = {54, 61};
  context.disabledShortcuts = {WindowsShortcut::print};
  return context;
}

void BM_WindowsKeysLetters(benchmark::State& state) {
  // 16 key codes with no flags held, so 32 events per pass.
  replay(state, editorContext(), presses({4, 14, 37, 37, 31, 49, 13, 31, 15, 37, 2, 49, 0, 1, 3, 5}, 0));
}
BENCHMARK(BM_WindowsKeysLetters);

void BM_WindowsKeysShortcuts(benchmark::State& state) {
  // 12 key codes with lControl held, so 24 events per pass.
  replay(state, editorContext(), presses({8, 9, 7, 6, 16, 0, 1, 3, 45, 17, 13, 35}, lControl));
}
BENCHMARK(BM_WindowsKeysShortcuts);

void BM_WindowsKeysRepeats(benchmark::State& state) {
  // One first press, 30 autorepeats and a release: 32 events.
  std::vector<Event> stream{key(8, true, lControl)};
  for (int i = 0; i < 30; ++i) stream.push_back(key(8, true, lControl, true));
  stream.push_back(key(8, false, lControl));
  replay(state, editorContext(), stream);
}
BENCHMARK(BM_WindowsKeysRepeats);

void BM_WindowsKeysHomeInText(benchmark::State& state) {
  namespace keys = platform::keys;
  // Home and end with only fn held, then arrows, home and end with control and fn held: 16 events
  // in all.
  std::vector<Event> stream = presses({keys::home, keys::end, keys::home, keys::end}, fnKey);
  const std::vector<Event> words =
      presses({keys::leftArrow, keys::rightArrow, keys::home, keys::end}, lControl | fnKey);
  stream.insert(stream.end(), words.begin(), words.end());
  replay(state, editorContext(), stream);
}
BENCHMARK(BM_WindowsKeysHomeInText);

void BM_WindowsKeysFinderKeys(benchmark::State& state) {
  WindowsKeysContext context = editorContext();
  // Same context as the editor, but with Finder in front.
  context.frontmostBundleID = "com.apple.finder";
  std::vector<Event> stream = presses({36, 76, 117, 120}, 0);
  // One more key pressed under a different flag word, appended after the four plain keys: 10
  // events in all.
  const std::vector<Event> newFolder = presses({45}, 0x60003);
  stream.insert(stream.end(), newFolder.begin(), newFolder.end());
  replay(state, context, stream);
}
BENCHMARK(BM_WindowsKeysFinderKeys);

void BM_ScrollTap(benchmark::State& state) {
  Setup setup;
  // An in-memory defaults domain with natural scrolling turned on, so nothing is read from the
  // real settings.
  auto global = platform::DefaultsDomain::ephemeral("global");
  (void)global->set(ScrollTap::naturalScrollingKey, true);
  ScrollTap tap(setup.system, setup.accessibility, global);
  tap.update(ScrollDirection::traditional, ScrollDirection::natural);
  std::vector<Event> stream;
  // 64 events whose deltas cycle through -2 to 2: i = 0 gives a line delta of -2, a point delta of
  // -20 and a fixed-point delta of -1.0, and the phase alternates between 0 and 2.
  for (int i = 0; i < 64; ++i) {
    Event e(EventType::scrollWheel);
    e.setIntegerField(EventField::scrollPhase, i % 2 == 0 ? 0 : 2);
    e.setIntegerField(EventField::scrollMomentumPhase, 0);
    e.setIntegerField(EventField::scrollDeltaAxis1, i % 5 - 2);
    e.setIntegerField(EventField::scrollDeltaAxis2, 0);
    e.setIntegerField(EventField::scrollPointDeltaAxis1, 10 * (i % 5 - 2));
    e.setIntegerField(EventField::scrollPointDeltaAxis2, 0);
    e.setDoubleField(EventField::scrollFixedPtDeltaAxis1, 0.5 * (i % 5 - 2));
    e.setDoubleField(EventField::scrollFixedPtDeltaAxis2, 0);
    stream.push_back(e);
  }
  Event event;
  // 120 events a second, so the system setting is read about every 120th.
  const auto feed = [&] {
    for (const Event& e : stream) {
      // The manual clock moves 1/120 s per event, so one 64-event pass covers about 0.53 s.
      setup.clock.advance(1.0 / 120);
      event = e;
      tap.receive(EventType::scrollWheel, event);
      benchmark::DoNotOptimize(event);
    }
  };
  measure(state, stream.size(), feed);
}
BENCHMARK(BM_ScrollTap);

}  // namespace

// A single entry point runs every benchmark registered in this file.
BENCHMARK_MAIN();
