#pragma once
// The app as its launch builds it, on a simulated machine with a manual
// clock and in-memory defaults. Its resources are an empty folder of the
// test's own, not what the build puts beside the test program (its icon,
// an input method); its home is a temporary one; its texts are the source
// tree's English ones. launch() builds the delegate with the options given
// and finishes the launch; the app ends, when it still runs, before the
// machine it runs on. For a test fixture to derive from:
//
//   class AppLaunchWindowsTest : public testing_support::AppLaunchFixture {};
//   TEST_F(AppLaunchWindowsTest, ...) {
//     launch({.appVersion = "1.0.0"});
//     testing_support::feature<AppWindowsFeature>(*delegate).settingsWindow()->show();
//   }
//
// Only the UI's tests include it: it launches the app's delegate.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Services/PlatformServices.h"
#include "PommelboxUI/App/AppDelegate.h"
#include "PommelboxUI/L10n/L10nControl.h"
#include "PommelboxUI/L10n/L10nFixture.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TempDir.h"

namespace testing_support {

// What the machine of an AppLaunchFixture adds to its clock and its
// in-memory defaults.
struct AppLaunchMachine {
  // Distributed notifications travel in the test's own folder, not the
  // per-user one.
  bool ownNotifications = false;
  // The URL schemes the app takes.
  std::vector<std::string> urlSchemes;
  // What runs the system's reporting tools; none: child processes.
  std::shared_ptr<platform::ToolRunning> tools;
};

class AppLaunchFixture : public ::testing::Test {
 protected:
  using Machine = AppLaunchMachine;

  explicit AppLaunchFixture(Machine machine = {}) : services(options(std::move(machine))) { services.bindMainThread(); }
  ~AppLaunchFixture() override {
    if (delegate && !services.application().isTerminated()) services.application().terminate();
  }

  void launch(pommelbox::LaunchOptions launch = {}) {
    delegate = std::make_shared<pommelbox::AppDelegate>(services, std::move(launch));
    services.application().setDelegate(delegate);
    services.application().finishLaunching();
  }
  void runFor(double seconds) { services.mainRunLoop().runUntil(clock.now() + seconds); }
  void settle() { services.mainRunLoop().runPending(); }

  TempDir resources;
  ScopedEnvironment resourcesHere{"POMMELBOX_RESOURCES", resources.path().c_str()};
  pommelbox::L10n::Override english{pommelbox::L10nLanguage::en, pommelbox::sourceTreeTables()};
  TempHome home;
  // The test's own files.
  TempDir dir;
  platform::ManualClock clock{5000};
  platform::PlatformServices services;
  std::shared_ptr<pommelbox::AppDelegate> delegate;

 private:
  platform::PlatformServices::Options options(Machine machine) {
    return {.clock = &clock,
            .ephemeralDefaults = true,
            .notificationFolder = machine.ownNotifications ? dir.file("notifications") : std::string(),
            .urlSchemes = std::move(machine.urlSchemes),
            .tools = std::move(machine.tools)};
  }
};

}  // namespace testing_support
