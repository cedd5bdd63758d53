// Rebuilding the Devices tab with 30 attached devices, two device profiles
// and a full connection history (2,000 events, of which the card shows the
// newest 100): the tree rebuilt and laid out, and also drawn. The tab
// rebuilds at every plug (the history and the profiles publish), so one
// rebuild must stay well under a frame: the target is 16 ms.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Views/ViewHost.h"
#include "Platform/Views/Views.h"
#include "PommelboxCore/Devices/ConnectionHistoryRecorder.h"
#include "PommelboxUI/Devices/ConnectedDeviceList.h"
#include "PommelboxUI/Devices/DeviceProfileController.h"
#include "PommelboxUI/Devices/DevicesPane.h"
#include "PommelboxUI/Devices/InputDeviceWatcher.h"

using namespace platform::views;
using namespace pommelbox;

namespace {

constexpr int deviceCount = 30;

// Each read returns 30 new devices whose buses cycle through the first three entries of allBuses,
// so each bus gets ten. Ids read bus:index, and makers repeat every four. Bluetooth devices carry
// no speed but do carry a Keyboard label, and only USB ones carry the 500 value.
struct Attached final : ConnectedDeviceSource {
  std::vector<ConnectedDevice> read() override {
    std::vector<ConnectedDevice> devices;
    for (int i = 0; i < deviceCount; ++i) {
      const auto bus = allBuses[static_cast<std::size_t>(i % 3)];
      devices.push_back(
          {std::string(toRaw(bus)) + ":" + std::to_string(i), "Device " + std::to_string(i), bus,
           "Maker " + std::to_string(i % 4),
           bus == ConnectedDevice::Bus::bluetooth ? std::nullopt : std::optional<std::string>("480 Mb/s"),
           bus == ConnectedDevice::Bus::usb ? std::optional<std::int64_t>(500) : std::nullopt,
           bus == ConnectedDevice::Bus::bluetooth ? std::optional<std::string>("Keyboard") : std::nullopt});
    }
    return devices;
  }
};

// Three fixed identities that share one vendor number. start drops its callback, so nothing ever
// reports a change.
struct Keyboards final : InputDeviceWatching {
  std::vector<InputDeviceIdentity> connected() const override {
    return {{0x046D, 1, std::nullopt, "K380", InputDeviceIdentity::Kind::keyboard},
            {0x046D, 2, std::nullopt, "MX Keys", InputDeviceIdentity::Kind::keyboard},
            {0x046D, 3, std::nullopt, "MX Master", InputDeviceIdentity::Kind::mouse}};
  }
  void start(std::function<void()>) override {}
};

// Members are built in declaration order before the body runs: loop needs clock, main needs loop,
// and list and history capture this to read now, so that order must hold.
struct Pane {
  Pane() {
    // The list reads through background, which runs the job at once. runPending then runs whatever
    // that left queued on main, so the 30 devices are in place before the profiles and the host
    // are set up.
    list->refresh();
    loop.runPending();
    const auto keyboards = Keyboards().connected();
    // Profiles exist for the first two keyboards only; the mouse gets none.
    profiles->add({platform::Uuid::random(), keyboards[0], true, std::nullopt, ScrollDirection::natural, std::nullopt});
    profiles->add({platform::Uuid::random(), keyboards[1], std::nullopt, true, std::nullopt, std::nullopt});
    profiles->start();
    // A plug and an unplug every ten minutes, over about two weeks.
    for (std::size_t i = 0; i < ConnectionHistory::maxEntries; ++i) {
      now += 600;
      history->receive({"usb:" + std::to_string(i % 9), "Device " + std::to_string(i % 9), ConnectedDevice::Bus::usb,
                        i % 18 < 9, false});
    }
  }

  platform::Calendar calendar = platform::Calendar::gregorian("UTC");
  platform::ManualClock clock{1000};
  platform::RunLoop loop{clock};
  platform::DispatchQueue main{"main", loop};
  double now = 1765500000;
  std::shared_ptr<ConnectedDeviceList> list =
      ConnectedDeviceList::create({.source = std::make_shared<Attached>(),
                                   .mainQueue = &main,
                                   .now = [this] { return now; },
                                   .background = [](std::function<void()> job) { job(); }});
  std::shared_ptr<DeviceProfileController> profiles =
      DeviceProfileController::create({std::make_shared<Keyboards>(), nullptr, std::nullopt, nullptr});
  std::shared_ptr<ConnectionHistoryRecorder> history =
      ConnectionHistoryRecorder::create({ConnectionHistoryRecorder::Sources{}, std::nullopt, [this] { return now; }});
};

// The first build, texts() and runPending all happen before timing starts, so only the rebuilds
// inside the loop are timed.
void DevicesPaneRedraw(benchmark::State& state) {
  Pane pane;
  ViewHost host({720, 900}, [&] { return DevicesPane({pane.list, pane.profiles, pane.history, pane.calendar}); });
  host.texts();
  pane.loop.runPending();
  state.counters["devices"] = static_cast<double>(pane.list->devices().size());
  state.counters["events"] = static_cast<double>(pane.history->events().size());
  // render:0 times rebuild and layout only; render:1 also draws at scale 1 on each iteration.
  const bool draw = state.range(0) != 0;
  for (auto _ : state) {
    host.rebuild();
    benchmark::DoNotOptimize(host.contentSize());
    if (draw) benchmark::DoNotOptimize(host.render(1).pixelWidth);
  }
}

}  // namespace

BENCHMARK(DevicesPaneRedraw)->Arg(0)->Arg(1)->ArgNames({"render"})->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
