#include "PommelboxUI/Drawer/DrawerFeature.h"

#include <functional>
#include <utility>

#include "Platform/AppKit/EventMonitors.h"
#include "Platform/AppKit/GlobalHotKeys.h"
#include "Platform/AppKit/OpenPanel.h"
#include "Platform/AppKit/Pasteboard.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/LocaleFormat.h"
#include "Platform/Foundation/Paths.h"
#include "Platform/Services/PlatformServices.h"
#include "PommelboxCore/Drawer/RecentFilesProvider.h"
#include "PommelboxCore/SystemShortcutConflict.h"
#include "PommelboxUI/Drawer/DrawerCoordinator.h"
#include "PommelboxUI/Drawer/DrawerPane.h"
#include "PommelboxUI/Drawer/DrawerPanelController.h"
#include "PommelboxUI/Drawer/DrawerSettings.h"
#include "PommelboxUI/Drawer/DrawerTabsModel.h"
#include "PommelboxUI/Drawer/DrawerViewModel.h"
#include "PommelboxUI/Drawer/PointerWatcher.h"
#include "PommelboxUI/Drawer/ScreenLookup.h"
#include "PommelboxUI/Features/FeatureServices.h"
#include "PommelboxUI/Notes/ClipboardViewModel.h"
#include "PommelboxUI/Notes/MemosViewModel.h"
#include "PommelboxUI/Notes/NotesFeature.h"
#include "PommelboxUI/Search/FileOpening.h"
#include "PommelboxUI/Search/SearchFeature.h"
#include "PommelboxUI/Search/SearchViewModel.h"
#include "PommelboxUI/Shared/HotKeyCenter.h"

namespace pommelbox {

DrawerFeature::DrawerFeature(const Context& context) : monitors_(context.monitors) {
  platform::DispatchQueue& main = *context.mainQueue;
  recentQueue_ = std::make_unique<platform::DispatchQueue>("pommelbox.drawer.recent");
  queryQueue_ = std::make_unique<platform::DispatchQueue>("pommelbox.search.query");
  const auto onMain = [&main](std::function<void()> job) { main.async(std::move(job)); };

  settings_ = std::make_shared<DrawerSettings>(context.defaults);
  std::optional<std::string> screenshots;
  if (context.screenCapture) screenshots = context.screenCapture->string(screenCaptureLocationKey);
  const auto opener = std::make_shared<LiveFileOpener>(context.workspace);
  files_ = DrawerViewModel::create(
      {RecentFilesProvider::defaultFolders(context.home, screenshots), 20}, opener,
      [queue = recentQueue_.get()](std::function<void()> job) { queue->async(std::move(job)); }, onMain);
  search_ = SearchViewModel::create(
      {.service = context.search,
       .opener = opener,
       .pasteboard = context.pasteboard,
       .background = [queue = queryQueue_.get()](std::function<void()> job) { queue->async(std::move(job)); },
       .deliver = onMain,
       .mainQueue = &main});
  tabs_ = DrawerTabsModel::create(context.defaults, search_);
  tabs_->setClipboard(context.clipboard);
  tabs_->setMemos(context.memos);

  panel_ = DrawerPanelController::create({files_, search_, tabs_, context.clipboard, context.memos},
                                         {.windows = context.windows,
                                          .monitors = context.monitors,
                                          .mainQueue = &main,
                                          .view = {{context.now, context.locale,
                                                    [screens = context.screens] {
                                                      const auto& all = screens->screens();
                                                      return all.empty() ? 900.0 : all.front().frame.height;
                                                    }},
                                                   context.workspace,
                                                   context.home}});
  pointer_ = PointerWatcher::create(context.monitors);
  hotKeys_ = HotKeyCenter::create(*platform::fourCharCode(hotKeySignature), context.hotKeys);

  const std::shared_ptr<platform::EventMonitors> monitors = context.monitors;
  coordinator_ = DrawerCoordinator::create(
      settings_, panel_, pointer_, hotKeys_,
      {.screenUnderMouse = [screens = context.screens, monitors]() -> std::optional<DrawerScreen> {
         const auto screen = ScreenLookup::underMouse(*screens, monitors->mouseLocation());
         if (!screen) return std::nullopt;
         return ScreenLookup::drawerInfo(*screen);
       },
       .mouseLocation = [monitors] { return monitors->mouseLocation(); },
       .now = context.uptime,
       .isDraggingFiles =
           [monitors, drag = context.dragPasteboard] {
             if ((monitors->pressedMouseButtons() & platform::mouse_buttons::left) == 0) return false;
             for (const std::string& type : drag->types())
               if (type == platform::Pasteboard::typeFileURL) return true;
             return false;
           },
       .buttonDown = [monitors] { return monitors->pressedMouseButtons() != 0; },
       .schedule = [&main](double seconds,
                           std::function<void()> action) { main.asyncAfter(seconds, std::move(action)); },
       .mainQueue = &main,
       .reservations = context.reservations});
}

DrawerFeature::DrawerFeature() = default;

DrawerFeature::~DrawerFeature() = default;

std::shared_ptr<DrawerFeature> DrawerFeature::create(const FeatureServices& services) {
  platform::PlatformServices& os = services.platform();
  // Stores: it works on the notes' and the search's, which a preview has not.
  if (services.launch().preview) {
    auto preview = std::shared_ptr<DrawerFeature>(new DrawerFeature());
    // No drawer: its pane shows empty.
    preview->monitors_ = os.eventMonitors();
    return preview;
  }
  const NotesFeature& notes = services.feature<NotesFeature>();
  std::shared_ptr<DrawerFeature> feature(
      new DrawerFeature(Context{.defaults = os.standardDefaults(),
                                .screenCapture = os.defaultsSuite(screenCaptureDomain),
                                .home = platform::paths::home(),
                                .search = services.feature<SearchFeature>().service(),
                                .notes = notes.settings(),
                                .clipboard = notes.clipboard(),
                                .memos = notes.memos(),
                                .workspace = os.workspace(),
                                .pasteboard = os.pasteboard(),
                                .dragPasteboard = os.dragPasteboard(),
                                .windows = os.windowServer(),
                                .monitors = os.eventMonitors(),
                                .screens = os.screens(),
                                .hotKeys = os.hotKeys(),
                                .reservations = services.reservations(),
                                .mainQueue = &os.mainQueue(),
                                .uptime = os.uptimeClock(),
                                .now = os.wallClock(),
                                .locale = platform::localeformat::currentLocale()}));
  feature->cards_ = PaneCards::of(notes, services.feature<SearchFeature>());
  return feature;
}

DrawerFeature::PaneCards DrawerFeature::PaneCards::of(const NotesFeature& notes, const SearchFeature& search) {
  return {.notes = notes.settings(),
          .watcher = notes.watcher(),
          .clipboard = notes.clipboard(),
          .search = search.service(),
          .searchSettings = search.settings()};
}

PaneTable DrawerFeature::panes(const PaneParts&) const {
  return {pane(coordinator_, cards_, monitors_, SystemShortcutConflict::conflictsWithSystem)};
}

PaneRegistration DrawerFeature::pane(std::shared_ptr<DrawerCoordinator> drawer, PaneCards cards,
                                     std::shared_ptr<platform::EventMonitors> monitors,
                                     std::function<bool(const ShortcutKey&)> systemConflict) {
  return {SettingsPane::drawer,
          [drawer, cards = std::move(cards), monitors, systemConflict](const SettingsServices& services) {
            // The app comes forward before a panel asks the user.
            auto choose = [panel = services.openPanel,
                           windows = services.windows](const platform::OpenPanel::Request& request) {
              if (!panel) return std::vector<std::string>{};
              if (windows) windows->activate();
              return panel->runModal(request);
            };
            DrawerPaneContent content{.drawer = drawer,
                                      .search = cards.search,
                                      .searchSettings = cards.searchSettings,
                                      .notes = cards.notes,
                                      .watcher = cards.watcher,
                                      .clipboard = cards.clipboard,
                                      .monitors = monitors,
                                      .systemConflict = systemConflict,
                                      .choose = std::move(choose),
                                      .workspace = services.workspace,
                                      .now = services.now ? services.now : platform::WallClock(platform::wallClockNow),
                                      .locale = platform::localeformat::currentLocale()};
            return DrawerPane(std::move(content));
          }};
}

void DrawerFeature::start() { coordinator_->start(); }

void DrawerFeature::stop() { coordinator_->stop(); }

}  // namespace pommelbox
