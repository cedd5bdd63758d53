// The render tool's whole run at scale 2 into a temporary folder, one image
// at a time and on the pool; and the stages of its images one by one:
// building the model and view, preparing (appear actions, layout), drawing,
// encoding and writing. Peak memory is reported as a counter (resident set
// high-water mark).

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Platform/Services/PlatformServices.h"
#include "PommelboxUI/RenderUI/RenderUI.h"
#include "PommelboxUI/RenderUI/ViewRenderer.h"

using namespace pommelbox;

namespace {

// The tool's own session, as the program makes it: its machines and
// preview folders in a temporary folder of its own, removed with it.
struct Setup {
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("render-bench-" + std::to_string(::getpid()));
  RenderUI::Session session;
  const RenderUI::Previews& previews = session.previews();
  ~Setup() { std::filesystem::remove_all(folder); }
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
    const int status = RenderUI::run(setup.folder.string(), {.shots = setup.previews.shots(),
                                                             .dumps = setup.previews.menuDumps(),
                                                             .renderer = RenderUI::viewRenderer(),
                                                             .scale = 2,
                                                             .inFlight = static_cast<std::size_t>(state.range(0)),
                                                             .out = &out,
                                                             .err = &err,
                                                             .finally = {}});
    if (status != 0) state.SkipWithError("the run failed");
  }
  state.counters["peak MB"] = peakMegabytes();
}
BENCHMARK(fullRun)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The stages of an image, each timed alone, over the shots in table order,
// light then dark: the model and view, the preparation (appear actions,
// layout), the drawing, the PNG encoding and the plain write.
void stages(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  Setup setup;
  const std::vector<RenderUI::Shot> shots = setup.previews.shots();
  std::filesystem::create_directories(setup.folder);
  const auto stage = static_cast<std::size_t>(state.range(0));
  std::size_t n = 0;
  for (auto _ : state) {
    const RenderUI::Shot& shot = shots[(n / 2) % shots.size()];
    const bool dark = n % 2 == 1;
    ++n;
    std::array<Clock::time_point, 6> marks;
    marks[0] = Clock::now();
    const RenderUI::Picture picture = shot.build();
    marks[1] = Clock::now();
    const auto scene = ViewRenderer::prepare(picture.view, shot.size, dark);
    marks[2] = Clock::now();
    const auto image = ViewRenderer::draw(*scene, 2);
    marks[3] = Clock::now();
    const auto png = image->png();
    marks[4] = Clock::now();
    std::ofstream(setup.folder / "image.png", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    marks[5] = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(marks[stage + 1] - marks[stage]).count());
  }
}
BENCHMARK(stages)
    ->ArgName("model0-prepare1-draw2-encode3-write4")
    ->DenseRange(0, 4)
    ->Iterations(40)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
