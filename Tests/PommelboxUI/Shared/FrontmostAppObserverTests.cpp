/*
 * Tests FrontmostAppObserver, which reports the frontmost application's bundle identifier through
 * onChange. start registers for activations and reports the current app at once; later activations
 * are queued on the main queue and reported only when the run loop runs. An app without an
 * identifier, or an activation without one, reports none. Nothing is reported while no callback is
 * set or after the observer is destroyed.
 */
#include "PommelboxUI/Shared/FrontmostAppObserver.h"

#include <gtest/gtest.h>

#include "Platform/AppKit/Workspace.h"
#include "Platform/AppKit/WorkspaceControl.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Services/PlatformServices.h"

namespace pommelbox {
namespace {

using platform::RunningApplication;

class FrontmostAppObserverTest : public ::testing::Test {
 protected:
  FrontmostAppObserverTest() { services.bindMainThread(); }
  // Runs the main loop up to the current time, which delivers the queued activation reports.
  void settle() { services.mainRunLoop().runUntil(clock.now()); }
  void record() {
    observer->onChange = [this](const std::optional<std::string>& id) { reports.push_back(id.value_or("<none>")); };
  }

  platform::ManualClock clock{100};
  platform::PlatformServices services{{.clock = &clock, .ephemeralDefaults = true}};
  platform::Workspace::Control& session = controlOf(*services.workspace());
  std::shared_ptr<FrontmostAppObserver> observer =
      FrontmostAppObserver::create(services.workspace(), services.mainQueue());
  std::vector<std::string> reports;
};

TEST_F(FrontmostAppObserverTest, StartingTwiceRegistersAndReportsOnce) {
  session.setFrontmostApplication(RunningApplication{"com.apple.Safari", "Safari"});
  record();
  observer->start();
  // The second start neither registers again nor reports again.
  observer->start();
  EXPECT_EQ(reports, std::vector<std::string>{"com.apple.Safari"});  // at once, not queued

  session.setFrontmostApplication(RunningApplication{"com.microsoft.rdc.macos", "Windows App"});
  EXPECT_EQ(reports.size(), 1u);  // delivered on the main queue
  settle();
  EXPECT_EQ(reports, (std::vector<std::string>{"com.apple.Safari", "com.microsoft.rdc.macos"}));
}

TEST_F(FrontmostAppObserverTest, AnApplicationWithoutBundleIdentifierOrNoneAtAllReportsNone) {
  record();
  observer->start();  // nothing in front
  session.setFrontmostApplication(RunningApplication{std::nullopt, "a.out"});
  // An activation whose user info lacks the application.
  services.workspace()->notificationCenter().post(platform::Workspace::didActivateApplicationNotification);
  settle();
  EXPECT_EQ(reports, (std::vector<std::string>{"<none>", "<none>", "<none>"}));
}

TEST_F(FrontmostAppObserverTest, NothingIsReportedWithoutACallbackOrAfterTheObserverIsGone) {
  session.setFrontmostApplication(RunningApplication{"com.apple.Safari", "Safari"});
  observer->start();  // registered, reports nothing
  session.setFrontmostApplication(RunningApplication{"com.apple.finder", "Finder"});
  // This Finder activation is handled while no callback is set, and it is not replayed once one is
  // set.
  settle();
  record();
  EXPECT_TRUE(reports.empty());
  session.setFrontmostApplication(RunningApplication{"com.apple.Terminal", "Terminal"});
  settle();
  EXPECT_EQ(reports, std::vector<std::string>{"com.apple.Terminal"});

  // An activation queued when the observer goes is dropped.
  session.setFrontmostApplication(RunningApplication{"com.apple.finder", "Finder"});
  observer.reset();
  settle();
  EXPECT_EQ(reports, std::vector<std::string>{"com.apple.Terminal"});
}

}  // namespace
}  // namespace pommelbox
