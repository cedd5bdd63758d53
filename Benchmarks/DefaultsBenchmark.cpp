// Reads and writes of a persistent defaults domain. The input method reads
// its settings at every key event, so a read of an unchanged domain must stay
// a stat(2) away from a map lookup.
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Paths.h"

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

// A throw-away HOME for the length of one benchmark.
class ScratchHome {
 public:
  ScratchHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pommelbox-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    ::setenv("HOME", path_.c_str(), 1);
  }
  ~ScratchHome() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }

 private:
  std::string path_;
};

// Fifty stored keys.
bool fill(platform::DefaultsDomain& domain) {
  for (int i = 0; i < 50; ++i) {
    if (!domain.set("key" + std::to_string(i), i)) return false;
  }
  return true;
}

void readBenchmark(benchmark::State& state, bool aged) {
  ScratchHome home;
  auto domain = platform::DefaultsDomain::suite("bench.read", platform::paths::preferences());
  if (!fill(*domain) || !domain->set("imeAutoConvert", true)) return state.SkipWithError("cannot write the domain");
  // Within two seconds of a change a read also compares the file's bytes.
  if (aged) std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  for (auto _ : state) {
    benchmark::DoNotOptimize(domain->boolean("imeAutoConvert"));
    // An equal value writes nothing and keeps the file recent.
    if (!aged) benchmark::DoNotOptimize(domain->set("imeAutoConvert", true));
  }
}

void BM_ReadUnchangedDomain(benchmark::State& state) { readBenchmark(state, true); }
BENCHMARK(BM_ReadUnchangedDomain);

void BM_ReadRecentlyChangedDomain(benchmark::State& state) { readBenchmark(state, false); }
BENCHMARK(BM_ReadRecentlyChangedDomain);

void BM_ReadEphemeralDomain(benchmark::State& state) {
  auto domain = platform::DefaultsDomain::ephemeral();
  if (!domain->set("imeAutoConvert", true)) return state.SkipWithError("cannot write the domain");
  for (auto _ : state) benchmark::DoNotOptimize(domain->boolean("imeAutoConvert"));
}
BENCHMARK(BM_ReadEphemeralDomain);

void BM_WriteDomain(benchmark::State& state) {
  ScratchHome home;
  auto domain = platform::DefaultsDomain::suite("bench.write", platform::paths::preferences());
  if (!fill(*domain)) return state.SkipWithError("cannot write the domain");
  std::int64_t n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(domain->set("counter", ++n));
}
BENCHMARK(BM_WriteDomain);

}  // namespace

BENCHMARK_MAIN();
