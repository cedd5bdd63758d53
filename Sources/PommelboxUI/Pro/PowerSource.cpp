/*
 * Reads which power source is providing power, and wraps the system's power-source notification as
 * a run-loop source. start adds it to the main loop in the common modes, and stop removes it.
 * source_ is set only while the source is attached.
 */
#include "PommelboxUI/Pro/PowerSource.h"

#include <utility>

namespace pommelbox {

bool LivePower::isOnACPower(const platform::PowerManagement& power) {
  const auto info = power.copyPowerSourcesInfo();
  // Missing information and, below, a missing source type both answer true: a machine with no
  // readable source is taken as plugged in.
  if (!info) return true;
  const auto type = platform::PowerManagement::providingPowerSourceType(*info);
  if (!type) return true;
  return *type == platform::power_source_types::ac;
}

PowerSourceWatcher::PowerSourceWatcher(std::function<void()> onChange, std::shared_ptr<platform::PowerManagement> power,
                                       platform::WeakRunLoop mainLoop)
    : onChange_(std::move(onChange)), power_(std::move(power)), mainLoop_(mainLoop) {}

PowerSourceWatcher::~PowerSourceWatcher() { stop(); }

void PowerSourceWatcher::start() {
  if (source_) return;
  // The notification goes with the watcher (see the destructor), so it may
  // hold the watcher plainly.
  auto source = power_->createNotificationRunLoopSource([this] {
    if (onChange_) onChange_();
  });
  // source_ stays empty, so a later start tries again.
  if (!source) return;
  source->addToRunLoop(mainLoop_, platform::RunLoop::commonModes);
  source_ = std::move(source);
}

void PowerSourceWatcher::stop() {
  // The source is removed before it is dropped, so its callback, which captures this, cannot fire
  // afterwards.
  if (source_) source_->removeFromRunLoop(mainLoop_, platform::RunLoop::commonModes);
  source_.reset();
}

}  // namespace pommelbox
