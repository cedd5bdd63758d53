#pragma once
// A simulated machine for the desktop cat: a manual clock (uptime, and a
// wall clock that keeps pace with it), the platform's screens, windows,
// workspace, event ages and pointer, and a controller over them whose
// timers are counted as they fire. Sprite folders are drawn by the test.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/AppKit/Screens.h"
#include "Platform/AppKit/ScreensControl.h"
#include "Platform/AppKit/Window.h"
#include "Platform/AppKit/WindowControl.h"
#include "Platform/AppKit/Workspace.h"
#include "Platform/AppKit/WorkspaceControl.h"
#include "Platform/Events/EventMonitors.h"
#include "Platform/Events/EventMonitorsControl.h"
#include "Platform/Events/EventSystem.h"
#include "Platform/Events/EventSystemControl.h"
#include "Platform/Foundation/Calendar.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Power/PowerManagement.h"
#include "Platform/Power/PowerManagementControl.h"
#include "Platform/Services/PlatformServices.h"
#include "PommelboxUI/Cat/CatController.h"
#include "PommelboxUI/Cat/CatSettings.h"
#include "PommelboxUI/Cat/CatSpriteLibrary.h"
#include "PommelboxUI/Cat/PetView.h"
#include "Support/TempDir.h"

namespace pommelbox::cat_test {

// 2026-03-02 09:00:00 UTC, a full hour.
inline constexpr double anHour = 1772442000;

class CatWorld {
 public:
  // Uptime 1015: 15 s into a 40 s walking cycle, so an active user sees the
  // cat sit until second 40.
  explicit CatWorld(double uptime = 1015, double wallAtStart = anHour - 30)
      : clock(uptime),
        wallOffset(wallAtStart - uptime),
        services({.clock = &clock, .ephemeralDefaults = true, .wallClock = [this] { return wallNow(); }}) {
    services.bindMainThread();
    settings = std::make_shared<CatSettings>(services.standardDefaults());
    settings->setEnabled(true);
    // The user was just at work.
    idleFor(0);
  }

  double wallNow() const { return clock.now() + wallOffset; }

  std::shared_ptr<CatController> make(std::shared_ptr<CatSpriteLibrary> library = nullptr) {
    controller = CatController::create({
        .settings = settings,
        .library = std::move(library),
        .windows = services.windowServer(),
        .screens = services.screens(),
        .workspace = services.workspace(),
        .notifications = services.notificationCenter(),
        .events = services.eventSystem(),
        .pointer = services.eventMonitors(),
        .power = services.power(),
        .mainRunLoop = &services.mainRunLoop(),
        .mainQueue = &services.mainQueue(),
        .uptime = services.uptimeClock(),
        .now = services.wallClock(),
        .calendar = [] { return platform::Calendar::gregorian("UTC"); },
        .locale = "en_US",
        .random = [this] { return randomValues.empty() ? 0.5 : next(); },
        .timerFired = [this](std::string_view name) { ++fired[std::string(name)]; },
    });
    return controller;
  }

  void runFor(double seconds) { services.mainRunLoop().runUntil(clock.now() + seconds); }
  void settle() { services.mainRunLoop().runPending(); }

  // The user's last key, click or move was `seconds` ago.
  void idleFor(double seconds) {
    for (const auto type :
         {platform::EventType::keyDown, platform::EventType::flagsChanged, platform::EventType::mouseMoved,
          platform::EventType::leftMouseDown, platform::EventType::rightMouseDown, platform::EventType::otherMouseDown,
          platform::EventType::scrollWheel, platform::EventType::leftMouseDragged,
          platform::EventType::rightMouseDragged})
      events().setEventAge(type, seconds);
  }

  platform::EventSystem::Control& events() { return controlOf(*services.eventSystem()); }
  platform::Workspace::Control& workspace() { return controlOf(*services.workspace()); }
  platform::Screens::Control& screens() { return controlOf(*services.screens()); }
  platform::WindowServer::Control& windows() { return controlOf(*services.windowServer()); }
  platform::EventMonitors::Control& pointer() { return controlOf(*services.eventMonitors()); }
  platform::PowerManagement::Control& power() { return platform::PowerManagement::Control::of(*services.power()); }

  platform::Window& panel() { return *controller->panel(); }
  platform::ScreenPoint origin() { return {panel().frame().x, panel().frame().y}; }

  double next() {
    const double v = randomValues.front();
    randomValues.erase(randomValues.begin());
    return v;
  }

  platform::ManualClock clock;
  double wallOffset;
  platform::PlatformServices services;
  std::shared_ptr<CatSettings> settings;
  std::shared_ptr<CatController> controller;
  std::map<std::string, int> fired;
  std::vector<double> randomValues;
};

// A sprite folder whose frames are drawn by `draw` (48 x 48 pixels each,
// premultiplied ARGB, top row first), one clip per entry with the given
// frame durations in milliseconds.
struct SpriteClip {
  std::string name;
  std::vector<int> durations;
};
std::shared_ptr<CatSpriteLibrary> spriteFolder(
    const testing_support::TempDir& dir, const std::vector<SpriteClip>& clips,
    const std::function<std::uint32_t(const std::string& clip, int frame, int x, int y)>& draw);
// Every clip the planner uses, 100 ms a frame, each frame an opaque disc.
std::shared_ptr<CatSpriteLibrary> fullSpriteFolder(const testing_support::TempDir& dir,
                                                   const std::vector<std::string>& leaveOut = {});

}  // namespace pommelbox::cat_test
