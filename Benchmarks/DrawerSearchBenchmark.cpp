// The drawer's file search as the user meets it, on a million-entry index:
// how long from the last keystroke of a word typed letter by letter until
// its results are published on the main queue (one search per keystroke,
// overtaken ones stopping on their own; p50 and p99, target p99 under 5 ms),
// and how soon a search that a newer keystroke overtook stops scanning.
//
// The index is made of generated names (projects, sources, documents,
// photos, Korean titles) so the figures do not depend on this machine's
// files. Searches run on a serial queue of their own, as in the app.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/AppKit/Pasteboard.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "PommelboxCore/Search/FileEvent.h"
#include "PommelboxCore/Search/ParallelWalker.h"
#include "PommelboxUI/Search/FileOpening.h"
#include "PommelboxUI/Search/FullDiskAccessChecking.h"
#include "PommelboxUI/Search/SearchService.h"
#include "PommelboxUI/Search/SearchSettings.h"
#include "PommelboxUI/Search/SearchViewModel.h"

namespace {

using namespace pommelbox;
using Clock = std::chrono::steady_clock;

constexpr const char* kRoot = "/bench";

// About a million entries: folders of projects, each with sources, notes,
// photos and documents.
std::shared_ptr<const SearchIndex> millionIndex() {
  static const auto index = [] {
    const std::vector<std::string> words = {"report", "budget",  "invoice", "draft", "summary", "notes",   "photo",
                                            "scan",   "meeting", "design",  "final", "backup",  "archive", "plan",
                                            "회의록", "견적서",  "보고서",  "사진",  "계약서",  "일정"};
    const std::vector<std::string> extensions = {"txt", "pdf", "md", "cpp", "h", "png", "jpg", "docx", "xlsx", "zip"};
    IndexBuilder builder({kRoot}, RegionClassifier("/bench/home", RegionClassifier::defaultNoisyNames(), {}));
    std::size_t n = 0;
    for (std::size_t project = 0; n < 1000000; ++project) {
      const std::string folder = std::string(kRoot) + "/home/Projects/p" + std::to_string(project);
      for (std::size_t f = 0; f < 200; ++f, ++n) {
        const std::string& word = words[(project * 7 + f * 13) % words.size()];
        const std::string& ext = extensions[(project + f * 3) % extensions.size()];
        builder.add(folder + "/sub" + std::to_string(f % 9) + "/" + word + "-" + std::to_string(f) + "." + ext, false);
      }
    }
    return builder.build();
  }();
  return index;
}

struct Granted final : FullDiskAccessChecking {
  bool isGranted() override { return true; }
};
struct NoEvents final : FileEventSource {
  std::uint64_t currentEventID() override { return 1; }
  bool start(const std::string&, std::optional<std::uint64_t>, Handler) override { return true; }
  void stop() override {}
};
struct NoOpener final : FileOpening {
  void open(const std::string&) override {}
  void reveal(const std::string&) override {}
};

// Jobs for the main queue, run by the benchmark's thread when it waits.
class MainJobs {
 public:
  void post(std::function<void()> job) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    ready_.notify_one();
  }
  // Runs jobs as they come until `done` (or a second passes with none).
  void runUntil(const std::function<bool()>& done) {
    while (!done()) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex_);
        if (!ready_.wait_for(lock, std::chrono::seconds(1), [this] { return !jobs_.empty(); })) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job();
    }
  }
  void drain() {
    std::deque<std::function<void()>> jobs;
    {
      std::lock_guard lock(mutex_);
      jobs.swap(jobs_);
    }
    for (auto& job : jobs) job();
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;
};

struct Drawer {
  Drawer() {
    settings->setRoot(kRoot);
    settings->setEnabled(true);
    service = SearchService::create(
        settings, std::make_shared<Granted>(), std::make_shared<NoEvents>(),
        (std::filesystem::temp_directory_path() / "pommelbox-bench-drawer.snap").string(),
        [](const WalkOptions&, const std::function<bool()>&, const std::function<void(long long)>&) {
          return millionIndex();
        },
        [](std::function<void()> job) { job(); }, [](std::function<void()> job) { job(); });
    service->refresh();
    model = SearchViewModel::create({.service = service,
                                     .opener = std::make_shared<NoOpener>(),
                                     .pasteboard = std::make_shared<platform::Pasteboard>(),
                                     .background =
                                         [this](std::function<void()> job) {
                                           queries.async([this, job = std::move(job)] {
                                             ++started;
                                             job();
                                             ++finished;
                                           });
                                         },
                                     .deliver = [this](std::function<void()> job) { main.post(std::move(job)); },
                                     .mainQueue = &mainQueue});
    changes = model->objectWillChange().subscribe([this] { ++published; }, nullptr);
  }
  ~Drawer() { std::filesystem::remove(std::filesystem::temp_directory_path() / "pommelbox-bench-drawer.snap"); }

  std::shared_ptr<SearchSettings> settings = SearchSettings::ephemeral();
  std::shared_ptr<SearchService> service;
  platform::RunLoop loop;
  platform::DispatchQueue mainQueue{"bench.main", loop};
  platform::DispatchQueue queries{"pommelbox.search.query"};
  MainJobs main;
  std::shared_ptr<SearchViewModel> model;
  platform::Subscription changes;
  int published = 0;
  std::atomic<int> started{0};
  std::atomic<int> finished{0};
};

double percentile(std::vector<double> samples, double p) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  const auto k = static_cast<std::size_t>(std::lround(p * static_cast<double>(samples.size() - 1)));
  return samples[std::min(k, samples.size() - 1)];
}

const std::vector<std::string> kTyped = {"report", "budget 12", "보고서", "meeting", "invoice-17", "ext:pdf"};

void BM_LastKeystrokeToResults_Million(benchmark::State& state) {
  Drawer drawer;
  std::vector<double> samples;
  for (auto _ : state) {
    for (const std::string& word : kTyped) {
      drawer.model->clear();
      drawer.main.drain();
      // Letter by letter (Korean by syllable), as fast as the keys come.
      std::vector<std::string> prefixes;
      for (std::size_t i = 1; i <= word.size(); ++i)
        if (i == word.size() || (static_cast<unsigned char>(word[i]) & 0xC0) != 0x80)
          prefixes.push_back(word.substr(0, i));
      for (const std::string& prefix : prefixes) drawer.model->setQuery(prefix);
      const int before = drawer.published;
      const auto start = Clock::now();
      drawer.main.runUntil([&] { return drawer.published > before; });
      samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      benchmark::DoNotOptimize(drawer.model->results().size());
    }
  }
  state.counters["entries"] = static_cast<double>(millionIndex()->count());
  state.counters["p50_ms"] = percentile(samples, 0.5);
  state.counters["p99_ms"] = percentile(samples, 0.99);
  state.counters["max_ms"] = percentile(samples, 1.0);
}
BENCHMARK(BM_LastKeystrokeToResults_Million)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();

// A text of common letters that matches nothing scans every entry; the
// next keystroke overtakes it part way, and it must stop at its next
// cancellation test.
void BM_OvertakenSearchStops_Million(benchmark::State& state) {
  Drawer drawer;
  std::vector<double> stops;
  std::vector<double> fullScans;
  const auto waitFor = [&](int jobs) {
    while (drawer.finished < jobs) std::this_thread::yield();
    drawer.main.drain();
  };
  for (auto _ : state) {
    const int done = drawer.finished;
    const auto start = Clock::now();
    drawer.model->setQuery("tnetx");
    waitFor(done + 1);
    fullScans.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());

    const int begun = drawer.started;
    drawer.model->setQuery("tnety");
    while (drawer.started == begun) std::this_thread::yield();
    const auto running = Clock::now();
    while (Clock::now() - running < std::chrono::microseconds(300)) std::this_thread::yield();
    const auto overtaken = Clock::now();
    drawer.model->setQuery("tnetyz");
    while (drawer.finished < done + 2) std::this_thread::yield();
    stops.push_back(std::chrono::duration<double, std::micro>(Clock::now() - overtaken).count());
    waitFor(done + 3);
  }
  state.counters["fullScan_p50_ms"] = percentile(fullScans, 0.5);
  state.counters["stop_p50_us"] = percentile(stops, 0.5);
  state.counters["stop_p99_us"] = percentile(stops, 0.99);
}
BENCHMARK(BM_OvertakenSearchStops_Million)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
