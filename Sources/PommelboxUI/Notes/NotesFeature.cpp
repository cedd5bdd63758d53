/*
 * Builds the notes objects in the order they depend on each other and runs the feature's start and
 * quit steps. The settings come first, since the history store takes its limits from them. The
 * history gets its own serial queue and the watcher reads the live pasteboard. Each view model is
 * given a closure that posts its delayed work to the main queue. start() ties later settings
 * changes to the watcher and the history's limits, and flush() and stop() are the quit steps that
 * steps() names.
 */
#include "PommelboxUI/Notes/NotesFeature.h"

#include <functional>
#include <utility>

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Services/PlatformServices.h"
#include "PommelboxCore/Storage/ClipboardFavoritesStore.h"
#include "PommelboxCore/Storage/ClipboardHistoryStore.h"
#include "PommelboxCore/Storage/MemoStore.h"
#include "PommelboxCore/Storage/PrivateJSONFile.h"
#include "PommelboxUI/Features/FeatureServices.h"
#include "PommelboxUI/Notes/ClipboardViewModel.h"
#include "PommelboxUI/Notes/ClipboardWatcher.h"
#include "PommelboxUI/Notes/LiveClipboardSource.h"
#include "PommelboxUI/Notes/MemosViewModel.h"
#include "PommelboxUI/Notes/NotesSettings.h"

namespace pommelbox {

NotesFeature::NotesFeature(const FeatureServices& services)
    : mainQueue_(services.platform().mainQueue()),
      settings_(std::make_shared<NotesSettings>(services.platform().standardDefaults())) {
  platform::PlatformServices& os = services.platform();
  const platform::WeakDispatchQueue main = mainQueue_;
  const std::string support = os.applicationSupportFolder();
  const platform::WallClock now = os.wallClock();
  historyQueue_ = std::make_shared<platform::DispatchQueue>(clipboardQueueLabel);
  // The history starts with the settings' limits as read; later changes reach it through
  // NotesChoices::apply in start().
  history_ = ClipboardHistoryStore::create(PrivateJSONFile::defaultURL(ClipboardHistoryStore::fileName, support),
                                           settings_->retention(), settings_->maxCount(),
                                           ClipboardHistoryStore::defaultMaxTotalBytes, historyQueue_, now);
  watcher_ = ClipboardWatcher::create(std::make_shared<LiveClipboardSource>(os.pasteboard(), os.workspace()), history_,
                                      settings_, os.mainRunLoop());
  favorites_ = std::make_shared<ClipboardFavoritesStore>(
      PrivateJSONFile::defaultURL(ClipboardFavoritesStore::fileName, support), now);
  clipboard_ = ClipboardViewModel::create(
      history_, watcher_, settings_, favorites_,
      [main](double delay, std::function<void()> work) { main.asyncAfter(delay, std::move(work)); });
  memoStore_ = std::make_shared<MemoStore>(PrivateJSONFile::defaultURL(MemoStore::fileName, support), now);
  // The memos schedule posts the work item itself, the same one the view model keeps in pending_
  // and cancels.
  memos_ = MemosViewModel::create(
      memoStore_, [main](double delay, std::shared_ptr<platform::WorkItem> item) { main.asyncAfter(delay, item); });
}

NotesFeature::~NotesFeature() = default;

std::shared_ptr<NotesFeature> NotesFeature::create(const FeatureServices& services) {
  // Built with new because the constructor is private and make_shared cannot reach it.
  return std::shared_ptr<NotesFeature>(new NotesFeature(services));
}

void NotesFeature::start() {
  watcher_->refresh();
  // The captures are weak, so the subscription keeps none of them alive; the limits are applied
  // only while both the history and the settings still exist.
  settingsObserver_ = settings_->objectWillChange().subscribe(
      [watcher = std::weak_ptr<ClipboardWatcher>(watcher_), store = std::weak_ptr<ClipboardHistoryStore>(history_),
       settings = std::weak_ptr<NotesSettings>(settings_)] {
        if (auto w = watcher.lock()) w->refresh();
        const auto s = store.lock();
        const auto n = settings.lock();
        if (s && n) NotesChoices::apply(*n, *s);
      },
      mainQueue_);
}

void NotesFeature::flush() {
  // The memos' waiting save runs first, so its update is already in the memo store when that
  // store's own flush runs below.
  memos_->flush();
  // A change whose save failed is still pending in its store: it gets one
  // more try before the process ends (a failure is logged by the store).
  (void)memoStore_->flush();
  (void)favorites_->flush();
}

void NotesFeature::stop() {
  watcher_->stop();
  history_->flush();
}

}  // namespace pommelbox
