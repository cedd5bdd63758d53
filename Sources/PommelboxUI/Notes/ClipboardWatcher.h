#pragma once
// Records the text the user copies into the clipboard history. While capture
// is on and not paused it polls the pasteboard's change count every 0.4 s on
// the main run loop; only a moved count makes it look at the content, and
// each change is examined once. The capture policy is asked before the text
// is read (concealed data, an excluded app in front, no text) and after
// (blank or too large). Copies made through restore() are the app's own and
// are skipped.
//
// Main thread only. The timer holds the watcher weakly, so the watcher must
// live in a shared_ptr (see create()). Tests see the timer through
// ClipboardWatcherControl.h.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Foundation/Published.h"
#include "Platform/Foundation/RunLoop.h"

namespace platform {
class Timer;
}  // namespace platform

namespace pommelbox {

class ClipboardHistoryStore;
class ClipboardSource;
class NotesSettings;

// Whether the system lets the app read the pasteboard's text.
enum class ClipboardAccess { allowed, denied };

class ClipboardWatcher final : public platform::ObservableObject,
                               public std::enable_shared_from_this<ClipboardWatcher> {
 public:
  class Control;  // what tests see of it: ClipboardWatcherControl.h

  static constexpr double pollInterval = 0.4;
  static constexpr long long maxBytes = 204800;

  // Starts nothing; while running, its timer is scheduled on `loop` (the
  // main run loop).
  static std::shared_ptr<ClipboardWatcher> create(std::shared_ptr<ClipboardSource> source,
                                                  std::shared_ptr<ClipboardHistoryStore> store,
                                                  std::shared_ptr<const NotesSettings> settings,
                                                  platform::WeakRunLoop loop);
  ~ClipboardWatcher() override;

  ClipboardAccess access() const { return access_.get(); }
  // Every assignment reaches the observer, also one that repeats the value,
  // unless the options ask to drop duplicates.
  platform::Subscription observeAccess(std::function<void(const ClipboardAccess&)> observer,
                                       platform::SubscribeOptions options);

  bool isRunning() const { return running_; }

  // Starts or stops polling as the settings say. Starting forgets whatever
  // the pasteboard held before: only later copies are recorded.
  void refresh();
  void stop();
  // One pass; the timer's action.
  void poll();
  // Puts an entry back on the pasteboard without recording it again.
  void restore(const std::string& text);

 private:
  ClipboardWatcher(std::shared_ptr<ClipboardSource> source, std::shared_ptr<ClipboardHistoryStore> store,
                   std::shared_ptr<const NotesSettings> settings, platform::WeakRunLoop loop);
  bool shouldRun() const;

  platform::Published<ClipboardAccess> access_{this, ClipboardAccess::allowed};
  std::shared_ptr<ClipboardSource> source_;
  std::shared_ptr<ClipboardHistoryStore> store_;
  std::shared_ptr<const NotesSettings> settings_;
  platform::WeakRunLoop loop_;
  std::shared_ptr<platform::Timer> timer_;
  std::int64_t lastCount_ = 0;
  std::optional<std::int64_t> ownCount_;
  bool running_ = false;
};

}  // namespace pommelbox
