#include "PommelboxUI/Notes/ClipboardWatcher.h"

#include <set>

#include "Platform/Foundation/RunLoop.h"
#include "PommelboxCore/Notes/ClipboardPolicy.h"
#include "PommelboxCore/Storage/ClipboardHistoryStore.h"
#include "PommelboxUI/Notes/ClipboardSource.h"
#include "PommelboxUI/Notes/NotesSettings.h"

namespace pommelbox {

std::shared_ptr<ClipboardWatcher> ClipboardWatcher::create(std::shared_ptr<ClipboardSource> source,
                                                           std::shared_ptr<ClipboardHistoryStore> store,
                                                           std::shared_ptr<const NotesSettings> settings,
                                                           platform::WeakRunLoop loop) {
  return std::shared_ptr<ClipboardWatcher>(
      new ClipboardWatcher(std::move(source), std::move(store), std::move(settings), loop));
}

ClipboardWatcher::ClipboardWatcher(std::shared_ptr<ClipboardSource> source,
                                   std::shared_ptr<ClipboardHistoryStore> store,
                                   std::shared_ptr<const NotesSettings> settings, platform::WeakRunLoop loop)
    : source_(std::move(source)),
      store_(std::move(store)),
      settings_(std::move(settings)),
      loop_(loop),
      lastCount_(source_->changeCount()) {}

// A repeating timer left scheduled would wake the loop every 0.4 s for
// nothing, for the rest of the process.
ClipboardWatcher::~ClipboardWatcher() { stop(); }

platform::Subscription ClipboardWatcher::observeAccess(std::function<void(const ClipboardAccess&)> observer,
                                                       platform::SubscribeOptions options) {
  return access_.subscribe(std::move(observer), options);
}

bool ClipboardWatcher::shouldRun() const {
  return settings_->clipboardEnabled.get() && !settings_->clipboardPaused.get();
}

void ClipboardWatcher::refresh() {
  if (!shouldRun()) {
    stop();
    return;
  }
  if (running_) return;
  running_ = true;
  lastCount_ = source_->changeCount();
  ownCount_.reset();
  timer_ = loop_.addTimer(pollInterval, true, [weak = weak_from_this()] {
    if (auto self = weak.lock()) self->poll();
  });
}

void ClipboardWatcher::stop() {
  if (timer_) {
    timer_->invalidate();
    timer_.reset();
  }
  running_ = false;
}

void ClipboardWatcher::poll() {
  if (!running_) return;
  const std::int64_t count = source_->changeCount();
  if (!shouldRun()) {
    // Paused or switched off and refresh() not yet called: what is copied
    // meanwhile must never be recorded later.
    lastCount_ = count;
    return;
  }
  if (count == lastCount_) return;
  lastCount_ = count;
  if (ownCount_ && *ownCount_ == count) return;

  const FrontmostApp front = source_->frontmostApp();
  const std::vector<std::string>& excluded = settings_->excludedApps.get();
  const ClipboardPolicy policy{std::set<std::string>(excluded.begin(), excluded.end()), maxBytes};
  if (policy.skipBeforeReading(source_->types(), front.bundleID)) return;

  const std::optional<std::string> text = source_->readString();
  if (!text) {
    // A text type was announced, so an absent text is a refused read.
    access_.set(ClipboardAccess::denied);
    return;
  }
  // Changed while we read: the text may belong to neither change. lastCount_
  // still holds `count`, so the next pass examines the newer content.
  if (source_->changeCount() != count) return;
  access_.set(ClipboardAccess::allowed);
  if (policy.skipAfterReading(*text)) return;
  store_->add(*text, front.name);
}

void ClipboardWatcher::restore(const std::string& text) {
  const std::int64_t count = source_->write(text);
  ownCount_ = count;
  lastCount_ = count;
}

}  // namespace pommelbox
