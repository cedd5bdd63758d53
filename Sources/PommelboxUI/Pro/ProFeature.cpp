/*
 * Builds the tool features' module by wiring ProController to the live platform services: power,
 * the Accessibility windows, a hot-key centre of its own, the focus overlay, the scroll tap, the
 * pasteboard and folder access. It also supplies the status-menu part and the settings panes. The
 * constructor only builds. start() writes the Finder menu file, subscribes to write it again on
 * each change, then starts the power watcher and the controller. stop() runs the controller's
 * teardowns. The menu part and the panes hold the controller strongly, while the power watcher's
 * callback holds it weakly.
 */
#include "PommelboxUI/Pro/ProFeature.h"

#include <memory>
#include <string>

#include "Platform/AppKit/GlobalHotKeys.h"
#include "Platform/AppKit/OpenPanel.h"
#include "Platform/AppKit/Window.h"
#include "Platform/AppKit/Workspace.h"
#include "Platform/Events/EventMonitors.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Services/PlatformServices.h"
#include "PommelboxCore/Pro/FinderMenuFile.h"
#include "PommelboxCore/Pro/PasteboardTextCopier.h"
#include "PommelboxCore/Pro/ScrollTap.h"
#include "PommelboxCore/System/SystemShortcutConflict.h"
#include "PommelboxUI/Features/FeatureServices.h"
#include "PommelboxUI/Keyboard/KeyboardPane.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Pro/AXWindowMover.h"
#include "PommelboxUI/Pro/AXWindows.h"
#include "PommelboxUI/Pro/AppBundlePicker.h"
#include "PommelboxUI/Pro/FinderPane.h"
#include "PommelboxUI/Pro/FocusOverlayController.h"
#include "PommelboxUI/Pro/LiveFolderAccess.h"
#include "PommelboxUI/Pro/LiveKeepAwake.h"
#include "PommelboxUI/Pro/PointerPane.h"
#include "PommelboxUI/Pro/PowerSource.h"
#include "PommelboxUI/Pro/ProController.h"
#include "PommelboxUI/Pro/SystemPane.h"
#include "PommelboxUI/Pro/WindowsPane.h"
#include "PommelboxUI/Shared/HotKeyCenter.h"
#include "PommelboxUI/Shared/SystemSettingsOpening.h"
#include "PommelboxUI/StatusMenu/MenuPart.h"
#include "PommelboxUI/StatusMenu/StatusMenuModel.h"
#include "PommelboxUI/Style/Rows.h"

namespace pommelbox {

namespace {

// A function-local static, built on first use and shared by every later call.
const platform::Logger& log() {
  static const platform::Logger logger{"net.pommelfield.pommelbox", "app"};
  return logger;
}

// A failed write is only logged. The file on disk stays as it was.
void writeFinderMenu(const FinderMenuItems& disabled, const std::string& path) {
  // The next change writes again.
  if (!FinderMenuFile::write(disabled, path)) log().error("the Finder menu file could not be written");
}

// Copies the controller's current values into the menu's state; each window action's hot key
// becomes its compact display name.
ProMenuState proMenuState(const ProController& pro) {
  ProMenuState state;
  state.keepAwakeMode = pro.keepAwakeMode();
  state.keepAwakeRemaining = pro.keepAwakeRemainingText();
  state.windowNotice = pro.windowNotice();
  state.focusEnabled = pro.focusEnabled();
  state.focusDim = pro.focusDim();
  for (const WindowAction action : allWindowActions)
    state.windowShortcuts[action] = L10n::compactShortcutName(pro.windowShortcut(action));
  state.keepAwakeAllowsDisplaySleep = pro.keepAwakeAllowsDisplaySleep();
  state.keepAwakeAllowsLidSleep = pro.keepAwakeAllowsLidSleep();
  state.scrollMouse = pro.scrollMouse();
  state.scrollTrackpad = pro.scrollTrackpad();
  return state;
}

// The status menu's tools section of `pro` and its rows, and the menu
// bar's indicators; it observes `pro`.
MenuPart menuPart(std::shared_ptr<ProController> pro) {
  using A = MenuAction;
  // Every closure holds `pro` strongly, so the controller lives as long as the status menu keeps
  // this part. `observed` ties the menu to the controller's change announcements.
  return {
      .fill = [pro](MenuState& state) { state.pro = proMenuState(*pro); },
      .menuBar = [pro](MenuBarState& bar) { bar.indicators = pro->statusIndicators(); },
      .actions = MenuActions()
                     .on<A::SetKeepAwake>([pro](const A::SetKeepAwake& keepAwake) {
                       // Choosing the mode that runs turns keep-awake off.
                       pro->setKeepAwake(pro->keepAwakeMode() == keepAwake.mode ? KeepAwakeMode::off : keepAwake.mode);
                     })
                     .on<A::ToggleKeepAwakeDisplaySleep>([pro](const A::ToggleKeepAwakeDisplaySleep&) {
                       // Reads the current option and sets its opposite; the setter then holds the
                       // session again under the new option.
                       pro->setKeepAwakeAllowsDisplaySleep(!pro->keepAwakeAllowsDisplaySleep());
                     })
                     .on<A::ToggleKeepAwakeLidSleep>([pro](const A::ToggleKeepAwakeLidSleep&) {
                       pro->setKeepAwakeAllowsLidSleep(!pro->keepAwakeAllowsLidSleep());
                     })
                     .on<A::SetFocusDim>([pro](const A::SetFocusDim& dim) { pro->setFocusDim(dim.level); })
                     .on<A::ToggleFocus>([pro](const A::ToggleFocus&) { pro->setFocus(!pro->focusEnabled()); })
                     .on<A::Arrange>([pro](const A::Arrange& arrange) { pro->arrange(arrange.action); }),
      .observed = {pro}};
}

}  // namespace

// The Finder menu file's path is fixed here, inside the application support folder, and reused by
// every write.
ProFeature::ProFeature(const FeatureServices& services)
    : permissions_(services.permissions()),
      monitors_(services.platform().eventMonitors()),
      finderMenuPath_(FinderMenuFile::url(services.platform().applicationSupportFolder())) {
  platform::PlatformServices& os = services.platform();
  const auto workspace = os.workspace();
  // One AXWindows instance serves both the focus overlay and the window mover.
  const auto windows = std::make_shared<AXWindows>(workspace, os.accessibility(), os.screens());
  focusOverlay_ = FocusOverlayController::create({
      .windowServer = os.windowServer(),
      .screens = os.screens(),
      .windows = windows,
      .workspace = workspace,
      .mainLoop = &os.mainRunLoop(),
      .mainQueue = &os.mainQueue(),
      .systemVersion = platform::operatingSystemVersion(platform::kernelRelease()),
  });
  const auto power = os.power();
  const auto copier = std::make_shared<PasteboardTextCopier>(os.pasteboard());
  const auto folderAccess = LiveFolderAccess::create(LiveFolderAccess::Dependencies{
      .defaults = os.standardDefaults(),
      .sandboxed = services.launch().sandboxed,
      .bookmarks = os.bookmarks(),
      .openPanel = os.openPanel(),
      .activateApp =
          [server = std::weak_ptr<platform::WindowServer>(os.windowServer())] {
            // The window server is held weakly, so the folder access does not keep it alive; once
            // it is gone, activation does nothing.
            if (const auto s = server.lock()) s->activate();
          },
      .accountHome = os.accountHome(),
  });
  // ProController::create throws std::invalid_argument when a dependency is missing, and
  // ProFeature::create passes that on.
  controller_ = ProController::create({
      .keepAwake = LiveKeepAwake::create(power),
      .now = os.wallClock(),
      .windows = std::make_shared<AXWindowMover>(windows),
      .hotKeys = HotKeyCenter::create(*platform::fourCharCode(std::string_view("PBOX")), os.hotKeys()),
      .accessibilityGranted = [permissions = permissions_] { return permissions->accessibilityGranted(); },
      .requestAccessibility = [permissions = permissions_] { permissions->requestAccessibility(); },
      // The system's shortcuts as the machine's services read them.
      .systemShortcutConflict =
          SystemShortcutConflict::conflictTestIn(os.foreignDefaults(SystemShortcutConflict::domainName)),
      .onACPower = [power] { return LivePower::isOnACPower(*power); },
      .focus = focusOverlay_,
      .scrollTap = std::make_shared<ScrollTap>(os.eventSystem(), os.accessibility(), os.globalDefaults()),
      .settings = os.standardDefaults(),
      .reveal = [workspace](const std::string& path) { workspace->activateFileViewerSelecting({path}); },
      .openTerminal = [workspace](const std::string& folder) { ProController::openInTerminal(*workspace, folder); },
      .copyText = [copier](const std::string& text) { copier->copy(text); },
      .folderAccess = folderAccess,
      .mainLoop = &os.mainRunLoop(),
      .reservations = services.reservations(),
  });
  // The controller is held weakly, so a change of power source after the controller is gone does
  // nothing. Otherwise it only asks the observers to read the indicators again.
  powerWatcher_ = std::make_unique<PowerSourceWatcher>(
      [weak = std::weak_ptr<ProController>(controller_)] {
        if (const auto pro = weak.lock()) pro->refreshStatus();
      },
      power, os.mainRunLoop());
}

ProFeature::~ProFeature() = default;

std::shared_ptr<ProFeature> ProFeature::create(const FeatureServices& services) {
  // Built with `new` because the constructor is private. The menu part is added here, before
  // start().
  auto feature = std::shared_ptr<ProFeature>(new ProFeature(services));
  services.statusMenu()->add(menuPart(feature->controller_));
  return feature;
}

// Hands out the controller as its Finder-request interface.
std::shared_ptr<FinderRequestHandling> ProFeature::finderRequests() const { return controller_; }

PaneTable ProFeature::panes(const PaneParts& parts) const {
  // Those that show the controller follow it; the shortcut recorders use
  // the app's event monitors.
  const std::shared_ptr<ProController>& pro = controller_;
  const std::shared_ptr<platform::EventMonitors>& monitors = monitors_;
  // Computed once and shared by the keyboard and pointer panes' builders.
  const PrivacyPanes privacy = privacyPanes(permissions_);
  PaneRegistration keyboard{.pane = keyboardPane};
  // The slots are taken while the table is built, and their builders are called only when the pane
  // is made.
  keyboard.make = [monitors, privacy, windowsKeys = parts.take(KeyboardPaneSlots::windowsKeysCard, keyboard),
                   audio = parts.take(KeyboardPaneSlots::audioShortcutCard, keyboard),
                   functionKeys = parts.take(KeyboardPaneSlots::functionKeysCard, keyboard),
                   remap = parts.take(KeyboardPaneSlots::remapCard, keyboard)](const SettingsServices& services) {
    // The app comes forward before the panel asks the user.
    auto pickApp = [panel = services.openPanel, windows = services.windows]() -> std::optional<std::string> {
      // Without an open panel no app can be picked.
      if (!panel) return std::nullopt;
      if (windows) windows->activate();
      return AppBundlePicker::pick(*panel);
    };
    const KeyboardCardServices given{
        .monitors = monitors, .privacyPanes = privacy, .pickApp = std::move(pickApp), .workspace = services.workspace};
    return KeyboardPane({.windowsKeysCard = windowsKeys(given),
                         .audioShortcutCard = audio(),
                         .functionKeysCard = functionKeys(),
                         .remapCard = remap(given)});
  };
  // Built first so that `parts.take` can name it as the owner of the mouse-buttons slot.
  PaneRegistration pointer{.pane = pointerPane, .observed = {pro}};
  pointer.make = [pro, privacy,
                  mouseButtons = parts.take(PointerPaneSlots::mouseButtonsCard, pointer)](const SettingsServices&) {
    return PointerPane({.pro = pro, .mouseButtonsCard = mouseButtons(privacy)});
  };
  return {
      std::move(keyboard),
      {.pane = windowsPane,
       .make = [pro, monitors](const SettingsServices&) { return WindowsPane(pro, monitors); },
       .observed = {pro}},
      std::move(pointer),
      {.pane = finderPane,
       .make = [pro](const SettingsServices& services) { return FinderPane(pro, services.workspace); },
       .observed = {pro}},
      {.pane = systemPane, .make = [pro](const SettingsServices&) { return SystemPane(pro); }, .observed = {pro}},
  };
}

void ProFeature::start() {
  // Once before any change of the user's can write it; then at each change,
  // at once, and not again for the same set.
  const std::string path = finderMenuPath_;
  // Written before subscribing, so the file exists with the stored switches even if the user
  // changes nothing.
  writeFinderMenu(controller_->finderDisabledItems(), path);
  finderMenuObserver_ = controller_->observeFinderDisabledItems(
      [path](const FinderMenuItems& disabled) { writeFinderMenu(disabled, path); }, {.queue = nullptr});

  // The power watch starts before the controller, so a change of power source during activation
  // still refreshes the menu bar.
  powerWatcher_->start();
  controller_->start();
}

// Only the scroll tap is retried; ProController::retryIfNeeded does nothing while Accessibility is
// still missing.
void ProFeature::retryIfPermitted() { controller_->retryIfNeeded(); }

// The teardowns run in the order installed; the stored settings are kept.
void ProFeature::stop() { controller_->shutdown(); }

}  // namespace pommelbox
