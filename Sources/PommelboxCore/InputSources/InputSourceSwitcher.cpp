/*
 * Switches the input source through the catalogue and verifies the switch by polling currentID()
 * while running the run loop. switchTo() optionally selects an intermediate source first, then the
 * target. It waits after each successful select and times the whole sequence on the loop's clock.
 */
#include "PommelboxCore/InputSources/InputSourceSwitcher.h"

#include <cstdlib>

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "PommelboxCore/InputSources/InputSourceCatalog.h"

namespace pommelbox {

InputSourceSwitcher::InputSourceSwitcher(std::shared_ptr<const InputSourceCatalog> catalog, platform::WeakRunLoop loop)
    : catalog_(std::move(catalog)), loop_(loop) {}

SwitchOutcome InputSourceSwitcher::switchTo(const std::string& id, const std::optional<std::string>& via,
                                            double verifyTimeout) const {
  // Once the loop has expired, the thread check is skipped. A call from any thread then goes
  // ahead, and it cannot be verified.
  if (!loop_.isCurrent() && !loop_.expired()) {
    platform::Logger("net.pommelfield.pommelbox", "InputSource")
        .fault("input sources switched off the main thread", {});
    std::abort();
  }
  const double start = loop_.now();
  // Whether the hop's wait succeeds is ignored. If the hop cannot be selected, there is no wait
  // and the target is selected straight away.
  if (via && catalog_->select(*via) == SelectResult::selected()) waitUntilCurrent(*via, verifyTimeout);
  const SelectResult result = catalog_->select(id);
  // The wait only happens when the select succeeded, so a notFound or failed result is never
  // verified.
  const bool verified = result == SelectResult::selected() && waitUntilCurrent(id, verifyTimeout);
  const double end = loop_.now();
  // The loop's clock is in seconds. For example, 0.012 s from start to end reports 12 ms.
  return SwitchOutcome{id, result, verified, (end - start) * 1000.0};
}

bool InputSourceSwitcher::waitUntilCurrent(const std::string& id, double timeout) const {
  const double deadline = loop_.now() + timeout;
  for (;;) {
    // The current id is checked before the deadline, so even a zero timeout gets one check.
    if (catalog_->currentID() == id) return true;
    if (loop_.now() >= deadline || loop_.expired()) return false;
    loop_.runUntil(loop_.now() + pollInterval, platform::RunLoop::defaultMode);
  }
}

void InputSourceSwitcher::pause(double seconds) const {
  loop_.runUntil(loop_.now() + seconds, platform::RunLoop::defaultMode);
}

}  // namespace pommelbox
