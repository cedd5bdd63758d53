// What the launch adds for battery monitoring, on a simulated machine and a
// manual clock: the monitor built, its pane in the sidebar, started
// once at the end of the launch and every 300 s after, and the day's health
// on disk by the time the app has quit, even when the disk refused it first.

#include "PommelboxUI/App/AppDelegate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Platform/AppKit/Application.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Files.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Services/PlatformServices.h"
#include "PommelboxCore/Battery/BatteryHistoryStore.h"
#include "PommelboxCore/Storage/PrivateJSONFile.h"
#include "PommelboxUI/App/AppWindowsFeature.h"
#include "PommelboxUI/Battery/BatteryFeature.h"
#include "PommelboxUI/Battery/BatteryHealthSource.h"
#include "PommelboxUI/Battery/BatteryMachine.h"
#include "PommelboxUI/Battery/BatteryMonitor.h"
#include "PommelboxUI/L10n/L10nControl.h"
#include "PommelboxUI/Settings/SettingsWindowController.h"
#include "Support/AppFeatures.h"
#include "Support/AppLaunchFixture.h"
#include "Support/FileAttacks.h"

namespace pommelbox {
namespace {

using namespace battery_test;
using testing_support::feature;

// Launches on a stubbed battery, power source and tool set, so each read of the monitor gives the
// same values the tests check.
class AppLaunchBatteryTest : public testing_support::AppLaunchFixture {
 protected:
  // Delegates so that one StubTools object is both handed to the launch services and kept in
  // `tools`, where the tests script its output and read back the calls it received.
  AppLaunchBatteryTest() : AppLaunchBatteryTest(std::make_shared<StubTools>()) {}
  // The machine's reporting tools are the test's.
  explicit AppLaunchBatteryTest(std::shared_ptr<StubTools> stub)
      : AppLaunchFixture({.services = {.tools = stub}}), tools(stub) {
    // 4500 of a 5000 design capacity is the 90 percent health, and 120 the cycle count, that the
    // quit test later finds on disk.
    controlOf(*services.ioRegistry())
        .plug({LiveBatteryHealthSource::serviceClass,
               "AppleSmartBattery",
               {{"DesignCapacity", 5000}, {"NominalChargeCapacity", 4500}, {"CycleCount", 120}}});
    // Current 40 of max 80 is the 50 percent that the Mac's reading is expected to show.
    controlOf(*services.power())
        .setPowerSource("InternalBattery-0", Dictionary{{"Type", "InternalBattery"},
                                                        {"Current Capacity", 40},
                                                        {"Max Capacity", 80},
                                                        {"Power Source State", "Battery Power"}});
    tools->set(LiveBatterySource::pmsetPath, {coreFixture("pmset-accps.txt")});
  }
  BatteryMonitor& monitor() { return *feature<BatteryFeature>(*delegate).monitor(); }
  // Reads run on the monitor's own thread; their results come back through
  // the main queue.
  void waitForARead() {
    // A changed lastChecked is the sign that a read's result reached the main queue; the baseline
    // is taken first so that an earlier read does not count.
    const auto before = monitor().lastChecked();
    // The deadline uses the wall clock, not the fixture's manual clock, so a read that never comes
    // fails the assert instead of hanging the test.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (monitor().lastChecked() == before && std::chrono::steady_clock::now() < until) {
      // Pumping the main run loop is what delivers the monitor thread's result; without it
      // lastChecked would not change.
      services.mainRunLoop().runPending();
      std::this_thread::yield();
    }
    ASSERT_NE(monitor().lastChecked(), before) << "no read arrived";
  }

  std::shared_ptr<StubTools> tools;
};

TEST_F(AppLaunchBatteryTest, TheMonitorIsBuiltStartedOnceAndReadsEveryFiveMinutes) {
  launch();
  const auto calls = testing_support::phaseCalls(delegate->features(), startFeatures);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "battery start"), 1);
  ASSERT_GE(calls.size(), 2u);
  // end()[-2] is the second-to-last start, the one just before the windows feature's start.
  EXPECT_EQ(calls.end()[-2], "battery start") << "last of the launch's starts before the windows'";
  EXPECT_EQ(calls.back(), "appWindows start");
  const auto panes = feature<AppWindowsFeature>(*delegate).settingsWindow()->panes();
  EXPECT_NE(std::find(panes.begin(), panes.end(), BatteryFeature::batteryPane), panes.end());

  waitForARead();
  ASSERT_FALSE(monitor().readings().empty());
  EXPECT_EQ(monitor().readings().front(), (BatteryReading{"mac", "This Mac", BatteryDeviceKind::mac, 50, false}));
  EXPECT_EQ(monitor().readings().size(), 4u) << "the Mac and the three power accessories";
  EXPECT_EQ(monitor().history().size(), 1u);
  EXPECT_EQ(tools->calls(), (std::vector<std::string>{"/usr/bin/pmset -g accps",
                                                      "/usr/sbin/system_profiler SPBluetoothDataType -json"}));

  // Advancing the manual clock by one interval is what starts the second read.
  services.mainRunLoop().runUntil(clock.now() + BatteryMonitor::defaultInterval);
  waitForARead();
  // Each read runs both tools once, so two reads give four calls.
  EXPECT_EQ(tools->calls().size(), 4u);
}

TEST_F(AppLaunchBatteryTest, AHistoryWriteTheDiskRefusedIsOnDiskAfterTheQuit) {
  const std::string path =
      PrivateJSONFile::defaultURL(BatteryHistoryStore::fileName, services.applicationSupportFolder());
  launch();
  {
    // Only the read inside this scope meets a full disk; the guard ends before the checks and
    // before the quit.
    testing_support::NoRoomToWrite full;
    waitForARead();
  }
  ASSERT_TRUE(monitor().health());
  EXPECT_TRUE(monitor().history().empty()) << "not written, so not published";
  EXPECT_FALSE(platform::files::exists(path));

  // The quit is what writes the health; the fresh store below reads the file itself rather than
  // the monitor's memory.
  services.application()->terminate();
  const auto written = BatteryHistoryStore(PrivateJSONFile(path), platform::Calendar::current()).entries();
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].healthPercent, 90);
  EXPECT_EQ(written[0].cycleCount, 120);
}

}  // namespace
}  // namespace pommelbox
