// Text lookups. Every view, menu row and notice looks its texts up each time
// it is built, from whichever thread builds it, so a lookup of a loaded table
// should stay well under 200 ns, also with eight threads at once. The cold
// load reads and checks both shipped tables, as the first lookup does.
#include <benchmark/benchmark.h>

#include "Platform/Foundation/Bundle.h"
#include "PommelboxCore/Keys/ModifierKey.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/L10n/L10nControl.h"
#include "PommelboxUI/L10n/LocalizationFiles.h"

namespace {

using pommelbox::L10nLanguage;
using pommelbox::L10n::Key;

// Walks the whole catalogue so that short and long texts both count.
void BM_WarmLookup(benchmark::State& state) {
  std::size_t next = static_cast<std::size_t>(state.thread_index()) * 61;
  for (auto _ : state) {
    benchmark::DoNotOptimize(pommelbox::L10n::t(pommelbox::L10n::allKeys[next++ % pommelbox::L10n::keyCount]));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WarmLookup)->Threads(1)->Threads(8)->UseRealTime();

void BM_FormattedLookup(benchmark::State& state) {
  int percent = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(pommelbox::L10n::t(Key::batteryLowNotice, "Magic Mouse", percent++ % 100));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormattedLookup)->Threads(1)->Threads(8)->UseRealTime();

// A key built at run time goes by its text, not by its place in the catalogue.
void BM_RunTimeKeyLookup(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(pommelbox::L10n::keyName(pommelbox::ModifierKey::rightCommand));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RunTimeKeyLookup)->Threads(1)->Threads(8)->UseRealTime();

void BM_ColdLoad(benchmark::State& state) {
  const auto folders = std::vector<std::string>{platform::bundle::resourcePath().value_or("")};
  for (auto _ : state) {
    pommelbox::LocalizationFiles files(folders);
    benchmark::DoNotOptimize(files.strings(L10nLanguage::ko).entries().size());
    benchmark::DoNotOptimize(files.strings(L10nLanguage::en).entries().size());
  }
}
BENCHMARK(BM_ColdLoad)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Korean, whose table the app reads first; warmed before anything is timed.
  const pommelbox::L10n::Override korean(L10nLanguage::ko);
  benchmark::DoNotOptimize(pommelbox::L10n::t(Key::menuQuit));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
