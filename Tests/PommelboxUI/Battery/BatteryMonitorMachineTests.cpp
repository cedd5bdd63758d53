// The battery monitor end to end: the live sources over a simulated Mac, its
// own queue, the tools played by a stub runner and a main loop on a manual
// clock. Reads run on their own thread, so the test waits for each delivery.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "PommelboxCore/Battery/BatteryHistoryStore.h"
#include "PommelboxCore/Storage/PrivateJSONFile.h"
#include "PommelboxUI/Battery/BatteryHealthSource.h"
#include "PommelboxUI/Battery/BatteryMachine.h"
#include "PommelboxUI/Battery/BatteryMonitor.h"
#include "PommelboxUI/Battery/BatterySettings.h"
#include "PommelboxUI/L10n/L10nControl.h"
#include "Support/TempDir.h"

namespace pommelbox {
namespace {

using namespace battery_test;
using Kind = BatteryDeviceKind;

constexpr double kMarch5Noon = 1709640000.0;  // 2024-03-05T12:00:00Z

// The simulated Mac has an internal battery at 57 of 58, a smart battery (4500 of 5000, 120
// cycles), a registry keyboard at 15%, the sample tool outputs and a Logitech device at 40%.
class BatteryMonitorMachineTest : public ::testing::Test {
 protected:
  BatteryMonitorMachineTest() {
    // 57 / 58 is about 98.3%, and the first test expects the Mac's reading as 98.
    machine.internalBattery(57, 58);
    // These figures give the day's history entry: 4500 / 5000 = 90% maximum capacity at 120
    // cycles.
    controlOf(*machine.registry)
        .plug({LiveBatteryHealthSource::serviceClass,
               "AppleSmartBattery",
               {{"DesignCapacity", 5000}, {"NominalChargeCapacity", 4500}, {"CycleCount", 120}}});
    machine.appleAccessory("Desk Keyboard", 15, "22-33-44-55-66-77");
    machine.sampleTools();
    machine.logitech("MX Anywhere 3", 40);
  }

  // No background scheduler is passed, so reads run off the test thread. `now` adds the manual
  // clock to noon on March 5, so clock time 300 stamps reads at kMarch5Noon + 300.
  std::shared_ptr<BatteryMonitor> make() {
    return BatteryMonitor::create({
        .settings = std::make_shared<BatterySettings>(platform::DefaultsDomain::ephemeral()),
        .source = std::make_shared<LiveBatterySource>(machine.source()),
        .healthSource = std::make_shared<LiveBatteryHealthSource>(machine.power, machine.registry),
        .historyStore =
            std::make_shared<BatteryHistoryStore>(PrivateJSONFile(historyPath), platform::Calendar::gregorian("UTC")),
        .notice = notices,
        .mainQueue = &main,
        .now = [this] { return kMarch5Noon + clock.now(); },
    });
  }
  // Runs the main loop until a read newer than the last one has arrived.
  void waitForDelivery(BatteryMonitor& monitor) {
    const auto before = monitor.lastChecked();
    // The wait is bounded in real time because the read runs on another thread that the manual
    // clock does not drive.
    const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (monitor.lastChecked() == before && std::chrono::steady_clock::now() < patience) {
      // The finished read posts its result to the main queue. Only running the loop lets it land
      // and change lastChecked.
      loop.runPending();
      std::this_thread::yield();
    }
    // ASSERT ends the calling test's checks on a timeout instead of reading stale state.
    ASSERT_NE(monitor.lastChecked(), before) << "no read arrived";
  }
  std::vector<std::string> names(const BatteryMonitor& monitor) const {
    std::vector<std::string> result;
    for (const BatteryReading& reading : monitor.readings()) result.push_back(reading.name());
    return result;
  }

  L10n::Override english{L10nLanguage::en};
  testing_support::TempDir dir;
  // The history file sits in the test's own temporary folder, so the mode and inode checks look
  // only at what this monitor wrote.
  std::string historyPath = PrivateJSONFile::defaultURL(BatteryHistoryStore::fileName, dir.path());
  Machine machine;
  platform::ManualClock clock{0};
  platform::RunLoop loop{clock};
  platform::DispatchQueue main{"main", loop};
  std::shared_ptr<NoticeRecorder> notices = std::make_shared<NoticeRecorder>();
};

TEST_F(BatteryMonitorMachineTest, ReadsTheMachineRecordsTheDayAndTellsOfLowDevicesOnce) {
  const auto monitor = make();
  monitor->start();
  waitForDelivery(*monitor);

  // The order is the Mac first, then the registry keyboard, then the readings parsed from the tool
  // fixtures, with the HID device last.
  EXPECT_EQ(names(*monitor),
            (std::vector<std::string>{"This Mac", "Desk Keyboard", "Magic Mouse", "MX Keys", "Magic Trackpad",
                                      "Alpha Pods", "Case Only", "zeta Mouse", "MX Anywhere 3"}));
  EXPECT_EQ(monitor->readings().front(), (BatteryReading{"mac", "This Mac", Kind::mac, 98, true}));
  // Both low devices, the keyboard at 15 and the trackpad at 0, share one notice, joined by a
  // newline and shown for 8 seconds.
  ASSERT_EQ(notices->shown.size(), 1u);
  EXPECT_EQ(notices->shown[0], (NoticeRecorder::Notice{"Desk Keyboard battery is low (15%)\n"
                                                       "Magic Trackpad battery is low (0%)",
                                                       8}));
  // The entry's day comes from kMarch5Noon in UTC. The 90 is 4500 / 5000, and the 120 is the cycle
  // count.
  EXPECT_EQ(monitor->history(), (std::vector<BatteryHistoryEntry>{{"2024-03-05", 90, 4500, 120}}));
  struct stat written {};
  ASSERT_EQ(::stat(historyPath.c_str(), &written), 0);
  // 0600 leaves the history readable and writable by the owner alone.
  EXPECT_EQ(written.st_mode & 0777, 0600u);

  // 300 s later the same levels tell nothing new, and the day is written once.
  loop.runUntil(300);
  waitForDelivery(*monitor);
  EXPECT_EQ(monitor->lastChecked(), kMarch5Noon + 300);
  EXPECT_EQ(notices->shown.size(), 1u);
  struct stat again {};
  ASSERT_EQ(::stat(historyPath.c_str(), &again), 0);
  // The same inode shows that the file was not replaced by a second write for the same day.
  EXPECT_EQ(again.st_ino, written.st_ino) << "not replaced";
  // Two tools run once each in each of the two reads, so there are four calls.
  EXPECT_EQ(machine.tools->calls().size(), 4u) << "each tool once per read";
}

// A tool that never finishes is stopped at its time-out: the read delivers
// what the other sources found, and the next tick reads again.
TEST_F(BatteryMonitorMachineTest, AHungToolEndsAtItsTimeOutAndTheNextTickReads) {
  // The hung pmset waits on the machine's own tool clock, which only this test advances.
  machine.tools->set(LiveBatterySource::pmsetPath, {.output = std::nullopt, .hangs = true});
  const auto monitor = make();
  monitor->start();
  while (machine.toolClock.waiters() == 0) std::this_thread::yield();
  // The timer fires while the first read is still stuck. Neither that tick nor the explicit
  // refresh starts a second read, so nothing has been delivered yet.
  loop.runUntil(300);
  monitor->refresh();
  EXPECT_FALSE(monitor->lastChecked()) << "still reading";

  // Advancing the tool clock by exactly the time-out releases the hung wait, and pmset then
  // contributes no readings.
  machine.toolClock.advance(LiveBatterySource::toolTimeout);
  waitForDelivery(*monitor);
  // 9 − 6 = 3 readings come from the pmset output.
  EXPECT_EQ(names(*monitor).size(), 6u) << "all but the power accessories";
  EXPECT_EQ(notices->shown.size(), 1u) << "the registry's keyboard is low";

  // pmset answers again from the next read on.
  machine.tools->set(LiveBatterySource::pmsetPath, {coreFixture("pmset-accps.txt")});
  // The tick at 600 is the next interval after 300.
  loop.runUntil(600);
  waitForDelivery(*monitor);
  EXPECT_EQ(names(*monitor).size(), 9u);
  // The keyboard was already told about and stays quiet. Only the trackpad, unseen in the first
  // read, raises the new notice.
  EXPECT_EQ(notices->shown.size(), 2u) << "the trackpad, first seen now";
}

}  // namespace
}  // namespace pommelbox
