// The battery monitor over scripted sources, a queue the test steps by hand
// and a main loop on a manual clock: when it reads, what it publishes and
// records, and which notices the two policies make of the readings.

#include "PommelboxUI/Battery/BatteryMonitor.h"

#include <gtest/gtest.h>

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Files.h"
#include "Platform/Foundation/RunLoop.h"
#include "PommelboxCore/Battery/BatteryHistoryStore.h"
#include "PommelboxCore/Storage/PrivateJSONFile.h"
#include "PommelboxUI/Battery/BatteryHealthSource.h"
#include "PommelboxUI/Battery/BatteryMachine.h"
#include "PommelboxUI/Battery/BatterySettings.h"
#include "PommelboxUI/L10n/L10nControl.h"
#include "Support/ManualQueue.h"
#include "Support/TempDir.h"

namespace pommelbox::battery_monitor_tests {
namespace {

using namespace battery_test;
using Kind = BatteryDeviceKind;
using Readings = std::vector<BatteryReading>;
using Notice = NoticeRecorder::Notice;

constexpr double kMarch5Noon = 1709640000.0;  // 2024-03-05T12:00:00Z

// Each helper builds a reading of id, name, kind, percent and charging. Equal arguments give equal
// readings, which the comparisons rely on.
BatteryReading mouse(int percent, bool charging = false) {
  return {"mouse", "Magic Mouse", Kind::mouse, percent, charging};
}
BatteryReading keyboard(int percent, bool charging = false) {
  return {"keyboard", "Magic Keyboard", Kind::keyboard, percent, charging};
}
// The Mac helper takes charging explicitly, because the charge-limit policy depends on it.
BatteryReading mac(int percent, bool charging) { return {"mac", "This Mac", Kind::mac, percent, charging}; }

// Reads go onto a ManualQueue that only runs when the test calls runAll. Their results then need
// the main loop run before the monitor sees them.
class BatteryMonitorTest : public ::testing::Test {
 protected:
  BatteryMonitorTest() { monitor = make(); }

  // Without a store the monitor keeps no history.
  std::shared_ptr<BatteryMonitor> make(std::shared_ptr<BatteryHistoryStore> store = nullptr) {
    return BatteryMonitor::create({.settings = settings,
                                   .source = source,
                                   .healthSource = health,
                                   .historyStore = std::move(store),
                                   .notice = notices,
                                   .mainQueue = &main,
                                   .now = [this] { return kMarch5Noon + clock.now(); },
                                   .background = reads.scheduler()});
  }
  // Each call makes a new store over the same file in the temporary folder, so a later store loads
  // what an earlier one wrote.
  std::shared_ptr<BatteryHistoryStore> store() {
    return std::make_shared<BatteryHistoryStore>(
        PrivateJSONFile(PrivateJSONFile::defaultURL(BatteryHistoryStore::fileName, dir.path())),
        platform::Calendar::gregorian("UTC"));
  }
  // The read under way runs, and its result reaches the main thread.
  void deliver() {
    // Both steps are needed. After runAll alone, the monitor still counts its read as under way
    // until the main loop delivers it.
    reads.runAll();
    loop.runPending();
  }
  // A read of `readings` delivered.
  void readAndDeliver(Readings readings) {
    // The scripted source returns `next` when the queued read runs, so it must be set before
    // deliver runs the queue.
    source->next = std::move(readings);
    monitor->refresh();
    deliver();
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> shown;
    for (const Notice& notice : notices->shown) shown.push_back(notice.text);
    return shown;
  }

  L10n::Override english{L10nLanguage::en};
  testing_support::TempDir dir;
  platform::ManualClock clock{0};
  platform::RunLoop loop{clock};
  platform::DispatchQueue main{"main", loop};
  testing_support::ManualQueue reads;
  std::shared_ptr<BatterySettings> settings = std::make_shared<BatterySettings>(platform::DefaultsDomain::ephemeral());
  std::shared_ptr<ScriptedSource> source = std::make_shared<ScriptedSource>();
  std::shared_ptr<ScriptedHealth> health = std::make_shared<ScriptedHealth>();
  std::shared_ptr<NoticeRecorder> notices = std::make_shared<NoticeRecorder>();
  std::shared_ptr<BatteryMonitor> monitor;
};

// Starting twice queues one read and makes one timer. The 300-second interval fires even in the
// event-tracking mode a menu uses.
TEST_F(BatteryMonitorTest, StartReadsAtOnceThenEveryIntervalAlsoWhileAMenuIsOpen) {
  EXPECT_EQ(reads.size(), 0u) << "making it reads nothing";
  monitor->start();
  monitor->start();
  EXPECT_EQ(reads.size(), 1u) << "one read, one timer";
  deliver();
  EXPECT_EQ(monitor->lastChecked(), kMarch5Noon);
  // At 299 seconds the interval has not yet passed.
  loop.runUntil(299, platform::RunLoop::eventTrackingMode);
  EXPECT_EQ(reads.size(), 0u);
  loop.runUntil(300, platform::RunLoop::eventTrackingMode);
  EXPECT_EQ(reads.size(), 1u) << "the timer runs in the common modes";
  deliver();
  // stop cancels the timer, so no read is queued up to 1000 seconds. A later start reads at once
  // again.
  monitor->stop();
  loop.runUntil(1000);
  EXPECT_EQ(reads.size(), 0u) << "stopped";
  monitor->start();
  EXPECT_EQ(reads.size(), 1u) << "and started again";
}

// A read counts as under way from refresh until its result is handled on the main loop. Any
// refresh in that span queues nothing.
TEST_F(BatteryMonitorTest, OneReadAtATime) {
  monitor->refresh();
  monitor->refresh();
  EXPECT_EQ(reads.size(), 1u) << "a refresh during a read is dropped";
  reads.runAll();
  monitor->refresh();
  EXPECT_EQ(reads.size(), 0u) << "still under way until delivered on the main thread";
  loop.runPending();
  monitor->refresh();
  EXPECT_EQ(reads.size(), 1u);
}

TEST_F(BatteryMonitorTest, EveryReadIsPublishedEvenWhenNothingChanged) {
  int announced = 0;
  // Each delivery announces a change, even when the readings equal the last ones.
  const auto token = monitor->objectWillChange().subscribe([&] { ++announced; }, nullptr);
  readAndDeliver({mouse(50)});
  const int afterFirst = announced;
  // The same levels, at the same moment: only the readings can say so.
  readAndDeliver({mouse(50)});
  EXPECT_GT(announced, afterFirst);
  EXPECT_EQ(monitor->readings(), (Readings{mouse(50)}));
}

// By default the threshold is 20 with the low notice on, and the charge notice is off with a limit
// of 80.
struct PolicyCase {
  const char* what;
  int threshold = 20;
  bool enabled = true;
  bool chargeEnabled = false;
  int chargeLimit = 80;
  // One read per step, and what each shows (empty: nothing).
  std::vector<std::pair<Readings, std::vector<std::string>>> steps;
};

TEST_F(BatteryMonitorTest, NoticesFollowTheTwoPoliciesAndTheSwitches) {
  // For the low mouse, 15 is told once. A rise to 21 does not re-arm it, but 23 does. A reading
  // that is charging re-arms it too. A charging reading of 79 under the limit does not re-arm the
  // charge notice, but a reading that is not charging does. The text gives the reading's level
  // (90%), not the limit, and a limit of 100 says fully charged.
  const PolicyCase cases[] = {
      {.what = "a low mouse, once",
       .steps = {{{mouse(15)}, {"Magic Mouse battery is low (15%)"}},
                 {{mouse(15)}, {}},
                 {{mouse(21)}, {}},
                 {{mouse(15)}, {}},
                 {{mouse(23)}, {}},
                 {{mouse(15)}, {"Magic Mouse battery is low (15%)"}}}},
      {.what = "two low devices share one notice",
       .steps = {{{keyboard(10), mouse(50), mouse(5)},
                  {"Magic Keyboard battery is low (10%)\nMagic Mouse battery is low (5%)"}}}},
      {.what = "charging re-arms, other devices never alert",
       .steps = {{{mouse(15, true)}, {}},
                 {{mouse(14)}, {"Magic Mouse battery is low (14%)"}},
                 {{BatteryReading("pods", "AirPods", Kind::other, 5, false)}, {}}}},
      {.what = "exactly at the threshold is not low", .steps = {{{mouse(20)}, {}}}},
      {.what = "a name with format signs",
       .steps = {{{BatteryReading("x", "100% %@ %d Mouse", Kind::mouse, 3, false)},
                  {"100% %@ %d Mouse battery is low (3%)"}}}},
      {.what = "the charge limit",
       .chargeEnabled = true,
       .steps = {{{mac(79, true)}, {}},
                 {{mac(80, true)}, {"The battery has charged to 80%."}},
                 {{mac(81, true)}, {}},
                 {{mac(85, true)}, {}},
                 {{mac(79, true)}, {}},
                 {{mac(85, false)}, {}},
                 {{mac(80, true)}, {"The battery has charged to 80%."}}}},
      {.what = "a limit of 100",
       .chargeEnabled = true,
       .chargeLimit = 100,
       .steps = {{{mac(100, true)}, {"The battery is fully charged."}}}},
      {.what = "low and charged in one notice, the low line first",
       .chargeEnabled = true,
       .steps = {{{mac(90, true), mouse(5)}, {"Magic Mouse battery is low (5%)\nThe battery has charged to 90%."}}}},
      {.what = "no Mac reading keeps the charge state",
       .chargeEnabled = true,
       .steps = {{{mac(80, true)}, {"The battery has charged to 80%."}}, {{}, {}}, {{mac(85, true)}, {}}}},
      {.what = "the charge notice off still runs its policy", .chargeEnabled = false, .steps = {{{mac(80, true)}, {}}}},
  };
  for (const PolicyCase& c : cases) {
    // The settings are applied before a new monitor is made, so each case starts with fresh policy
    // state and with these values.
    settings->setThreshold(c.threshold);
    settings->setEnabled(c.enabled);
    settings->setChargeEnabled(c.chargeEnabled);
    settings->setChargeLimit(c.chargeLimit);
    monitor = make();
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      notices->shown.clear();
      readAndDeliver(c.steps[i].first);
      EXPECT_EQ(texts(), c.steps[i].second) << c.what << ", read " << i + 1;
      // Every notice, whatever it combines, lasts 8 seconds.
      for (const Notice& notice : notices->shown) EXPECT_EQ(notice.seconds, 8) << c.what;
    }
  }
}

// A device that goes low while the notice is off is counted as told. Neither switching the notice
// on nor calling evaluate tells of it. It must rise to 23 and fall back below 20 first.
TEST_F(BatteryMonitorTest, DevicesLowWhileTheNoticeIsOffWaitTillTheyReArm) {
  settings->setEnabled(false);
  readAndDeliver({keyboard(10)});
  EXPECT_TRUE(notices->shown.empty());
  settings->setEnabled(true);
  readAndDeliver({keyboard(10)});
  monitor->evaluate();
  EXPECT_TRUE(notices->shown.empty()) << "already counted as told";
  readAndDeliver({keyboard(23)});
  readAndDeliver({keyboard(19)});
  EXPECT_EQ(texts(), (std::vector<std::string>{"Magic Keyboard battery is low (19%)"}));
}

// Passing the limit while the charge notice is off uses up that charge. Only a reading that is not
// charging re-arms it, and the next charging reading then tells its own level, 87.
TEST_F(BatteryMonitorTest, AChargeNoticeSwitchedOnAfterTheLimitWaitsForTheNextCharge) {
  settings->setChargeEnabled(false);
  readAndDeliver({mac(85, true)});
  settings->setChargeEnabled(true);
  readAndDeliver({mac(86, true)});
  EXPECT_TRUE(notices->shown.empty());
  readAndDeliver({mac(86, false)});
  readAndDeliver({mac(87, true)});
  EXPECT_EQ(texts(), (std::vector<std::string>{"The battery has charged to 87%."}));
}

// evaluate runs the policies again over the readings already on hand, with no new read. The mouse
// at 22 becomes low under a threshold of 25.
TEST_F(BatteryMonitorTest, ANewThresholdAppliesToTheLevelsOnHandWhenEvaluated) {
  readAndDeliver({mouse(22)});
  EXPECT_TRUE(notices->shown.empty());
  settings->setThreshold(25);
  monitor->evaluate();
  EXPECT_EQ(texts(), (std::vector<std::string>{"Magic Mouse battery is low (22%)"}));
}

// The day's entry takes 4500 / 5000 = 90% and 120 cycles from the health, and the day from the
// monitor's now in UTC.
TEST_F(BatteryMonitorTest, TheDaysHealthIsRecordedOnceAndPublished) {
  const BatteryHealth healthy{120, 5000, 4500, BatteryHealth::Condition::normal, 30.0};
  monitor = make(store());
  health->next = healthy;
  readAndDeliver({});
  EXPECT_EQ(monitor->health(), healthy);
  EXPECT_EQ(monitor->history(), (std::vector<BatteryHistoryEntry>{{"2024-03-05", 90, 4500, 120}}));
  const std::string path = PrivateJSONFile::defaultURL(BatteryHistoryStore::fileName, dir.path());
  const auto written = platform::files::readFile(path);
  ASSERT_TRUE(written);

  // A store made anew starts from the file.
  monitor = make(store());
  EXPECT_EQ(monitor->history().size(), 1u);

  health->next = std::nullopt;
  readAndDeliver({});
  EXPECT_EQ(monitor->health(), std::nullopt);
  EXPECT_EQ(monitor->history().size(), 1u) << "no health, nothing recorded";
}

// With no store, the health is still published, but no day is kept.
TEST_F(BatteryMonitorTest, WithoutAStoreTheHistoryNeverChanges) {
  health->next = BatteryHealth{120, 5000, 4500, BatteryHealth::Condition::normal, 30.0};
  readAndDeliver({});
  EXPECT_TRUE(monitor->history().empty());
  EXPECT_TRUE(monitor->health());
}

// The queued read does not keep the monitor alive. It still runs against the source (one read)
// once the monitor is gone, but its result shows nothing.
TEST_F(BatteryMonitorTest, AMonitorGoneBeforeItsReadIsDeliveredDropsTheResult) {
  const std::weak_ptr<BatteryMonitor> weak = monitor;
  monitor->refresh();
  monitor.reset();
  EXPECT_TRUE(weak.expired()) << "the read does not hold the monitor";
  source->next = {mouse(5)};
  deliver();
  EXPECT_EQ(source->reads, 1);
  EXPECT_TRUE(notices->shown.empty());
}

// After the monitor is released, its timer firing at 300 queues no read.
TEST_F(BatteryMonitorTest, TheTimerOfAGoneMonitorDoesNothing) {
  monitor->start();
  deliver();
  monitor.reset();
  loop.runUntil(1000);
  EXPECT_EQ(reads.size(), 0u);
}

// Each ephemeral monitor gets its own settings at the default threshold of 20. A refresh on it
// sets lastChecked after one main-loop pass but brings no readings and no health.
TEST_F(BatteryMonitorTest, TheThrowAwayMonitorReadsNothingAndWritesNothing) {
  const auto preview = BatteryMonitor::ephemeral(main);
  EXPECT_EQ(preview->settings()->threshold(), 20);
  preview->settings()->setThreshold(35);
  EXPECT_EQ(BatteryMonitor::ephemeral(main)->settings()->threshold(), 20) << "every one starts afresh";
  preview->refresh();
  loop.runPending();
  EXPECT_TRUE(preview->readings().empty());
  EXPECT_TRUE(preview->lastChecked());
  EXPECT_FALSE(preview->health());
}

// A missing settings object or a missing main queue makes create throw invalid_argument.
TEST_F(BatteryMonitorTest, WhatAMonitorCannotDoWithout) {
  EXPECT_THROW(BatteryMonitor::create({.source = source, .healthSource = health, .mainQueue = &main}),
               std::invalid_argument);
  EXPECT_THROW(BatteryMonitor::create({.settings = settings, .source = source, .healthSource = health}),
               std::invalid_argument);
}

}  // namespace
}  // namespace pommelbox::battery_monitor_tests
