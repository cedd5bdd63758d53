// Rebuild and layout of the diagnostics pane with a full recorder (200
// entries), the report preview closed and open. The pane redraws on every
// recorded event while it is shown, so one redraw must stay well under a
// frame: the target is 16 ms.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "Platform/InputSources/InputSourceRegistryControl.h"
#include "Platform/Services/PlatformServices.h"
#include "Platform/Views/ViewHost.h"
#include "Platform/Views/Views.h"
#include "PommelboxCore/Engine/DiagnosticsRecorder.h"
#include "PommelboxUI/App/AppDelegate.h"
#include "PommelboxUI/Diagnostics/DiagnosticsFeature.h"
#include "PommelboxUI/Diagnostics/DiagnosticsModel.h"
#include "PommelboxUI/Diagnostics/DiagnosticsPane.h"
#include "PommelboxUI/Switching/SwitchingFeature.h"
#include "PommelboxUI/Switching/SwitchingModel.h"

using namespace platform::views;
using namespace pommelbox;

namespace {

// The app as its launch builds it, on a simulated machine in a home of its
// own, with one rule and a recorder filled to its capacity.
// A home folder of its own, made before anything reads HOME.
struct Home {
  Home() : path(std::filesystem::temp_directory_path() / ("pommelbox-bench-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path);
    ::setenv("HOME", path.c_str(), 1);
  }
  ~Home() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path path;
};

struct App {
  App() {
    services.bindMainThread();
    controlOf(*services.inputSources())
        .installKeyboard("com.apple.inputmethod.Korean.2SetKorean", "2-Set Korean",
                         platform::InputSourceRegistry::typeKeyboardLayout, {"ko"});
    delegate = std::make_shared<AppDelegate>(services, LaunchOptions{.appVersion = "1.0.0"});
    services.application()->setDelegate(delegate);
    services.application()->finishLaunching();
    for (const auto& feature : delegate->features()) {
      if (const auto module = std::dynamic_pointer_cast<SwitchingFeature>(feature)) switching = module->switching();
      if (const auto diagnostics = std::dynamic_pointer_cast<DiagnosticsFeature>(feature)) model = diagnostics->model();
    }
    const auto sources = switching->selectableSources();
    (void)switching->addRule(ModifierKey::rightCommand, sources.back(), sources.front());
    model->setDiagnosticsVisible(true);
    model->startProbe();
    const auto& recorder = model->recorder();
    for (int i = 0; i < 200; ++i) {
      const double time = 1000 + i;
      switch (i % 4) {
        case 0:
          recorder->record(DiagnosticKind::key(KeyEventKind::modifierDown(ModifierKey::rightCommand), {},
                                               KeyVerdict::switchRequested),
                           time);
          break;
        case 1:
          recorder->record(DiagnosticKind::engine({EngineEvent::Switched{"r", "a", "b", i % 8 != 1, 14}}), time);
          break;
        case 2: recorder->record(DiagnosticKind::key(KeyEventKind::keyDown(), {}, KeyVerdict::passed), time); break;
        default: recorder->record(DiagnosticKind::engine({EngineEvent::Reset{ResetReason::tapDisabled}}), time); break;
      }
    }
  }
  ~App() { services.application()->terminate(); }

  Home home;
  platform::ManualClock clock{1000};
  platform::PlatformServices services{{.clock = &clock, .ephemeralDefaults = true}};
  std::shared_ptr<AppDelegate> delegate;
  std::shared_ptr<SwitchingModel> switching;
  std::shared_ptr<DiagnosticsModel> model;
};

void DiagnosticsPaneRedraw(benchmark::State& state) {
  App app;
  ViewHost host({720, 600}, [model = app.model] { return component<DiagnosticsPane>(model); });
  if (state.range(0) != 0 && !host.expand(By::text("Report preview"))) state.SkipWithError("no report preview");
  state.counters["lines"] = static_cast<double>(host.texts().size());
  state.counters["entries"] = static_cast<double>(app.model->recorder()->entries().size());
  // As the pane is used: each redraw follows a new entry, so the events,
  // the warnings and the report all change.
  const bool recordEach = state.range(1) != 0;
  double time = 2000;
  for (auto _ : state) {
    if (recordEach)
      app.model->recorder()->record(
          DiagnosticKind::key(KeyEventKind::modifierUp(ModifierKey::rightCommand), {}, KeyVerdict::passed), ++time);
    host.rebuild();
    benchmark::DoNotOptimize(host.contentSize());
  }
}

}  // namespace

BENCHMARK(DiagnosticsPaneRedraw)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"reportOpen", "newEntryEach"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
