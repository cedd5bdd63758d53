// The drawn cat is painted 24 times a second while it walks: one frame of
// it at the largest size must stay under 2 ms so that the main thread keeps
// room for everything else. The whole pet view, pills included, is measured
// beside it, and a walking frame of the pet view as a display shows it.

#include <benchmark/benchmark.h>

#include <memory>

#include "Platform/AppKit/Window.h"
#include "Platform/AppKit/WindowControl.h"
#include "Platform/Services/PlatformServices.h"
#include "Platform/Views/RenderedImage.h"
#include "Platform/Views/Views.h"
#include "PommelboxUI/Cat/PetView.h"
#include "PommelboxUI/Cat/VectorCatRenderer.h"

namespace {

using namespace pommelbox;
namespace views = platform::views;

void BM_WalkingVectorCatAt180Points(benchmark::State& state) {
  auto view = std::make_shared<PetView>(views::Size{180, 175.5});
  view->pose = CatPose::walking;
  view->keepingAwake = true;
  view->badge = "한";
  double phase = 0;
  for (auto _ : state) {
    view->phase = phase;
    phase += 1.0 / 24;
    auto image = views::renderOffscreen(view->body(), view->size(), views::ColorScheme::light, 2);
    benchmark::DoNotOptimize(image);
  }
}
BENCHMARK(BM_WalkingVectorCatAt180Points)->Unit(benchmark::kMillisecond);

// The cat alone, as the renderer draws it on a Retina screen: one renderer
// drawing frame after frame, as a pet view's does ("fresh:0"), or a new
// one for each frame, which keeps nothing from the frames before
// ("fresh:1"). "kept_KiB" is what the renderer keeps at the end.
void BM_VectorCatFrameAt180Points(benchmark::State& state) {
  const bool fresh = state.range(0) != 0;
  double phase = 0;
  auto renderer = std::make_shared<VectorCatRenderer>();
  const views::View canvas = views::Canvas([&](views::GraphicsContext& c, views::Size s) {
                               if (fresh) renderer = std::make_shared<VectorCatRenderer>();
                               renderer->draw(c, CatPose::walking, phase, true, {0, 0, s.width, s.height});
                             }).frame(180, 153);
  for (auto _ : state) {
    phase += 1.0 / 24;
    auto image = views::renderOffscreen(canvas, {180, 153}, views::ColorScheme::light, 2);
    benchmark::DoNotOptimize(image);
  }
  state.counters["kept_KiB"] = static_cast<double>(renderer->keptBytes()) / 1024;
}
BENCHMARK(BM_VectorCatFrameAt180Points)->ArgName("fresh")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A walking frame of the pet view at the normal size as a display shows it
// at 2x: drawn again where the cat was and is, into the picture the panel
// keeps ("kept:1"), or drawn whole into a fresh one ("kept:0").
void BM_WalkingPetViewShown(benchmark::State& state) {
  const bool kept = state.range(0) != 0;
  platform::PlatformServices services({.ephemeralDefaults = true});
  services.bindMainThread();
  const auto panel = makePetPanel(*services.windowServer(), {0, 0, 128, 124.8});
  auto view = std::make_shared<PetView>(views::Size{128, 124.8});
  view->attach(panel);
  view->pose = CatPose::walking;
  views::ViewHost& content = platform::controlOf(*services.windowServer()).content(*panel);
  double phase = 0;
  for (auto _ : state) {
    view->phase = phase += 1.0 / 24;
    view->setNeedsDisplay();
    if (kept)
      benchmark::DoNotOptimize(content.display(2, false).pixels.data());
    else
      benchmark::DoNotOptimize(content.render(2, false));
  }
}
BENCHMARK(BM_WalkingPetViewShown)->ArgName("kept")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
