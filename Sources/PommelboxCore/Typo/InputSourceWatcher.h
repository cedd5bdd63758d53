#pragma once
// Keeps the id of the current input source at hand, so that typo correction
// does not ask the platform at every key press: re-read when asked and older
// than `maxAge`, and at once when the platform announces a change of source.
// Used on the main thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Subscription.h"

namespace platform {
class DispatchQueue;
class NotificationCenter;
}  // namespace platform

namespace pommelbox {

class InputSourceWatcher : public std::enable_shared_from_this<InputSourceWatcher> {
 public:
  using Reader = std::function<std::optional<std::string>()>;

  // Where the selected-source-changed notification arrives, and the queue
  // to handle it on (the main queue).
  struct Changes {
    platform::NotificationCenter& center;
    platform::DispatchQueue& queue;
  };

  // Reads once now; with `changes`, also on every change of source.
  static std::shared_ptr<InputSourceWatcher> create(Reader read, platform::UptimeClock clock, double maxAge,
                                                    std::optional<Changes> changes);
  InputSourceWatcher(Reader read, platform::UptimeClock clock, double maxAge);
  InputSourceWatcher(const InputSourceWatcher&) = delete;
  InputSourceWatcher& operator=(const InputSourceWatcher&) = delete;

  // The id read last, read again first when it is older than `maxAge`. The
  // reference stays valid until the next read.
  const std::optional<std::string>& current();
  void refresh();

 private:
  Reader read_;
  platform::UptimeClock clock_;
  double maxAge_;
  std::optional<std::string> cached_;
  double lastRefresh_ = 0;
  platform::Subscription observer_;
};

}  // namespace pommelbox
