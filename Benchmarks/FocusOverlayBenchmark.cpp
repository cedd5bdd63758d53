// One refresh of the focus overlay over two screens, as its 0.15 s timer
// runs it: the active window's frame asked of the front application (or
// found in the window server's list when the focused window cannot be
// read), the shape of each screen, and both overlays redrawn. Target: under
// 2 ms.

#include <benchmark/benchmark.h>

#include "Platform/Accessibility/AccessibilityControl.h"
#include "Platform/AppKit/ScreensControl.h"
#include "Platform/AppKit/Window.h"
#include "Platform/AppKit/WindowControl.h"
#include "Platform/AppKit/WorkspaceControl.h"
#include "Platform/Services/PlatformServices.h"
#include "PommelboxUI/Pro/AXWindows.h"
#include "PommelboxUI/Pro/FocusOverlayController.h"

using namespace pommelbox;

namespace {

struct TwoScreens {
  TwoScreens() {
    services.bindMainThread();
    controlOf(*services.screens())
        .setScreens({{{0, 0, 1512, 982}, {0, 0, 1512, 949}, 32, std::nullopt, std::nullopt},
                     {{1512, 0, 1920, 1080}, {1512, 0, 1920, 1055}, 0, std::nullopt, std::nullopt}});
    const auto front = controlOf(*services.workspace()).setFrontmostApplication(platform::RunningApplication{});
    app = controlOf(*services.accessibility()).addApplication(front->processIdentifier);
    for (int i = 0; i < 8; ++i) app->addWindow("Window " + std::to_string(i))->moveTo({40.0 * i, 30.0 * i});
    platform::PlistValue::Array list;
    for (int i = 0; i < 30; ++i) {
      list.push_back(platform::Accessibility::Control::windowEntry({.pid = i < 20 ? 1 : front->processIdentifier,
                                                                    .layer = i % 3 == 0 ? 25 : 0,
                                                                    .x = 10.0 * i,
                                                                    .y = 20,
                                                                    .width = 600,
                                                                    .height = 400}));
    }
    controlOf(*services.accessibility()).setWindowList(std::move(list));
    overlay = FocusOverlayController::create(
        {services.windowServer(),
         services.screens(),
         std::make_shared<AXWindows>(services.workspace(), services.accessibility(), services.screens()),
         services.workspace(),
         &services.mainRunLoop(),
         &services.mainQueue(),
         {14, 4, 0}});
    overlay->show(0.5);
  }

  platform::ManualClock clock{1};
  platform::PlatformServices services{{.clock = &clock, .ephemeralDefaults = true}};
  std::shared_ptr<platform::SimulatedApplication> app;
  std::shared_ptr<FocusOverlayController> overlay;
};

void OverlayRefresh(benchmark::State& state) {
  TwoScreens machine;
  // 1: the focused window cannot be read; the window server's list is.
  if (state.range(0) != 0) machine.app->failAttribute(platform::ax::focusedWindow, platform::AXError::cannotComplete);
  for (auto _ : state) {
    machine.overlay->refresh();
    benchmark::ClobberMemory();
  }
}

// For comparison: the same refresh with both overlays' pixels drawn, which
// the window server does on its own time.
void OverlayRefreshAndPixels(benchmark::State& state) {
  TwoScreens machine;
  auto& server = controlOf(*machine.services.windowServer());
  for (auto _ : state) {
    machine.overlay->refresh();
    for (const auto& window : machine.overlay->windows()) benchmark::DoNotOptimize(server.render(*window));
  }
}

}  // namespace

BENCHMARK(OverlayRefresh)->Arg(0)->Arg(1)->ArgName("fromWindowList")->Unit(benchmark::kMicrosecond);
BENCHMARK(OverlayRefreshAndPixels)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
