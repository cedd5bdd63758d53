/*
 * Assembles the drawer from the app's services. It builds the settings, the recent-files and
 * search models with their own background queues, the tabs over the notes' clipboard and memos,
 * the panel, the pointer watcher and a hot-key center. Last comes the coordinator, built over the
 * settings, panel, pointer watcher and hot keys. Results of background work are posted back to the
 * main queue. The coordinator reads the pointer, buttons and drags through the shared event
 * monitors, and start() and stop() simply pass to it. The settings pane is built separately, from
 * copies of the coordinator and the cards that panes() captures.
 */
#include "PommelboxUI/Drawer/DrawerFeature.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "Platform/AppKit/GlobalHotKeys.h"
#include "Platform/AppKit/OpenPanel.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Events/EventMonitors.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/LocaleFormat.h"
#include "Platform/Services/PlatformServices.h"
#include "PommelboxCore/Drawer/RecentFilesProvider.h"
#include "PommelboxCore/System/SystemShortcutConflict.h"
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

// monitors_ and systemConflict_ are set in the initializer list, so the body may already use them.
// The system-shortcut test reads the defaults domain that SystemShortcutConflict names.
DrawerFeature::DrawerFeature(const FeatureServices& services)
    : monitors_(services.platform().eventMonitors()),
      systemConflict_(SystemShortcutConflict::conflictTestIn(
          services.platform().foreignDefaults(SystemShortcutConflict::domainName))) {
  platform::PlatformServices& os = services.platform();
  const platform::WeakDispatchQueue main = os.mainQueue();
  const NotesFeature& notes = services.feature<NotesFeature>();
  cards_ = PaneCards::of(notes, services.feature<SearchFeature>());
  const std::string home = os.homeFolder();
  recentQueue_ = std::make_unique<platform::DispatchQueue>("pommelbox.drawer.recent");
  queryQueue_ = std::make_unique<platform::DispatchQueue>("pommelbox.search.query");
  // Posts a job to the main queue asynchronously; it is used to deliver the results of background
  // work.
  const auto onMain = [main](std::function<void()> job) { main.async(std::move(job)); };

  settings_ = std::make_shared<DrawerSettings>(os.standardDefaults());
  std::optional<std::string> screenshots;
  // screenshots stays empty when the screen-capture defaults suite cannot be opened.
  if (const auto screenCapture = os.defaultsSuite(screenCaptureDomain))
    screenshots = screenCapture->string(screenCaptureLocationKey);
  const auto workspace = os.workspace();
  // One opener serves both the recent files and the search results.
  const auto opener = std::make_shared<LiveFileOpener>(workspace);
  // Folder scans run on recentQueue_, and their results come back through onMain.
  files_ = DrawerViewModel::create(
      {RecentFilesProvider::defaultFolders(home, screenshots), 20}, opener,
      [queue = recentQueue_.get()](std::function<void()> job) { queue->async(std::move(job)); }, onMain);
  // Queries run on queryQueue_, and their results are delivered on the main queue.
  search_ = SearchViewModel::create(
      {.service = services.feature<SearchFeature>().service(),
       .opener = opener,
       .pasteboard = os.pasteboard(),
       .background = [queue = queryQueue_.get()](std::function<void()> job) { queue->async(std::move(job)); },
       .deliver = onMain,
       .mainQueue = main});
  // The tabs get the same standard defaults as the settings.
  tabs_ = DrawerTabsModel::create(os.standardDefaults(), search_, notes.clipboard(), notes.memos());

  const auto screens = os.screens();
  panel_ = DrawerPanelController::create({files_, search_, tabs_, notes.clipboard(), notes.memos()},
                                         {.windows = os.windowServer(),
                                          .monitors = monitors_,
                                          .mainQueue = main,
                                          .view = {{os.wallClock(), platform::localeformat::currentLocale(),
                                                    [screens] {
                                                      // The screens are read each time this runs; when
                                                      // there is no screen at all, the height falls back
                                                      // to 900.
                                                      const auto& all = screens->screens();
                                                      return all.empty() ? 900.0 : all.front().frame.height;
                                                    }},
                                                   workspace,
                                                   home}});
  // The watcher shares the event monitors with the panel and with the coordinator's environment.
  pointer_ = PointerWatcher::create(monitors_);
  hotKeys_ = HotKeyCenter::create(*platform::fourCharCode(hotKeySignature), os.hotKeys());

  // The environment answers every question through the shared monitors and the main queue.
  // buttonDown is true when any bit of the pressed-buttons mask is set, and schedule uses the main
  // queue's asyncAfter. Passing the app-wide reservations lets the drawer's key be checked against
  // other features' keys.
  coordinator_ = DrawerCoordinator::create(
      settings_, panel_, pointer_, hotKeys_,
      {.screenUnderMouse =
           [screens, monitors = monitors_] {
             return ScreenLookup::drawerScreenAt(*screens, monitors->mouseLocation());
           },
       .mouseLocation = [monitors = monitors_] { return monitors->mouseLocation(); },
       .now = os.uptimeClock(),
       .isDraggingFiles = [monitors = monitors_,
                           drag = os.dragPasteboard()] { return PointerWatcher::isDraggingFiles(*monitors, *drag); },
       .buttonDown = [monitors = monitors_] { return monitors->pressedMouseButtons() != 0; },
       .schedule = [main](double seconds,
                          std::function<void()> action) { main.asyncAfter(seconds, std::move(action)); },
       .mainQueue = main,
       .reservations = services.reservations()});
}

// Defined here, where the forward-declared member types are complete, as the deleter of
// std::unique_ptr requires.
DrawerFeature::~DrawerFeature() = default;

std::shared_ptr<DrawerFeature> DrawerFeature::create(const FeatureServices& services) {
  // std::make_shared cannot reach the private constructor, hence the plain new.
  return std::shared_ptr<DrawerFeature>(new DrawerFeature(services));
}

DrawerFeature::PaneCards DrawerFeature::PaneCards::of(const NotesFeature& notes, const SearchFeature& search) {
  return {.notes = notes.settings(),
          .watcher = notes.watcher(),
          .clipboard = notes.clipboard(),
          .search = search.service(),
          .searchSettings = search.settings()};
}

// The pane parts are unused, since the drawer offers a single pane.
PaneTable DrawerFeature::panes(const PaneParts&) const {
  return {pane(coordinator_, cards_, monitors_, systemConflict_)};
}

PaneRegistration DrawerFeature::pane(std::shared_ptr<DrawerCoordinator> drawer, PaneCards cards,
                                     std::shared_ptr<platform::EventMonitors> monitors,
                                     std::function<bool(const ShortcutKey&)> systemConflict) {
  // The builder captures copies, so each time it is asked for the pane it makes fresh content from
  // that call's services.
  return {drawerPane, [drawer, cards = std::move(cards), monitors, systemConflict](const SettingsServices& services) {
            // The app comes forward before a panel asks the user.
            auto choose = [panel = services.openPanel,
                           windows = services.windows](const platform::OpenPanel::Request& request) {
              // Without an open panel, nothing is chosen.
              if (!panel) return std::vector<std::string>{};
              if (windows) windows->activate();
              return panel->runModal(request);
            };
            // now falls back to the wall clock when the services bring none, and the locale is
            // read on each build.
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

// Both forward to the coordinator, which does all the registering and tearing down.
void DrawerFeature::start() { coordinator_->start(); }

void DrawerFeature::stop() { coordinator_->stop(); }

}  // namespace pommelbox
