#pragma once
// The control face of the clipboard watcher: its polling timer, for tests
// that check it runs, repeats and goes. Included by tests, never by product
// code.

#include <memory>

#include "PommelboxUI/Notes/ClipboardWatcher.h"

namespace pommelbox {

class ClipboardWatcher::Control {
 public:
  explicit Control(const ClipboardWatcher& watcher) : watcher_(watcher) {}

  // The polling timer while running; none while stopped.
  const std::shared_ptr<platform::Timer>& timer() const { return watcher_.timer_; }

 private:
  const ClipboardWatcher& watcher_;
};

// The control face of `watcher`, for tests.
inline ClipboardWatcher::Control controlOf(const ClipboardWatcher& watcher) {
  return ClipboardWatcher::Control(watcher);
}

}  // namespace pommelbox
