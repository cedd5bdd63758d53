#pragma once
// The drawer: its settings, the recent files and file-search models, the
// tabs over the notes' clipboard and memos models, the panel, the pointer
// watcher, its own hot-key group ("PDRW") and the coordinator that decides
// when the drawer opens. Built after the notes and file search, over their
// models and settings; its Drawer pane shows their settings cards beside
// its own. Its hot key is reserved from then on. It starts with the
// features that need the rules; at quit its coordinator stops (hot key
// gone, panel hidden, a memo edit written) before file search's events.

#include <functional>
#include <memory>

#include "PommelboxCore/Keys/ShortcutKey.h"
#include "PommelboxUI/Features/AppFeature.h"
#include "PommelboxUI/Features/SettingsPane.h"

namespace platform {
class DispatchQueue;
class EventMonitors;
}  // namespace platform

namespace pommelbox {

class ClipboardViewModel;
class ClipboardWatcher;
class DrawerCoordinator;
class DrawerPanelController;
class DrawerSettings;
class DrawerTabsModel;
class DrawerViewModel;
class FeatureServices;
class HotKeyCenter;
class NotesFeature;
class NotesSettings;
class PointerWatcher;
class SearchFeature;
class SearchService;
class SearchSettings;
class SearchViewModel;

class DrawerFeature final : public AppFeature {
 public:
  // The Drawer pane.
  static constexpr SettingsPane drawerPane{
      .id = "drawer", .title = L10n::Key::tabDrawer, .symbol = "tray.full", .group = SettingsGroup::tools, .rank = 60};

  static constexpr const char* hotKeySignature = "PDRW";
  // The defaults domain and key of the screenshot folder.
  static constexpr const char* screenCaptureDomain = "com.apple.screencapture";
  static constexpr const char* screenCaptureLocationKey = "location";

  // Built over the app's services (FeatureServices.h), file search and the
  // notes' models and settings; file search and the notes must be built
  // before it. The recent files are the home folder's, with the screenshot
  // folder the system's screen capture names.
  static std::shared_ptr<DrawerFeature> create(const FeatureServices& services);
  ~DrawerFeature() override;

  std::string_view name() const override { return "drawer"; }
  Steps steps() const override { return {.start = StartStep::anyOrder, .stop = QuitStep::drawer}; }
  PaneTable panes(const PaneParts& parts) const override;
  void start() override;
  void stop() override;

  const std::shared_ptr<DrawerSettings>& settings() const { return settings_; }
  const std::shared_ptr<DrawerCoordinator>& coordinator() const { return coordinator_; }
  const std::shared_ptr<DrawerPanelController>& panel() const { return panel_; }
  const std::shared_ptr<SearchViewModel>& search() const { return search_; }
  const std::shared_ptr<DrawerViewModel>& files() const { return files_; }

  // What the Drawer pane shows of the notes and of file search: their
  // settings cards' objects.
  struct PaneCards {
    std::shared_ptr<NotesSettings> notes;
    std::shared_ptr<ClipboardWatcher> watcher;
    std::shared_ptr<ClipboardViewModel> clipboard;
    std::shared_ptr<SearchService> search;
    std::shared_ptr<SearchSettings> searchSettings;

    // Those of the two modules the drawer is built over.
    static PaneCards of(const NotesFeature& notes, const SearchFeature& search);
  };

  // The Drawer pane over `drawer`, with the cards of `cards`; its hot-key
  // recorder uses `monitors` and asks `systemConflict` whether the system
  // uses a key.
  static PaneRegistration pane(std::shared_ptr<DrawerCoordinator> drawer, PaneCards cards,
                               std::shared_ptr<platform::EventMonitors> monitors,
                               std::function<bool(const ShortcutKey&)> systemConflict);

 private:
  explicit DrawerFeature(const FeatureServices& services);

  std::shared_ptr<DrawerSettings> settings_;
  std::shared_ptr<DrawerViewModel> files_;
  std::shared_ptr<SearchViewModel> search_;
  std::shared_ptr<DrawerTabsModel> tabs_;
  std::shared_ptr<DrawerPanelController> panel_;
  std::shared_ptr<PointerWatcher> pointer_;
  std::shared_ptr<HotKeyCenter> hotKeys_;
  std::shared_ptr<DrawerCoordinator> coordinator_;
  // After the models, so that they go before them: each waits for the jobs
  // submitted to it, which find the models they hold weakly still there.
  std::unique_ptr<platform::DispatchQueue> recentQueue_;
  std::unique_ptr<platform::DispatchQueue> queryQueue_;
  std::shared_ptr<platform::EventMonitors> monitors_;
  // Whether the system uses a key, as the machine's services read its
  // shortcuts.
  std::function<bool(const ShortcutKey&)> systemConflict_;
  // What its pane shows of the notes and file search.
  PaneCards cards_;
};

}  // namespace pommelbox
