// The drawer's clipboard tab at its largest: 2000 entries holding 20 MiB in
// all. What one keystroke in the drawer's filter costs: filtering the
// history and favourites (ignoring case and accents) and laying the tab out
// again, for a filter typed in ASCII letters (target under 50 ms per
// keystroke) and one typed in Korean (reported). Every entry's text is
// folded once (case and accents) for the filter, starting when the tab
// shows; the first keystroke, typed the moment the tab shows, waits for
// that and is reported on its own as first_ms, with the heap that the tab's
// showing and that keystroke kept as first_heap_MiB. heap_MiB is all the
// heap in use after the run: the history, the tab's mirror of it and what
// the filter keeps. processors is how many the folding could use. The first
// keystroke typed a moment after the tab shows is reported apart.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/AppKit/Pasteboard.h"
#include "Platform/AppKit/Workspace.h"
#include "Platform/Concurrency/ConcurrentPerform.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Views/ViewHost.h"
#include "Platform/Views/Views.h"
#include "PommelboxCore/Storage/ClipboardFavoritesStore.h"
#include "PommelboxCore/Storage/ClipboardHistoryStore.h"
#include "PommelboxUI/Notes/ClipboardView.h"
#include "PommelboxUI/Notes/ClipboardViewModel.h"
#include "PommelboxUI/Notes/ClipboardWatcher.h"
#include "PommelboxUI/Notes/LiveClipboardSource.h"
#include "PommelboxUI/Notes/NotesSettings.h"

namespace {

using namespace pommelbox;
using Clock = std::chrono::steady_clock;

constexpr int kEntries = 2000;
constexpr std::size_t kEntryBytes = 20971520 / kEntries - 64;

// About 10 KiB of text: English prose with a Korean sentence now and then,
// and a word that marks the entry so some filters find a few and others many.
std::string entryText(int n) {
  static const std::vector<std::string> words = {
      "the",    "meeting", "moved", "to",     "room", "forty", "two",    "please", "bring",  "the",
      "budget", "draft",   "and",   "notes",  "Café", "naïve", "résumé", "final",  "report", "quarter",
      "회의는", "다음",    "주",    "화요일", "오후", "세시",  "회의실", "예약",   "번호는", "사천이십일"};
  std::string text = "entry" + std::to_string(n) + " ";
  for (std::size_t i = static_cast<std::size_t>(n); text.size() < kEntryBytes; ++i) {
    text += words[(i * 7 + static_cast<std::size_t>(n)) % words.size()];
    text += (i % 17 == 0) ? "\n" : " ";
  }
  return text;
}

struct Tab {
  explicit Tab(const std::string& name) : folder(std::filesystem::temp_directory_path() / name) {
    std::filesystem::create_directories(folder);
    settings->setClipboardEnabled(true);
    settings->setMaxCount(kEntries);
    for (int n = 0; n < kEntries; ++n) history->add(entryText(n), n % 3 == 0 ? std::optional("Notes") : std::nullopt);
    // Written once, not once per entry, and before anything is measured:
    // the delayed save that the last additions scheduled is let run too, so
    // that no write shares the core with the keystrokes.
    history->flush();
    std::this_thread::sleep_for(std::chrono::duration<double>(ClipboardHistoryStore::saveDelay + 0.1));
    (void)writeQueue->sync([] {});  // the tab owns the queue: the job runs
    favorites->add("회의실 예약 번호 4021", "Room");
    favorites->add("pommelfield@example.com", "Work mail");
    model = ClipboardViewModel::create(history, watcher, settings, favorites, [](double, std::function<void()>) {});
  }
  ~Tab() { std::filesystem::remove_all(folder); }

  std::filesystem::path folder;
  double now = 1.8e9;
  std::shared_ptr<platform::DispatchQueue> writeQueue =
      std::make_shared<platform::DispatchQueue>("bench-clipboard-write");
  std::shared_ptr<NotesSettings> settings = NotesSettings::ephemeral();
  std::shared_ptr<ClipboardHistoryStore> history = ClipboardHistoryStore::create(
      (folder / "history.json").string(), 30 * 86400.0, kEntries, 20971520, writeQueue, [this] { return now; });
  std::shared_ptr<ClipboardFavoritesStore> favorites =
      std::make_shared<ClipboardFavoritesStore>((folder / "favorites.json").string(), [this] { return now; });
  platform::RunLoop loop;
  std::shared_ptr<ClipboardWatcher> watcher =
      ClipboardWatcher::create(std::make_shared<LiveClipboardSource>(std::make_shared<platform::Pasteboard>(),
                                                                     std::make_shared<platform::Workspace>()),
                               history, settings, loop);
  std::shared_ptr<ClipboardViewModel> model;
};

// Heap bytes in use (glibc), mapped blocks included.
double heapInUseMiB() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd) / 1048576.0;
}

double percentile(std::vector<double> samples, double p) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  const auto k = static_cast<std::size_t>(std::lround(p * static_cast<double>(samples.size() - 1)));
  return samples[std::min(k, samples.size() - 1)];
}

// Each prefix of `typed` in turn, as the keys come: the tab filters and lays
// out again for each.
void keystrokes(benchmark::State& state, const std::vector<std::string>& typed) {
  static Tab tab("pommelbox-bench-clipboard");
  static std::optional<double> first;  // the first keystroke of the process, for either filter
  static double firstHeap = 0;
  if (!first) {
    // The text engine loads its fonts at its first layout; done beforehand
    // so that first_heap_MiB counts the tab alone.
    using namespace platform::views;
    ViewHost warm({332, 380}, [] {
      return VStack({Text("entry 회의실 Café").font(TextStyle::body),
                     Text("entry 회의실 Café").font(TextStyle::callout),
                     Text("Notes · 1 min").font(TextStyle::caption)});
    });
    warm.rebuild();
  }
  const double heapBeforeTab = first ? 0 : heapInUseMiB();
  std::string query;
  platform::views::ViewHost host({332, 380}, [&] {
    return platform::views::component<ClipboardView>(
        tab.model, [&query] { return query; }, DrawerTabContext{[] { return 1.8e9 + 60; }, "en_US", {}});
  });
  host.rebuild();
  std::vector<double> samples;
  std::size_t shown = 0;
  for (auto _ : state) {
    for (const std::string& prefix : typed) {
      query = prefix;
      const auto start = Clock::now();
      host.rebuild();
      shown = tab.model->visible(query).size();
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      if (!first) {
        first = ms;
        firstHeap = heapInUseMiB() - heapBeforeTab;
      } else {
        samples.push_back(ms);
      }
    }
  }
  // On every run the library reports, not only on the one that happened to
  // come first (its sizing runs are not reported).
  if (first) state.counters["first_ms"] = *first;
  state.counters["first_heap_MiB"] = firstHeap;
  state.counters["heap_MiB"] = heapInUseMiB();
  state.counters["entries"] = kEntries;
  state.counters["processors"] = platform::activeProcessorCount();
  state.counters["lastMatches"] = static_cast<double>(shown);
  state.counters["p50_ms"] = percentile(samples, 0.5);
  state.counters["p99_ms"] = percentile(samples, 0.99);
}

void BM_FilterAndLayout_Ascii(benchmark::State& state) {
  keystrokes(state, {"c", "ca", "caf", "cafe", "entry1", "entry19", "entry199"});
}
BENCHMARK(BM_FilterAndLayout_Ascii)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FilterAndLayout_Korean(benchmark::State& state) { keystrokes(state, {"회", "회의", "회의실", "회의실 예약"}); }
BENCHMARK(BM_FilterAndLayout_Korean)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first keystroke as a person types it, a moment after the tab shows:
// the folding that started then has had that moment. On a tab of its own,
// as the other benchmarks' tab has long folded its texts; once per process.
constexpr auto kPause = std::chrono::milliseconds(300);

void BM_FirstKeyAfterAPause(benchmark::State& state) {
  static std::optional<double> first;
  if (!first) {
    Tab tab("pommelbox-bench-clipboard-pause");
    std::string query;
    platform::views::ViewHost host({332, 380}, [&] {
      return platform::views::component<ClipboardView>(
          tab.model, [&query] { return query; }, DrawerTabContext{[] { return 1.8e9 + 60; }, "en_US", {}});
    });
    host.rebuild();
    std::this_thread::sleep_for(kPause);
    query = "c";
    const auto start = Clock::now();
    host.rebuild();
    benchmark::DoNotOptimize(tab.model->visible(query).size());
    first = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
  for (auto _ : state) {}
  state.counters["first_ms"] = *first;
  state.counters["pause_ms"] = static_cast<double>(kPause.count());
  state.counters["processors"] = platform::activeProcessorCount();
}
BENCHMARK(BM_FirstKeyAfterAPause)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
