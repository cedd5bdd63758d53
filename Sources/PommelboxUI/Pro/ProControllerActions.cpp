// The window actions with their hot keys, and the Finder extension's
// requests with the switches of its menu items.

#include <utility>

#include "Platform/AppKit/Workspace.h"
#include "Platform/Events/KeyCodes.h"
#include "PommelboxCore/Pro/FinderCopyPath.h"
#include "PommelboxCore/Pro/FinderTerminal.h"
#include "PommelboxCore/Pro/NewFile.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Pro/FolderAccessing.h"
#include "PommelboxUI/Pro/ProController.h"
#include "PommelboxUI/Pro/WindowMoving.h"
#include "PommelboxUI/Shared/HotKeyRegistering.h"

namespace pommelbox {

// Window actions and hot keys.

ShortcutKey ProController::defaultWindowShortcut(WindowAction action) {
  // Every default uses Control and Option from the left-side modifier family; only the key code
  // differs from one action to the next.
  constexpr ModifierSet controlOption{ModifierKey::leftControl, ModifierKey::leftOption};
  switch (action) {
    case WindowAction::leftHalf: return {platform::keys::leftArrow, controlOption};
    case WindowAction::rightHalf: return {platform::keys::rightArrow, controlOption};
    case WindowAction::fill: return {platform::keys::returnKey, controlOption};
    case WindowAction::center: return {platform::keys::c, controlOption};
    case WindowAction::nextScreen: return {platform::keys::n, controlOption};
  }
  // Reached only when `action` holds none of the listed enumerators. It then gives key code 0 with
  // the same Control-Option modifiers.
  return {0, controlOption};
}

ShortcutKey ProController::windowShortcut(WindowAction action) const {
  // Looks the action up by its raw value. When the store holds nothing there, for example after
  // resetWindowShortcut stored nullopt, the default of that action applies.
  return shortcutStore_.shortcut(std::string(toRaw(action))).value_or(defaultWindowShortcut(action));
}

// Returns at the first failed check, so a key that the system uses and that another action also
// holds reports systemConflict. Nothing is stored or registered until every check has passed.
ShortcutResult ProController::setWindowShortcut(const ShortcutKey& key, WindowAction action) {
  if (!ShortcutPolicy::isAllowed(key)) return ShortcutResult::notAllowed;
  if (deps_.systemShortcutConflict(key)) return ShortcutResult::systemConflict;
  // Keys that register as one cannot both fire: a right-side variant of
  // another feature's key is that key.
  if (containsHotKey(reservedShortcuts(), key)) return ShortcutResult::duplicate;
  if (sameHotKey(defaultFocusShortcut, key)) return ShortcutResult::duplicate;
  // The action's own current key is skipped, so giving an action the key it already has passes
  // this loop.
  for (const WindowAction other : allWindowActions) {
    if (other != action && sameHotKey(windowShortcut(other), key)) return ShortcutResult::duplicate;
  }
  // Hot keys are registered again and observers told only after a successful store; a notStored
  // result leaves the registrations as they were.
  if (!shortcutStore_.set(key, std::string(toRaw(action)))) return ShortcutResult::notStored;
  registerHotKeys();
  objectWillChange().send();
  return ShortcutResult::saved;
}

void ProController::resetWindowShortcut(WindowAction action) {
  (void)shortcutStore_.set(std::nullopt, std::string(toRaw(action)));
  registerHotKeys();
  objectWillChange().send();
}

void ProController::registerHotKeys() {
  // Clears first, so a call before start(), such as from setWindowShortcut, only unregisters;
  // registration waits until started_ is set.
  deps_.hotKeys->unregisterAll();
  if (!started_) return;
  // Each handler holds the controller weakly, so the registrar does not keep it alive, and a key
  // that fires after the controller is gone does nothing.
  const std::weak_ptr<ProController> weak = weak_from_this();
  // A key the system refuses stays stored and shown, and does not fire.
  for (const WindowAction action : allWindowActions) {
    (void)deps_.hotKeys->registerHotKey(windowShortcut(action), [weak, action] {
      if (const auto self = weak.lock()) self->arrange(action);
    });
  }
  (void)deps_.hotKeys->registerHotKey(defaultFocusShortcut, [weak] {
    // The focus toggle always uses the fixed default key and is registered after the five window
    // actions.
    if (const auto self = weak.lock()) self->setFocus(!self->focusEnabled());
  });
}

void ProController::arrange(WindowAction action) {
  // Without Accessibility no move is tried. The notice has the same text a noPermission result
  // would give.
  if (!deps_.accessibilityGranted()) {
    deps_.requestAccessibility();
    windowNotice_.set(L10n::t(L10n::Key::windowNoticeNoPermission));
    return;
  }
  const WindowMoveResult result = deps_.windows->perform(action);
  // A successful move clears any earlier notice; every other result replaces it with its own text.
  windowNotice_.set(result == WindowMoveResult::moved ? std::nullopt : std::optional<std::string>(notice(result)));
}

std::string ProController::notice(WindowMoveResult result) const {
  using L10n::Key;
  switch (result) {
    // A move that succeeded has no notice text, so this case breaks out and returns an empty
    // string.
    case WindowMoveResult::moved: break;
    case WindowMoveResult::noPermission: return L10n::t(Key::windowNoticeNoPermission);
    case WindowMoveResult::noWindow: return L10n::t(Key::windowNoticeNoWindow);
    case WindowMoveResult::cannotResize: return L10n::t(Key::windowNoticeCannotResize);
    case WindowMoveResult::unavailable: return L10n::t(Key::windowNoticeUnavailable);
  }
  return {};
}

// Finder requests and menu items.

void ProController::handleFinderURL(const std::string& url) { dispatchFinderRequest(url, this); }

void ProController::handleNewFileRequest(const std::string& url) {
  // A URL that NewFile::request cannot turn into a request ends here, without a notice.
  const auto request = NewFile::request(url, *deps_.fileSystem);
  if (!request) return;
  const bool folder = request->kind == NewFileKind::folder;
  // Refused here too: an older menu of the extension may still offer it.
  if (!isFinderItemEnabled(folder ? FinderMenuItem::newFolder : FinderMenuItem::newTextFile)) return;
  const std::string base = L10n::t(folder ? L10n::Key::newFolderBaseName : L10n::Key::newFileBaseName);
  // Creation runs under the folder access for the target directory. Both the outer result of
  // performing and the inner created path must hold a value; if either is empty, nothing is
  // revealed.
  const auto created = folderAccess_->performing(
      request->dir, [&] { return NewFile::create(request->dir, request->kind, base, *deps_.fileSystem); });
  if (!created || !*created) return;
  deps_.reveal(**created);
}

void ProController::handleTerminalRequest(const std::string& url) {
  const auto folder = FinderTerminal::request(url, *deps_.fileSystem);
  // The URL is read first and the switch checked second; a switched-off item drops the request
  // silently.
  if (!folder || !isFinderItemEnabled(FinderMenuItem::openTerminal)) return;
  deps_.openTerminal(*folder);
}

void ProController::handleCopyPathRequest(const std::string& url) {
  const auto text = FinderCopyPath::request(url);
  // Unlike the other two requests, the copied text is derived from the URL alone, without the file
  // system.
  if (!text || !isFinderItemEnabled(FinderMenuItem::copyPath)) return;
  deps_.copyText(*text);
}

void ProController::setFinderItem(FinderMenuItem item, bool enabled) {
  // Edits a copy of the current set. Switching on an item that is absent, or off one that is
  // present, leaves the set as it was before it is stored.
  FinderMenuItems items = finderDisabledItems();
  if (enabled) {
    items.erase(item);
  } else {
    items.insert(item);
  }
  (void)settings_.finderMenuDisabled.set(std::move(items));
}

platform::Subscription ProController::observeFinderDisabledItems(std::function<void(const FinderMenuItems&)> callback,
                                                                 platform::SubscribeOptions options) {
  // ProFeature subscribes here to write the Finder menu file again at each change.
  return settings_.finderMenuDisabled.subscribe(std::move(callback), options);
}

void ProController::openInTerminal(platform::Workspace& workspace, const std::string& folder) {
  // The terminal is found by its bundle ID; the folder is opened with that application only when a
  // path comes back.
  const auto terminal = workspace.applicationPath(terminalBundleID);
  if (!terminal) return;
  workspace.openFolder(folder, *terminal);
}

}  // namespace pommelbox
