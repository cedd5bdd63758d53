// What the desktop cat costs the app while it is shown: the controller, the
// pet view and the panel run on the main loop with their real timers for a
// stretch of wall time in one state, and the process's CPU time over that
// wall time is reported as a share of one core ("cpu_pct"). The cat is
// drawn, at the normal size, as the app draws it without sprites.
//
// Two ways of showing the panel:
//   painted:0  as the app runs on this system: a redraw builds the panel's
//              content again and nothing paints it;
//   painted:1  as a screen would show it: after each turn of the loop in
//              which a timer of the cat fired, the panel's content is drawn
//              at 2x when it was built again since the last drawing, into
//              the picture the panel keeps, where it changed.
// "builds/s" counts the panel's content builds, "paints/s" the display's
// paints and "frames/s" the cat's animation frames.
//
// Each case runs POMMELBOX_CAT_SECONDS of wall time, 10 at most (the
// default): the user's idle age grows as it runs, and a walk lasts 12 s.

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Platform/AppKit/Window.h"
#include "Platform/AppKit/WindowControl.h"
#include "Platform/Events/EventSystem.h"
#include "Platform/Events/EventSystemControl.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Services/PlatformServices.h"
#include "PommelboxUI/Cat/CatController.h"
#include "PommelboxUI/Cat/CatSettings.h"
#include "PommelboxUI/Cat/PetView.h"

namespace {

using namespace pommelbox;

// What the user is doing, and so what the cat does: active users see the
// cat walk 12 s of every 40 (every third walk a run) and sit otherwise.
struct Scene {
  CatPose pose;
  double idle;        // seconds since the user's last event
  double cycleStart;  // uptime the cat's clock starts at
};

// 1000 is the start of walking cycle 25; cycle 26 runs.
constexpr Scene sitting{CatPose::sitting, 0, 1013};
constexpr Scene walking{CatPose::walking, 0, 1000.5};
constexpr Scene running{CatPose::running, 0, 1040.5};
constexpr Scene lounging{CatPose::lounging, 30, 1013};
constexpr Scene drowsy{CatPose::drowsy, 60, 1013};
constexpr Scene sleeping{CatPose::sleeping, 500, 1013};

double seconds() {
  if (const char* text = std::getenv("POMMELBOX_CAT_SECONDS")) {
    const double value = std::atof(text);
    if (value > 0) return std::min(value, 10.0);
  }
  return 10;
}

double processSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_ShownCat(benchmark::State& state, Scene scene) {
  const bool painted = state.range(0) != 0;
  const double wall = seconds();
  for (auto _ : state) {
    platform::PlatformServices services({.ephemeralDefaults = true});
    services.bindMainThread();
    platform::RunLoop& loop = services.mainRunLoop();
    auto& events = platform::controlOf(*services.eventSystem());
    for (const auto type :
         {platform::EventType::keyDown, platform::EventType::flagsChanged, platform::EventType::mouseMoved,
          platform::EventType::leftMouseDown, platform::EventType::rightMouseDown, platform::EventType::otherMouseDown,
          platform::EventType::scrollWheel, platform::EventType::leftMouseDragged,
          platform::EventType::rightMouseDragged})
      events.setEventAge(type, scene.idle);

    const auto settings = std::make_shared<CatSettings>(services.standardDefaults());
    settings->setEnabled(true);
    const platform::UptimeClock uptime = services.uptimeClock();
    const double offset = scene.cycleStart - uptime();
    std::map<std::string, int, std::less<>> fired;
    std::function<void()> onFire;
    const auto cat = CatController::create({
        .settings = settings,
        .windows = services.windowServer(),
        .screens = services.screens(),
        .workspace = services.workspace(),
        .notifications = services.notificationCenter(),
        .events = services.eventSystem(),
        .pointer = services.eventMonitors(),
        .power = services.power(),
        .mainRunLoop = &loop,
        .mainQueue = &services.mainQueue(),
        .uptime = [uptime, offset] { return uptime() + offset; },
        .now = services.wallClock(),
        .timerFired =
            [&](std::string_view name) {
              ++fired[std::string(name)];
              if (onFire) onFire();
            },
    });
    cat->start();
    if (cat->pose() != scene.pose) {
      state.SkipWithError(
          ("the cat is " + std::string(toRaw(cat->pose())) + ", not " + std::string(toRaw(scene.pose))).c_str());
      break;
    }

    // The display: at the end of the loop's turn in which a timer of the
    // cat fired, it paints the panel if its content was built again.
    auto& windows = platform::controlOf(*services.windowServer());
    platform::views::ViewHost& content = windows.content(*cat->panel());
    int lastBuild = content.rebuildCount();
    int paints = 0;
    if (painted)
      onFire = [&] {
        services.mainQueue().async([&] {
          if (content.rebuildCount() == lastBuild) return;
          lastBuild = content.rebuildCount();
          // The panel is clear and opaque, so it shows its content as drawn.
          benchmark::DoNotOptimize(content.display(2, false).pixels.data());
          ++paints;
        });
      };

    // Settle, then measure.
    loop.runUntil(loop.now() + 0.25);
    fired.clear();
    paints = 0;
    const int builds = content.rebuildCount();
    const double cpu = processSeconds();
    const auto start = std::chrono::steady_clock::now();
    loop.runUntil(loop.now() + wall);
    const double spent = processSeconds() - cpu;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (cat->pose() != scene.pose) state.SkipWithError("the cat changed its pose while measured");

    state.SetIterationTime(elapsed);
    state.counters["cpu_pct"] = 100 * spent / elapsed;
    state.counters["builds/s"] = (content.rebuildCount() - builds) / elapsed;
    state.counters["paints/s"] = paints / elapsed;
    state.counters["frames/s"] = fired["frame"] / elapsed;
    cat->stop();
  }
}

// The same services and loop with no cat: what the measurement itself costs.
void BM_NoCat(benchmark::State& state) {
  const double wall = seconds();
  for (auto _ : state) {
    platform::PlatformServices services({.ephemeralDefaults = true});
    services.bindMainThread();
    platform::RunLoop& loop = services.mainRunLoop();
    loop.runUntil(loop.now() + 0.25);
    const double cpu = processSeconds();
    const auto start = std::chrono::steady_clock::now();
    loop.runUntil(loop.now() + wall);
    const double spent = processSeconds() - cpu;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(elapsed);
    state.counters["cpu_pct"] = 100 * spent / elapsed;
  }
}
BENCHMARK(BM_NoCat)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

#define SHOWN_CAT(scene)                       \
  BENCHMARK_CAPTURE(BM_ShownCat, scene, scene) \
      ->ArgName("painted")                     \
      ->Arg(0)                                 \
      ->Arg(1)                                 \
      ->Iterations(1)                          \
      ->UseManualTime()                        \
      ->Unit(benchmark::kSecond)

SHOWN_CAT(sitting);
SHOWN_CAT(lounging);
SHOWN_CAT(drowsy);
SHOWN_CAT(sleeping);
SHOWN_CAT(walking);
SHOWN_CAT(running);

}  // namespace

BENCHMARK_MAIN();
