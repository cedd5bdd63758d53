/*
 * Connects FinderCutTracker to the live pasteboard, focus probe, clock and scheduler. A cut
 * records the pasteboard's change count and schedules a settle after settleDelay. The settle
 * rereads the pasteboard and calls onArmed when the tracker arms. A paste reads the same two facts
 * and lets the tracker choose copy or move.
 */
#include "PommelboxCore/WindowsKeys/FinderCutCoordinator.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "PommelboxCore/Engine/TextEditingProbing.h"

namespace pommelbox {

FinderCutCoordinator::FinderCutCoordinator(std::shared_ptr<PasteboardReading> pasteboard,
                                           std::shared_ptr<TextEditingProbing> textProbe, Clock clock,
                                           Schedule schedule)
    : pasteboard_(std::move(pasteboard)),
      textProbe_(std::move(textProbe)),
      clock_(std::move(clock)),
      schedule_(std::move(schedule)) {}

FinderCutCoordinator::Schedule FinderCutCoordinator::onQueue(platform::WeakDispatchQueue queue) {
  return [queue](double seconds, std::function<void()> job) { queue.asyncAfter(seconds, std::move(job)); };
}

bool FinderCutCoordinator::cutPressed() {
  if (textProbe_->isTextEditingFocused()) {
    tracker_.reset();
    return false;
  }
  const std::int64_t token = tracker_.cutSent(pasteboard_->changeCount());
  // The job holds only a weak pointer, so it does nothing once the coordinator is gone. It carries
  // the token, so the tracker ignores it if another cut, paste or reset came first.
  schedule_(FinderCutTracker::settleDelay, [weak = weak_from_this(), token] {
    if (auto self = weak.lock()) self->settle(token);
  });
  return true;
}

void FinderCutCoordinator::settle(std::int64_t token) {
  const std::int64_t count = pasteboard_->changeCount();
  const bool files = pasteboard_->containsFileURLs();
  if (tracker_.settle(token, count, files, clock_()) && onArmed) onArmed();
}

FinderCutTracker::PasteMode FinderCutCoordinator::pastePressed() {
  // Returns before the tracker is touched, so the armed cut survives this paste.
  if (tracker_.isArmed() && textProbe_->isTextEditingFocused()) return FinderCutTracker::PasteMode::copy;
  const std::int64_t count = pasteboard_->changeCount();
  const bool files = pasteboard_->containsFileURLs();
  return tracker_.paste(count, files, clock_());
}

void FinderCutCoordinator::copyPressed() { tracker_.reset(); }

void FinderCutCoordinator::reset() { tracker_.reset(); }

void FinderCutCoordinator::frontmostChanged(std::optional<std::string_view> bundleID) {
  tracker_.frontmostChanged(bundleID);
}

}  // namespace pommelbox
