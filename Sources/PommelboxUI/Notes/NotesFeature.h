#pragma once
// Notes: the clipboard history (its store with its own write queue, the
// watcher of the pasteboard, the favourites and the view model), the memos
// (store and view model) and the notes settings. It starts after the
// switching model: the watcher refreshes, then follows the settings, which
// also set the history's limits (NotesChoices::apply). At quit the memos
// waiting for their debounced save are written, every store whose last save
// failed tries once more, the watcher stops and the history is flushed
// last, so that nothing copied is left out.

#include <memory>

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Subscription.h"
#include "PommelboxUI/Features/AppFeature.h"

namespace pommelbox {

class ClipboardFavoritesStore;
class ClipboardHistoryStore;
class ClipboardViewModel;
class ClipboardWatcher;
class FeatureServices;
class MemoStore;
class MemosViewModel;
class NotesSettings;

class NotesFeature final : public AppFeature {
 public:
  // The history's serial write queue.
  static constexpr const char* clipboardQueueLabel = "net.pommelfield.pommelbox.clipboard-store";

  // Built over the app's services (FeatureServices.h), its stores in their
  // Application Support folder.
  static std::shared_ptr<NotesFeature> create(const FeatureServices& services);
  ~NotesFeature() override;

  std::string_view name() const override { return "notes"; }
  Steps steps() const override {
    return {.start = StartStep::afterRules, .flush = QuitStep::pendingSaves, .stop = QuitStep::clipboard};
  }
  void start() override;
  void flush() override;
  void stop() override;

  const std::shared_ptr<NotesSettings>& settings() const { return settings_; }
  const std::shared_ptr<ClipboardHistoryStore>& history() const { return history_; }
  const std::shared_ptr<ClipboardWatcher>& watcher() const { return watcher_; }
  const std::shared_ptr<ClipboardViewModel>& clipboard() const { return clipboard_; }
  const std::shared_ptr<MemosViewModel>& memos() const { return memos_; }

 private:
  explicit NotesFeature(const FeatureServices& services);

  platform::WeakDispatchQueue mainQueue_;
  std::shared_ptr<NotesSettings> settings_;
  std::shared_ptr<platform::DispatchQueue> historyQueue_;
  std::shared_ptr<ClipboardHistoryStore> history_;
  std::shared_ptr<ClipboardWatcher> watcher_;
  std::shared_ptr<ClipboardFavoritesStore> favorites_;
  std::shared_ptr<ClipboardViewModel> clipboard_;
  std::shared_ptr<MemoStore> memoStore_;
  std::shared_ptr<MemosViewModel> memos_;
  platform::Subscription settingsObserver_;
};

}  // namespace pommelbox
