// Building the English model from the installed word list: time per build,
// and the memory it holds (heap in use while the model lives) and the
// process's peak resident size after the first build.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include "Platform/AppKit/SpellChecker.h"
#include "PommelboxCore/Typo/EnglishModel.h"

using namespace pommelbox;

namespace {

double peakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss);
}

void buildFromWordList(benchmark::State& state) {
  const bool withSpellChecker = state.range(0) != 0;
  std::size_t words = 0;
  for (auto _ : state) {
    auto model = EnglishModel::systemModel(
        EnglishModel::systemWordListPath,
        withSpellChecker ? std::make_shared<platform::SpellChecker>(platform::SpellChecker::systemDictionaryFolder)
                         : nullptr);
    if (!model) {
      state.SkipWithError("no word list");
      return;
    }
    words = model->words().size();
    benchmark::DoNotOptimize(model);
  }
  state.counters["words"] = static_cast<double>(words);
}

void heldMemory(benchmark::State& state) {
  const double rssBefore = peakResidentKiB();
  double held = 0;
  for (auto _ : state) {
    const auto before = mallinfo2().uordblks;
    auto model = EnglishModel::systemModel(EnglishModel::systemWordListPath, nullptr);
    held = static_cast<double>(mallinfo2().uordblks - before);
    benchmark::DoNotOptimize(model);
  }
  state.counters["heldKiB"] = held / 1024.0;
  state.counters["peakRssKiB"] = peakResidentKiB();
  state.counters["peakRssGrowthKiB"] = peakResidentKiB() - rssBefore;
}

}  // namespace

// heldMemory first, so the peak resident size reflects one build.
BENCHMARK(heldMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(buildFromWordList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
