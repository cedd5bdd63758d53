// The render tool's whole run at scale 2 into a temporary folder, one image
// at a time and on the pool; and its stages for one shot: building the
// model and view, preparing (appear actions, layout), drawing and encoding.
// Peak memory is reported as a counter (resident set high-water mark).

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <filesystem>
#include <sstream>

#include "Platform/Services/PlatformServices.h"
#include "PommelboxUI/RenderUI/RenderUI.h"
#include "PommelboxUI/ViewRenderer.h"

using namespace pommelbox;

namespace {

struct Setup {
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("render-bench-" + std::to_string(::getpid()));
  platform::PlatformServices services{{.ephemeralDefaults = true}};
  std::unique_ptr<RenderUI::Previews> previews;
  Setup() {
    services.bindMainThread();
    previews = std::make_unique<RenderUI::Previews>(services);
  }
  ~Setup() {
    previews->removeMadeFolders();
    std::filesystem::remove_all(folder);
  }
};

double peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void fullRun(benchmark::State& state) {
  Setup setup;
  for (auto _ : state) {
    std::ostringstream out, err;
    const int status = RenderUI::run(setup.folder.string(), {.shots = setup.previews->shots(),
                                                             .dumps = setup.previews->menuDumps(),
                                                             .renderer = RenderUI::viewRenderer(),
                                                             .scale = 2,
                                                             .inFlight = static_cast<std::size_t>(state.range(0)),
                                                             .out = &out,
                                                             .err = &err,
                                                             .finally = {}});
    if (status != 0) state.SkipWithError("the run failed");
    setup.previews->removeMadeFolders();
  }
  state.counters["peak MB"] = peakMegabytes();
}
BENCHMARK(fullRun)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The stages of one settings-window shot.
void stages(benchmark::State& state) {
  Setup setup;
  const RenderUI::Shot shot = setup.previews->shots().front();
  for (auto _ : state) {
    const int stage = static_cast<int>(state.range(0));
    auto view = shot.build();
    if (stage == 0) continue;
    auto scene = ViewRenderer::prepare(view, shot.size, false);
    if (stage == 1) continue;
    auto image = ViewRenderer::draw(*scene, 2);
    if (stage == 2) continue;
    benchmark::DoNotOptimize(image->png());
    setup.previews->removeMadeFolders();
  }
  setup.previews->removeMadeFolders();
}
BENCHMARK(stages)->ArgName("build0-prepare1-draw2-encode3")->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
