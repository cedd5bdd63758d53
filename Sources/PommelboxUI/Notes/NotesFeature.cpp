#include "PommelboxUI/Notes/NotesFeature.h"

#include <functional>
#include <utility>

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Services/PlatformServices.h"
#include "PommelboxCore/Storage/ClipboardFavoritesStore.h"
#include "PommelboxCore/Storage/ClipboardHistoryStore.h"
#include "PommelboxCore/Storage/MemoStore.h"
#include "PommelboxCore/Storage/PrivateJSONFile.h"
#include "PommelboxUI/Drawer/DrawerPane.h"
#include "PommelboxUI/Features/FeatureServices.h"
#include "PommelboxUI/Notes/ClipboardViewModel.h"
#include "PommelboxUI/Notes/ClipboardWatcher.h"
#include "PommelboxUI/Notes/LiveClipboardSource.h"
#include "PommelboxUI/Notes/MemosViewModel.h"
#include "PommelboxUI/Notes/NotesSettings.h"

namespace pommelbox {

NotesFeature::NotesFeature(const Context& context)
    : mainQueue_(*context.mainQueue), settings_(std::make_shared<NotesSettings>(context.defaults)) {
  platform::DispatchQueue& main = mainQueue_;
  historyQueue_ = std::make_shared<platform::DispatchQueue>(clipboardQueueLabel);
  history_ = ClipboardHistoryStore::create(
      PrivateJSONFile::defaultURL(ClipboardHistoryStore::fileName, context.applicationSupport), settings_->retention(),
      settings_->maxCount(), ClipboardHistoryStore::defaultMaxTotalBytes, historyQueue_, context.now);
  watcher_ = ClipboardWatcher::create(std::make_shared<LiveClipboardSource>(context.pasteboard, context.workspace),
                                      history_, settings_, *context.mainRunLoop);
  favorites_ = std::make_shared<ClipboardFavoritesStore>(
      PrivateJSONFile::defaultURL(ClipboardFavoritesStore::fileName, context.applicationSupport), context.now);
  clipboard_ = ClipboardViewModel::create(
      history_, watcher_, settings_, favorites_,
      [&main](double delay, std::function<void()> work) { main.asyncAfter(delay, std::move(work)); });
  memoStore_ = std::make_shared<MemoStore>(PrivateJSONFile::defaultURL(MemoStore::fileName, context.applicationSupport),
                                           context.now);
  memos_ = MemosViewModel::create(
      memoStore_, [&main](double delay, std::shared_ptr<platform::WorkItem> item) { main.asyncAfter(delay, item); });
}

NotesFeature::NotesFeature(platform::DispatchQueue& mainQueue) : mainQueue_(mainQueue) {}

NotesFeature::~NotesFeature() = default;

std::shared_ptr<NotesFeature> NotesFeature::create(const FeatureServices& services) {
  platform::PlatformServices& os = services.platform();
  // Stores: the clipboard history and the memos; the drawer's pane shows none.
  if (services.launch().preview) return std::shared_ptr<NotesFeature>(new NotesFeature(os.mainQueue()));
  return std::shared_ptr<NotesFeature>(new NotesFeature(Context{.defaults = os.standardDefaults(),
                                                                .pasteboard = os.pasteboard(),
                                                                .workspace = os.workspace(),
                                                                .mainRunLoop = &os.mainRunLoop(),
                                                                .mainQueue = &os.mainQueue(),
                                                                .now = os.wallClock(),
                                                                .applicationSupport = os.applicationSupportFolder()}));
}

void NotesFeature::start() {
  watcher_->refresh();
  settingsObserver_ = settings_->objectWillChange().subscribe(
      [watcher = std::weak_ptr<ClipboardWatcher>(watcher_), store = std::weak_ptr<ClipboardHistoryStore>(history_),
       settings = std::weak_ptr<NotesSettings>(settings_)] {
        if (auto w = watcher.lock()) w->refresh();
        const auto s = store.lock();
        const auto n = settings.lock();
        if (s && n) s->setLimits(n->retentionDays() * 86400.0, n->maxCount());
      },
      &mainQueue_);
}

void NotesFeature::flush() {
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

void NotesFeature::addPaneParts(PaneParts& parts, std::shared_ptr<NotesSettings> settings,
                                std::shared_ptr<ClipboardWatcher> watcher,
                                std::shared_ptr<ClipboardViewModel> clipboard) {
  parts.add<DrawerPaneContent>([settings = std::move(settings), watcher = std::move(watcher),
                                clipboard = std::move(clipboard)](DrawerPaneContent& c) {
    c.notes = settings;
    c.watcher = watcher;
    c.clipboard = clipboard;
  });
}

}  // namespace pommelbox
