/*
 * Caches the input source id. `current` re-reads it through the reader when the cached value is
 * stale, and, when change notifications are wired up, it is also re-read on each change.
 */
#include "PommelboxCore/Typo/InputSourceWatcher.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/InputSources/InputSourceRegistry.h"

namespace pommelbox {

std::shared_ptr<InputSourceWatcher> InputSourceWatcher::create(Reader read, platform::UptimeClock clock, double maxAge,
                                                               std::optional<Changes> changes) {
  auto watcher = std::make_shared<InputSourceWatcher>(std::move(read), std::move(clock), maxAge);
  if (changes) {
    // The handler holds only a weak pointer, so the subscription does not keep the watcher alive,
    // and a notification after the watcher is gone does nothing.
    watcher->observer_ = changes->center.addObserver(
        platform::InputSourceRegistry::selectedSourceChangedNotification, nullptr, changes->queue,
        [weak = std::weak_ptr<InputSourceWatcher>(watcher)](const platform::Notification&) {
          if (const auto self = weak.lock()) self->refresh();
        });
  }
  return watcher;
}

// A null clock falls back to system uptime. The first read happens here, so `current` has a value
// at once.
InputSourceWatcher::InputSourceWatcher(Reader read, platform::UptimeClock clock, double maxAge)
    : read_(std::move(read)),
      clock_(clock ? std::move(clock) : platform::UptimeClock(platform::systemUptime)),
      maxAge_(maxAge) {
  refresh();
}

const std::optional<std::string>& InputSourceWatcher::current() {
  // Strictly older: a clock that has not moved past `maxAge` keeps the cached id.
  if (clock_() - lastRefresh_ > maxAge_) refresh();
  return cached_;
}

void InputSourceWatcher::refresh() {
  // A null reader gives none instead of being called.
  cached_ = read_ ? read_() : std::nullopt;
  lastRefresh_ = clock_();
}

}  // namespace pommelbox
