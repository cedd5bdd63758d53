// The file-name index on a real tree: how fast it is built, how fast typical
// queries answer (p50/p99 over twenty of them, on the tree and on a copy
// grown to about a million entries), how fast a snapshot loads against a
// rebuild, and how much memory the index takes.
//
// POMMELBOX_BENCH_TREE picks the tree (default /usr); POMMELBOX_BENCH_THREADS
// the walker's threads (default: one per processor).
// `SearchIndexBenchmark --print-results=FILE` prints, for each query line of
// FILE, "## <query>" then every hit's path, and runs no benchmark; the
// bench-search script compares that with a brute-force filter of find.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "Platform/Concurrency/ConcurrentPerform.h"
#include "PommelboxCore/Search/ParallelWalker.h"
#include "PommelboxCore/Search/QueryEngine.h"
#include "PommelboxCore/Search/SearchSnapshot.h"

namespace {

using namespace pommelbox;

// Exactly twenty queries: the Query20 benchmarks run all of them, and BM_QueryEach_Million's
// DenseRange(0, 19) indexes them one by one, so a change in count must also change that range.
const std::vector<std::string> kQueries = {
    "readme", "lib",  "python3", "config", "test",      "license", "ext:h", "ext:so", "ext:py",     "string",
    "main.c", "zlib", "index",   "png",    "share doc", "locale",  "en_us", "gcc",    "qwertyuiop", "x86_64",
};

// An empty variable counts as unset.
std::string tree() {
  const char* t = std::getenv("POMMELBOX_BENCH_TREE");
  return t && *t ? t : "/usr";
}

// An empty variable counts as unset. A non-numeric value gives atoi's 0.
int threads() {
  const char* t = std::getenv("POMMELBOX_BENCH_THREADS");
  return t && *t ? std::atoi(t) : platform::activeProcessorCount();
}

RegionClassifier classifier() {
  const char* home = std::getenv("HOME");
  return RegionClassifier(home ? home : "/root", RegionClassifier::defaultNoisyNames(), {"/Applications"});
}

// The cancel callback always answers false, so each walk runs the whole tree.
std::shared_ptr<const SearchIndex> walk() {
  ParallelWalker walker(
      WalkOptions(tree(), search_defaults::ignore(), {}, threads(), QualityOfService::userInitiated, 20), classifier());
  return walker.run([] { return false; });
}

// Walked once, on first use, then shared by the query and snapshot benchmarks. Each benchmark
// fetches it before its timed loop, so the walk itself is never timed.
const std::shared_ptr<const SearchIndex>& treeIndex() {
  static const auto index = walk();
  return index;
}

// The tree's entries repeated under numbered copies of its root until about
// a million entries: the same name statistics at the size the targets name.
const std::shared_ptr<const SearchIndex>& millionIndex() {
  static const auto index = [] {
    const auto entries = treeIndex()->allEntries();
    const std::string root = ParallelWalker::normalize(tree());
    // copies = ceil(1,000,000 / entries), and at least 1. For example, 240,000 entries give
    // (1,000,000 + 239,999) / 240,000 = 5 copies, or 1.2 million entries. The inner max keeps an
    // empty tree from dividing by zero.
    const std::size_t copies =
        std::max<std::size_t>(1, (1000000 + entries.size() - 1) / std::max<std::size_t>(entries.size(), 1));
    std::vector<std::string> roots;
    for (std::size_t c = 0; c < copies; ++c) roots.push_back("/copy" + std::to_string(c));
    IndexBuilder builder(roots, classifier());
    for (std::size_t c = 0; c < copies; ++c) {
      for (const IndexedEntry& e : entries)
        builder.add(roots[c] + e.path.substr(root == "/" ? 0 : root.size()), e.isDirectory);
    }
    return builder.build();
  }();
  return index;
}

// Nearest rank after sorting. With 20 samples and p = 0.99, lround(18.81) = 19, the largest one.
// The min keeps p above 1 inside the vector.
double percentile(std::vector<double> samples, double p) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  const auto k = static_cast<std::size_t>(std::lround(p * static_cast<double>(samples.size() - 1)));
  return samples[std::min(k, samples.size() - 1)];
}

// Every iteration walks afresh. The counters report the last walk.
void BM_BuildIndex(benchmark::State& state) {
  std::size_t entries = 0, bytes = 0;
  for (auto _ : state) {
    const auto index = walk();
    entries = static_cast<std::size_t>(index->count());
    bytes = index->memoryFootprint();
  }
  state.counters["entries"] = static_cast<double>(entries);
  state.counters["indexMiB"] = static_cast<double>(bytes) / 1048576.0;
  state.counters["bytesPerEntry"] = static_cast<double>(bytes) / static_cast<double>(std::max<std::size_t>(entries, 1));
  state.counters["threads"] = threads();
}
BENCHMARK(BM_BuildIndex)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void queries(benchmark::State& state, const std::shared_ptr<const SearchIndex>& index) {
  const QueryEngine engine(index, {}, 1048576);
  std::vector<SearchQuery> parsed;
  // Parsing happens before the loop, so only search is timed. Every query must parse, since the
  // result is dereferenced without a check.
  for (const std::string& q : kQueries) parsed.push_back(*SearchQuery::parse(q));
  std::vector<double> samples;
  for (auto _ : state) {
    for (const SearchQuery& q : parsed) {
      const auto start = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(engine.search(q, 50, [] { return false; }));
      // One sample per query per iteration, so the percentiles pool 20 × iterations samples.
      samples.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
  }
  state.counters["entries"] = static_cast<double>(index->count());
  state.counters["p50_ms"] = percentile(samples, 0.5);
  state.counters["p99_ms"] = percentile(samples, 0.99);
  state.counters["max_ms"] = percentile(samples, 1.0);
}

void BM_Query20_Tree(benchmark::State& state) { queries(state, treeIndex()); }
BENCHMARK(BM_Query20_Tree)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

void BM_Query20_Million(benchmark::State& state) { queries(state, millionIndex()); }
BENCHMARK(BM_Query20_Million)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

// One query at a time on the million-entry index, to see which ones cost.
void BM_QueryEach_Million(benchmark::State& state) {
  const QueryEngine engine(millionIndex(), {}, 1048576);
  const SearchQuery q = *SearchQuery::parse(kQueries[static_cast<std::size_t>(state.range(0))]);
  std::size_t hits = 0;
  for (auto _ : state) hits = engine.search(q, 50, [] { return false; }).size();
  // The label gives the hit count of the last search, capped by the limit of 50.
  state.SetLabel(kQueries[static_cast<std::size_t>(state.range(0))] + " (" + std::to_string(hits) + " hits)");
}
BENCHMARK(BM_QueryEach_Million)
    ->DenseRange(0, 19)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

std::string snapshotPath() {
  static const std::string path = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "pommelbox-bench-XXXXXX").string();
    // mkdtemp fills the XXXXXX in place. Without a folder, the run stops.
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    // Registered once, while the static is being set up. By exit the path is known, and its whole
    // temporary folder goes.
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(std::filesystem::path(snapshotPath()).parent_path(), ec);
    });
    return pattern + "/search-index.snap";
  }();
  return path;
}

SnapshotHeader headerFor(const SearchIndex& index) {
  SnapshotHeader h;
  h.roots = index.roots();
  h.ignore = search_defaults::ignore();
  // An unknown volume gives an empty identifier.
  h.volumeUUID = volume_identity::uuid(tree()).value_or("");
  h.entryCount = index.count();
  return h;
}

void BM_SnapshotWrite(benchmark::State& state) {
  const auto& index = treeIndex();
  // Each iteration overwrites the same file, whose size is read once after the loop.
  for (auto _ : state) search_snapshot::write(*index, headerFor(*index), snapshotPath());
  state.counters["fileMiB"] = static_cast<double>(std::filesystem::file_size(snapshotPath())) / 1048576.0;
}
BENCHMARK(BM_SnapshotWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SnapshotLoad(benchmark::State& state) {
  const auto& index = treeIndex();
  // Written once, untimed, so that every timed read loads a snapshot of the current tree index.
  search_snapshot::write(*index, headerFor(*index), snapshotPath());
  for (auto _ : state) benchmark::DoNotOptimize(search_snapshot::read(snapshotPath()));
  state.counters["entries"] = static_cast<double>(index->count());
}
BENCHMARK(BM_SnapshotLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// Walks afresh rather than using the cached index, and returns 1 if the walk gives none. Blank
// lines are skipped. A line that does not parse still prints its heading, with no paths under it.
// The limit 1 << 30 lets the search return all of its hits.
int printResults(const std::string& file) {
  const auto index = walk();
  if (!index) return 1;
  const QueryEngine engine(index, {}, 1048576);
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::cout << "## " << line << '\n';
    if (auto q = SearchQuery::parse(line)) {
      for (const SearchResult& r : engine.search(*q, 1 << 30, [] { return false; })) std::cout << r.path << '\n';
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Checked before benchmark::Initialize, so the flag never reaches the library's check for
    // unknown arguments. 16 is the length of "--print-results=".
    if (arg.rfind("--print-results=", 0) == 0) return printResults(arg.substr(16));
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
