#pragma once
// The app as its launch builds it, on a simulated machine of the test's own
// (SimulatedMachine.h: a manual clock, in-memory defaults, its own home and
// empty resources, the source tree's English texts), with the options
// given. launch() builds the delegate with the launch options given and
// finishes the launch; the app ends, when it still runs, before the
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
#include <utility>

#include "Platform/AppKit/Application.h"
#include "PommelboxUI/App/AppDelegate.h"
#include "Support/SimulatedMachine.h"

namespace testing_support {

class AppLaunchFixture : public ::testing::Test, public SimulatedMachine {
 protected:
  explicit AppLaunchFixture(Options machine = {}) : SimulatedMachine(std::move(machine)) {}
  ~AppLaunchFixture() override {
    if (delegate && !services.application()->isTerminated()) services.application()->terminate();
  }

  void launch(pommelbox::LaunchOptions launch = {}) {
    delegate = std::make_shared<pommelbox::AppDelegate>(services, std::move(launch));
    services.application()->setDelegate(delegate);
    services.application()->finishLaunching();
  }

  std::shared_ptr<pommelbox::AppDelegate> delegate;
};

}  // namespace testing_support
