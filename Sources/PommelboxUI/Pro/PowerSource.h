#pragma once
// The power source: whether the machine runs on the mains adapter, and a
// watcher that tells when that may have changed.

#include <functional>
#include <memory>

#include "Platform/Foundation/RunLoop.h"
#include "Platform/Power/PowerManagement.h"

namespace pommelbox {

namespace LivePower {
// True when the providing power source is the mains adapter, and when the
// power-source information cannot be read: a machine that says nothing about
// its power is taken to be plugged in.
bool isOnACPower(const platform::PowerManagement& power);
}  // namespace LivePower

// Calls `onChange` on the main run loop, in the common modes, whenever the
// power sources change (adapter plugged in or pulled, a battery's charge).
//
// Main thread only. Not movable: the notification refers to the watcher.
class PowerSourceWatcher {
 public:
  PowerSourceWatcher(std::function<void()> onChange, std::shared_ptr<platform::PowerManagement> power,
                     platform::WeakRunLoop mainLoop);
  // Stops, so that no change reaches a destroyed watcher.
  ~PowerSourceWatcher();
  PowerSourceWatcher(const PowerSourceWatcher&) = delete;
  PowerSourceWatcher& operator=(const PowerSourceWatcher&) = delete;

  // Starting a started watcher does nothing. When the system cannot make the
  // notification, the watcher stays stopped and may be started again.
  void start();
  void stop();

 private:
  std::function<void()> onChange_;
  std::shared_ptr<platform::PowerManagement> power_;
  platform::WeakRunLoop mainLoop_;
  std::shared_ptr<platform::PowerSourceNotification> source_;
};

}  // namespace pommelbox
