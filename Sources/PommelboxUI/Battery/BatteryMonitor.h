#pragma once
// The app's one owner of battery state. Every `interval` seconds (a timer on
// the main loop in the common modes, 30 s of tolerance), and whenever the
// Battery pane asks, it reads the levels of the Mac and its accessories and
// the health of the Mac's battery, off the main thread; back on the main
// thread it publishes them, records the day's health in the history, and
// runs the low-battery and charge-limit policies, showing at most one
// notice (8 s, the low-battery lines first, joined by line feeds).
//
// One read at a time: a refresh while a read is under way is dropped, not
// queued. Both policies run whether or not their notice is switched on, so a
// device already low when its notice is switched on is not reported until
// it re-arms. Every delivered read publishes its readings, also a list equal
// to the last one.
//
// Reads run on a serial queue of the monitor's own, "pommelbox.battery",
// unless the caller gives one. Once the main queue is gone no read is made,
// and a monitor made over one that went has no queue of its own. Destroying
// the monitor waits for a read under way on its own queue (the read uses the
// machine's services, which outlive the monitor) and drops its result; the
// timer's later ticks find no monitor.
//
// Main thread only, but for the reads themselves.

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Passkey.h"
#include "Platform/Foundation/Published.h"
#include "PommelboxCore/Battery/BatteryHealth.h"
#include "PommelboxCore/Battery/BatteryHistory.h"
#include "PommelboxCore/Battery/BatteryReading.h"

namespace platform {
class Timer;
}  // namespace platform

namespace pommelbox {

class BatteryHealthSource;
class BatteryHistoryStore;
class BatteryNoticePresenting;
class BatterySettings;
class BatterySource;

class BatteryMonitor final : public platform::ObservableObject, public std::enable_shared_from_this<BatteryMonitor> {
 public:
  static constexpr double defaultInterval = 300;
  static constexpr double timerTolerance = 30;
  static constexpr double noticeDuration = 8;
  static constexpr const char* queueLabel = "pommelbox.battery";

  using Scheduler = std::function<void(std::function<void()>)>;

  struct Dependencies {
    std::shared_ptr<BatterySettings> settings;
    std::shared_ptr<BatterySource> source;
    std::shared_ptr<BatteryHealthSource> healthSource;
    std::shared_ptr<BatteryHistoryStore> historyStore;  // none: the history never changes
    std::shared_ptr<BatteryNoticePresenting> notice;    // none: nothing is shown
    double interval = defaultInterval;
    // Where results are delivered, and whose loop runs the timer.
    platform::WeakDispatchQueue mainQueue;
    // When a read was delivered, and the day it records; empty: the wall clock.
    platform::WallClock now;
    // Where reads run; empty: the monitor's own queue.
    Scheduler background;
  };

  // Reads nothing and starts no timer. Throws std::invalid_argument without
  // settings, sources or main queue.
  static std::shared_ptr<BatteryMonitor> create(Dependencies dependencies);
  // Keeps nothing: settings over a throw-away in-memory domain, no
  // batteries, no history, no notices; reads run at once, on the caller.
  // For code that must touch nothing of the user's, such as a test.
  static std::shared_ptr<BatteryMonitor> ephemeral(platform::WeakDispatchQueue mainQueue);

  BatteryMonitor(platform::Passkey<BatteryMonitor>, Dependencies dependencies,
                 std::shared_ptr<platform::DispatchQueue> ownQueue);
  ~BatteryMonitor() override;
  BatteryMonitor(const BatteryMonitor&) = delete;
  BatteryMonitor& operator=(const BatteryMonitor&) = delete;

  // The levels of the last read, in the source's order.
  const std::vector<BatteryReading>& readings() const { return readings_.get(); }
  // When the last read was delivered; none before the first.
  const std::optional<double>& lastChecked() const { return lastChecked_.get(); }
  // The Mac battery's health from the last read; none without a battery.
  const std::optional<BatteryHealth>& health() const { return health_.get(); }
  // The daily health history, oldest day first.
  const std::vector<BatteryHistoryEntry>& history() const { return history_.get(); }
  const std::shared_ptr<BatterySettings>& settings() const { return deps_.settings; }

  // Starts the periodic reads and reads at once; again while the timer
  // exists does nothing.
  void start();
  // Stops the timer; a read under way still delivers. start() may follow.
  void stop();
  // Starts one read unless one is under way; returns at once.
  void refresh();
  // Runs both policies over the readings on hand; shows at most one notice.
  void evaluate();

 private:
  void deliver(std::vector<BatteryReading> readings, std::optional<BatteryHealth> health);
  std::string chargeMessage(const BatteryReading& mac) const;

  Dependencies deps_;
  platform::Published<std::vector<BatteryReading>> readings_{this};
  platform::Published<std::optional<double>> lastChecked_{this};
  platform::Published<std::optional<BatteryHealth>> health_{this};
  platform::Published<std::vector<BatteryHistoryEntry>> history_{this};
  std::shared_ptr<platform::Timer> timer_;
  std::set<std::string> alerted_;
  bool chargeAlerted_ = false;
  bool refreshing_ = false;
  // Last, so that it goes first: a read under way finishes before the rest.
  std::shared_ptr<platform::DispatchQueue> ownQueue_;
};

}  // namespace pommelbox
