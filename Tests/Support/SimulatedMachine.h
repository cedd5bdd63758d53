#pragma once
// The simulated machine the app's tests build its modules over: the
// platform services on a manual clock, their defaults in memory, with the
// folders of the test's own as their options: a temporary home (and the
// Application Support and input methods folders, the config home with the
// login item's entry, the trash and Downloads in it) and an empty
// resources folder (no input method carried, no sprites, no icon). The
// reporting tools find no program, so no test depends on what this machine
// has installed. The texts are the source tree's English ones. Options add
// the rest of the machine's start; a test plays it on through the control
// faces. The main run loop is bound to the thread that made the machine.
//
//   testing_support::SimulatedMachine machine(
//       {.services = {.loginItemStatus = platform::LoginItem::Status::requiresApproval}});
//   controlOf(*machine.services.eventSystem()).setListenEventAccess(false);
//   pommelbox::LaunchOptions launch;
//   pommelbox::FeatureServices modules(machine.services, launch, pommelbox::StatusMenuModel::create(), [] {});
//
// The machine changes nothing of the process's environment: every service
// takes its folders from the services' options. A test that starts a
// program of its own gives it its environment itself.
//
// A fixture holds one, or is one (AppLaunchFixture.h). Only the UI's tests
// include it: it sets the app's texts.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/ToolRunner.h"
#include "Platform/Services/PlatformServices.h"
#include "PommelboxUI/L10n/L10nControl.h"
#include "PommelboxUI/L10n/L10nFixture.h"
#include "Support/TempDir.h"

namespace testing_support {

// Reporting tools that are not installed.
class NoTools final : public platform::ToolRunning {
 public:
  std::optional<std::string> run(const std::string&, const std::vector<std::string>&, double) override {
    return std::nullopt;
  }
};

// What a SimulatedMachine starts as.
struct SimulatedMachineOptions {
  // Distributed notifications (the input method's) travel in a folder of
  // the machine's own rather than the user's.
  bool ownNotifications = false;
  // The rest of the services' options. The machine's clock, in-memory
  // defaults, folders and tools are its own unless given here.
  platform::PlatformServices::Options services;
};

class SimulatedMachine {
 public:
  using Options = SimulatedMachineOptions;

  explicit SimulatedMachine(Options options = {}) : services(complete(std::move(options))) {
    services.bindMainThread();
  }
  SimulatedMachine(const SimulatedMachine&) = delete;
  SimulatedMachine& operator=(const SimulatedMachine&) = delete;

  // The main loop run for `seconds` of the machine's time, or as far as
  // what is due now.
  void runFor(double seconds) { services.mainRunLoop().runUntil(clock.now() + seconds); }
  void settle() { services.mainRunLoop().runPending(); }

  TempDir home;
  TempDir resources;
  // The test's own files.
  TempDir dir;
  pommelbox::L10n::Override english{pommelbox::L10nLanguage::en, pommelbox::sourceTreeTables()};
  platform::ManualClock clock{5000};
  platform::PlatformServices services;

 private:
  platform::PlatformServices::Options complete(Options options) {
    platform::PlatformServices::Options o = std::move(options.services);
    if (!o.clock) o.clock = &clock;
    o.ephemeralDefaults = true;
    if (o.homeFolder.empty()) o.homeFolder = home.path();
    if (o.resourcesFolder.empty()) o.resourcesFolder = resources.path();
    if (options.ownNotifications && o.notificationFolder.empty()) o.notificationFolder = dir.file("notifications");
    if (!o.tools) o.tools = std::make_shared<NoTools>();
    return o;
  }
};

}  // namespace testing_support
