// Redrawing the Battery pane with a full health history (1,100 days, the
// most the history keeps), a health record and a handful of devices: the
// tree rebuilt and laid out, and also drawn. The pane redraws whenever the
// monitor publishes, so one redraw must stay well under a frame: the target
// is 16 ms.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Views/ViewHost.h"
#include "Platform/Views/Views.h"
#include "PommelboxCore/Battery/BatteryHistoryStore.h"
#include "PommelboxCore/Storage/PrivateJSONFile.h"
#include "PommelboxUI/Battery/BatteryHealthSource.h"
#include "PommelboxUI/Battery/BatteryMonitor.h"
#include "PommelboxUI/Battery/BatteryPane.h"
#include "PommelboxUI/Battery/BatterySettings.h"
#include "PommelboxUI/Battery/BatterySources.h"

using namespace platform::views;
using namespace pommelbox;

namespace {

struct Devices final : BatterySource {
  std::vector<BatteryReading> read() override {
    return {{"mac", "This Mac", BatteryDeviceKind::mac, 64, true},
            {"mouse", "Magic Mouse", BatteryDeviceKind::mouse, 12, false},
            {"keys", "MX Keys", BatteryDeviceKind::keyboard, 80, true},
            {"pods", "Alpha Pods", BatteryDeviceKind::other, 75, false, "L 80% \u00B7 R 75% \u00B7 Case 50%"}};
  }
};

struct Health final : BatteryHealthSource {
  std::optional<BatteryHealth> read() override {
    return BatteryHealth{412, 5000, 4250, BatteryHealth::Condition::normal, 31.2};
  }
};

// A history file of 1,100 days in a folder of its own, and a monitor over
// it that has read once.
struct Pane {
  Pane() {
    std::filesystem::create_directories(folder);
    std::vector<BatteryHistoryEntry> days;
    const double first = *calendar.date(2021, 1, 1);
    for (int i = 0; i < static_cast<int>(BatteryHistory::maxEntries); ++i)
      days.push_back({BatteryHistory::dayKey(*calendar.addingDays(first, i), calendar), 100 - i / 60, 5000 - i, i});
    const std::string path = PrivateJSONFile::defaultURL(BatteryHistoryStore::fileName, folder.string());
    (void)PrivateJSONFile(path).save(BatteryHistory::encodeFile(days), false, true);
    monitor = BatteryMonitor::create({
        .settings = std::make_shared<BatterySettings>(platform::DefaultsDomain::ephemeral()),
        .source = std::make_shared<Devices>(),
        .healthSource = std::make_shared<Health>(),
        .historyStore = std::make_shared<BatteryHistoryStore>(PrivateJSONFile(path), calendar),
        .mainQueue = &main,
        .now = [this] { return *calendar.addingDays(*calendar.date(2021, 1, 1), 1099); },
        .background = [](std::function<void()> job) { job(); },
    });
    monitor->refresh();
    loop.runPending();
  }
  ~Pane() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("pommelbox-battery-bench-" + std::to_string(::getpid()));
  platform::Calendar calendar = platform::Calendar::gregorian("UTC");
  platform::ManualClock clock{1000};
  platform::RunLoop loop{clock};
  platform::DispatchQueue main{"main", loop};
  std::shared_ptr<BatteryMonitor> monitor;
};

void BatteryPaneRedraw(benchmark::State& state) {
  Pane pane;
  ViewHost host({720, 1150}, [&] { return component<BatteryPane>(pane.monitor, pane.calendar, "en_US"); });
  host.texts();
  pane.loop.runPending();
  state.counters["days"] = static_cast<double>(pane.monitor->history().size());
  const bool draw = state.range(0) != 0;
  for (auto _ : state) {
    host.rebuild();
    benchmark::DoNotOptimize(host.contentSize());
    if (draw) benchmark::DoNotOptimize(host.render(1).pixelWidth);
  }
}

}  // namespace

BENCHMARK(BatteryPaneRedraw)->Arg(0)->Arg(1)->ArgNames({"render"})->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
