#pragma once
// A switch of input source that is verified: select the source, then wait a
// bounded time until the system reports it as current. While it waits it
// runs the main run loop in its default mode, so event taps and main-queue
// work go on during a switch; callers must never switch from inside a tap
// callback.

#include <memory>
#include <optional>
#include <string>

#include "PommelboxCore/InputSources/InputSourceInfo.h"

#include "Platform/Foundation/RunLoop.h"

namespace pommelbox {

class InputSourceCatalog;

class InputSourceSwitcher {
 public:
  // How often the current source is checked while waiting.
  static constexpr double pollInterval = 0.005;

  // `loop` is the main run loop; its clock is the system uptime.
  InputSourceSwitcher(std::shared_ptr<const InputSourceCatalog> catalog, platform::WeakRunLoop loop);

  // Must run on the loop's thread; anything else is a programming error that
  // stops the process. The latency includes the hop through `via`. Once the
  // loop is gone, nothing waits and no switch is verified.
  SwitchOutcome switchTo(const std::string& id, const std::optional<std::string>& via, double verifyTimeout) const;

  // Runs the loop in its default mode for `seconds`.
  void pause(double seconds) const;

  const InputSourceCatalog& catalog() const { return *catalog_; }

 private:
  bool waitUntilCurrent(const std::string& id, double timeout) const;

  std::shared_ptr<const InputSourceCatalog> catalog_;
  platform::WeakRunLoop loop_;
};

}  // namespace pommelbox
