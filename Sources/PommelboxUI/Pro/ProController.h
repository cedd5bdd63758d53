#pragma once
// The tool features' controller: keep-awake sessions, the window actions
// with their global hot keys and the focus-dimming hot key, focus dimming,
// the scroll direction per kind of device, and the Finder extension's
// requests with the switches of its menu items. The status menu, the panes,
// the desktop cat and the device profiles read and drive it.
//
//   auto pro = ProController::create({.keepAwake = ..., .settings = defaults, ...});
//   pro->start();            // at launch, once the model has started
//   pro->retryIfNeeded();    // every 2 s: a scroll tap that waited for Accessibility
//   pro->shutdown();         // at quit: the teardowns, in the order installed
//
// Made, it has read its settings and installed its teardowns, and runs
// nothing: no hot key, tap, overlay or timer exists until start(). The
// teardowns stop keep-awake, unregister the hot keys, hide the overlay and
// stop the scroll tap, in that order; they leave the stored settings
// alone, so a stored wish to dim comes back at the next launch (and only
// when Accessibility is granted then: the start never asks for it).
//
// Failures are never thrown: each feature publishes a localised notice
// (keepAwakeNotice, windowNotice, focusNotice, scrollNotice), cleared by its
// next success; a Finder request that cannot be carried out is dropped
// without a word.
//
// Settings, read once when made: the Finder items' switches, the wish to
// dim and its level, and the scroll directions (ProSettings); the window
// actions' hot keys under "proShortcut.<action>" (ProShortcutStore).
// The keep-awake options are not stored: every launch starts with both off.
//
// Main thread only. Its timer, hot-key handlers and teardowns hold it weakly.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Passkey.h"
#include "Platform/Foundation/Published.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Setting.h"
#include "PommelboxCore/Keys/ModifierKey.h"
#include "PommelboxCore/Keys/ShortcutKey.h"
#include "PommelboxCore/Pro/FinderMenuItem.h"
#include "PommelboxCore/Pro/KeepAwakeSession.h"
#include "PommelboxCore/Pro/ProShortcutStore.h"
#include "PommelboxCore/Pro/ScrollDirection.h"
#include "PommelboxCore/Pro/ScrollSplit.h"
#include "PommelboxCore/Pro/WindowAction.h"
#include "PommelboxUI/Pro/FinderRequestHandling.h"
#include "PommelboxUI/Pro/ProSettings.h"
#include "PommelboxUI/Shared/HotKeyReservations.h"
#include "PommelboxUI/Shared/ShortcutResult.h"
#include "PommelboxUI/StatusMenu/StatusIndicators.h"

namespace platform {
class DefaultsDomain;
class Timer;
class Workspace;
}  // namespace platform

namespace pommelbox {

class FinderFileSystem;
class FocusOverlaying;
class FolderAccessing;
class HotKeyRegistering;
class KeepAwakeControlling;
class ScrollTapControlling;
class WindowMoving;
enum class WindowMoveResult : std::uint8_t;

class ProController final : public platform::ObservableObject,
                            public FinderRequestHandling,
                            public std::enable_shared_from_this<ProController> {
 public:
  static constexpr const char* finderMenuDisabledKey = ProSettings::finderMenuDisabledKey;
  static constexpr const char* scrollMouseKey = ProSettings::scrollMouseKey;
  static constexpr const char* scrollTrackpadKey = ProSettings::scrollTrackpadKey;
  static constexpr const char* focusEnabledKey = ProSettings::focusEnabledKey;
  static constexpr const char* focusDimKey = ProSettings::focusDimKey;
  static constexpr double defaultFocusDim = ProSettings::defaultFocusDim;
  static constexpr double keepAwakeTickInterval = 1.0;
  // The application the Finder's "open terminal" item opens.
  static constexpr const char* terminalBundleID = "com.apple.Terminal";

  struct Dependencies {
    // Takes and releases the power assertions of a session.
    std::shared_ptr<KeepAwakeControlling> keepAwake;
    // Seconds since 1970: sessions end at the time the user saw announced.
    platform::WallClock now;
    std::shared_ptr<WindowMoving> windows;
    // The tool features' own registrar of global hot keys.
    std::shared_ptr<HotKeyRegistering> hotKeys;
    // Whether the process is trusted for Accessibility, asked without a
    // prompt; and the prompt.
    std::function<bool()> accessibilityGranted;
    std::function<void()> requestAccessibility;
    // Whether an enabled hot key of the system uses a combination, as the
    // machine it runs on keeps them (SystemShortcutConflict::conflictTestIn
    // over its services' domain).
    std::function<bool(const ShortcutKey&)> systemShortcutConflict;
    // Whether the Mac runs on mains power.
    std::function<bool()> onACPower;
    std::shared_ptr<FocusOverlaying> focus;
    std::shared_ptr<ScrollTapControlling> scrollTap;
    // The settings, and the hot keys' store over the same domain.
    std::shared_ptr<platform::DefaultsDomain> settings;
    // Shows a created item selected in the file manager.
    std::function<void(const std::string& path)> reveal;
    // Opens a terminal in a folder (openInTerminal, usually).
    std::function<void(const std::string& folder)> openTerminal;
    // Puts a text on the pasteboard in place of what was there.
    std::function<void(const std::string& text)> copyText;
    // What the Finder requests look at and create; empty: the real file system.
    std::shared_ptr<FinderFileSystem> fileSystem;
    // Where the Finder requests may write; empty: anywhere (NoFolderAccess).
    std::shared_ptr<FolderAccessing> folderAccess;
    // Runs the keep-awake timer.
    platform::WeakRunLoop mainLoop;
    // Where the window actions' and focus dimming's keys are reserved, from
    // the moment it is made, and where the other features' keys are found;
    // none: a registry of its own.
    std::shared_ptr<HotKeyReservations> reservations;
  };

  // Reads the settings and installs the teardowns; starts nothing. Throws
  // std::invalid_argument when a dependency is missing.
  static std::shared_ptr<ProController> create(Dependencies dependencies);
  // Over services that touch nothing of the system (nothing is held,
  // moved, registered, shown or tapped; Accessibility and mains power count
  // as there; the system's shortcuts are its stock ones, read from no
  // domain; Finder requests reveal, open and copy nothing, though a new
  // file or folder is still made on disk) and over `settings`.
  static Dependencies nullServices(std::shared_ptr<platform::DefaultsDomain> settings, platform::WeakRunLoop mainLoop);
  // Over nullServices() and an in-memory copy of `standard`: it starts from
  // the user's stored directions, dim level, Finder switches and hot keys,
  // and nothing it is told to change reaches them. A Finder new-file
  // request still makes its file or folder.
  static std::shared_ptr<ProController> ephemeral(const platform::DefaultsDomain& standard,
                                                  platform::WeakRunLoop mainLoop);
  // Stops the keep-awake timer; runs no teardown.
  ~ProController() override;

  // ---- Lifecycle ----------------------------------------------------------------

  // Marks the controller started and activates the features: registers the
  // hot keys, refreshes the scroll tap, and dims again when it was wished
  // and Accessibility is granted. Once, at launch.
  void start();
  bool isStarted() const { return started_; }
  // Restarts a scroll tap that failed for want of Accessibility once it is
  // granted; does nothing otherwise.
  void retryIfNeeded();
  // Runs every teardown once, in the order installed; again when called again.
  void shutdown();
  void registerTeardown(std::function<void()> body);
  // Tells the observers to read the derived values again (the power source
  // changed, so statusIndicators may have).
  void refreshStatus() { objectWillChange().send(); }

  // Where Finder requests may write from now on, in place of the one it
  // was made with; null changes nothing.
  void setFolderAccess(std::shared_ptr<FolderAccessing> access);

  // For the menu-bar pill and its tooltip: keep-awake while a session
  // runs, focus while dimming is on.
  StatusIndicators statusIndicators() const;

  // ---- Keep-awake ---------------------------------------------------------------

  const std::optional<KeepAwakeSession>& keepAwakeSession() const { return keepAwakeSession_.get(); }
  KeepAwakeMode keepAwakeMode() const;
  bool keepAwakeAllowsDisplaySleep() const { return allowsDisplaySleep_.get(); }
  bool keepAwakeAllowsLidSleep() const { return allowsLidSleep_.get(); }
  const std::optional<std::string>& keepAwakeNotice() const { return keepAwakeNotice_.get(); }
  // The time left of a timed session ("29:59", "1:00:00"); none otherwise.
  std::optional<std::string> keepAwakeRemainingText() const;

  // Starts a session of the mode, in place of a running one (the same mode
  // again starts afresh); off ends the running one. A hold the system
  // refuses ends any session and shows the notice.
  void setKeepAwake(KeepAwakeMode mode);
  // Set the option (also to the value it has) and hold again under it, the
  // countdown going on.
  void setKeepAwakeAllowsDisplaySleep(bool allowed);
  void setKeepAwakeAllowsLidSleep(bool allowed);
  // Holds the running session's assertions again under the options now.
  void reholdIfActive();
  // The timer's step: ends an expired session.
  void tick();

  // ---- Window actions and hot keys -------------------------------------------------

  // Control-Option with Left Arrow, Right Arrow, Return, C and N.
  static ShortcutKey defaultWindowShortcut(WindowAction action);
  // Control-Option-F: always the focus toggle's, never stored.
  static constexpr ShortcutKey defaultFocusShortcut{3, {ModifierKey::leftControl, ModifierKey::leftOption}};

  // Window actions are stored under their raw values.
  const ProShortcutStore& shortcutStore() const { return shortcutStore_; }
  ProShortcutStore& shortcutStore() { return shortcutStore_; }
  // The stored hot key of the action, else its default.
  ShortcutKey windowShortcut(WindowAction action) const;
  // Checks, in this order, and stores only what passes: a combination the
  // shortcut policy refuses (notAllowed), one the system uses
  // (systemConflict), one another feature reserves, the focus toggle's, or
  // another action's (duplicate); keys are one when they register as one,
  // by key code and modifier family. Then stores it (notStored when the
  // settings refuse), registers every hot key again and announces.
  ShortcutResult setWindowShortcut(const ShortcutKey& key, WindowAction action);
  // Back to the default; registers again and announces.
  void resetWindowShortcut(WindowAction action);
  // Moves the front window, or says why not in windowNotice. Without
  // Accessibility it asks for it and leaves the window alone.
  void arrange(WindowAction action);
  const std::optional<std::string>& windowNotice() const { return windowNotice_.get(); }

  // ---- Focus dimming and scroll direction -------------------------------------------

  bool focusEnabled() const { return focusEnabled_.get(); }
  double focusDim() const { return settings_.focusDim(); }
  const std::optional<std::string>& focusNotice() const { return focusNotice_.get(); }
  // Stores the wish first; on needs Accessibility (asked for, with a
  // notice, when missing).
  void setFocus(bool enabled);
  // Within 0.1…0.8 (0.5 for no number); passed on at once while dimming.
  void setFocusDim(double level);

  ScrollDirection scrollMouse() const { return settings_.scrollMouse(); }
  ScrollDirection scrollTrackpad() const { return settings_.scrollTrackpad(); }
  const std::optional<std::string>& scrollNotice() const { return scrollNotice_.get(); }
  // Stores the device's direction and starts, updates or stops the tap.
  void setScrollDirection(ScrollDirection direction, ScrollDevice device);

  // ---- Finder requests and menu items ------------------------------------------------

  // The one dispatch of the app (dispatchFinderRequest): exact hosts, any
  // other refused.
  void handleFinderURL(const std::string& url);
  void handleNewFileRequest(const std::string& url) override;
  void handleTerminalRequest(const std::string& url) override;
  void handleCopyPathRequest(const std::string& url) override;

  const FinderMenuItems& finderDisabledItems() const { return settings_.finderMenuDisabled(); }
  bool isFinderItemEnabled(FinderMenuItem item) const { return !finderDisabledItems().contains(item); }
  void setFinderItem(FinderMenuItem item, bool enabled);
  // Each new set of switched-off items.
  platform::Subscription observeFinderDisabledItems(std::function<void(const FinderMenuItems&)> callback,
                                                    platform::SubscribeOptions options);

  // Opens the folder with the terminal application, which starts there;
  // nothing when none is installed. The folder is never handed to it as
  // an argument.
  static void openInTerminal(platform::Workspace& workspace, const std::string& folder);

  // The hot keys of other features that the tool features' own must not
  // take, asked anew at each use of the reservations.
  std::vector<ShortcutKey> reservedShortcuts() const { return reservation_.othersClaimed(); }
  // The window actions' keys in their order, then focus dimming's default.
  std::vector<ShortcutKey> heldShortcuts() const;

 public:
  ProController(platform::Passkey<ProController>, Dependencies dependencies);

 private:
  void installTeardowns();
  void activateFeatures();
  void registerHotKeys();
  bool holdKeepAwake();
  void stopKeepAwake();
  void refreshScrollTap();
  std::string notice(WindowMoveResult result) const;

  Dependencies deps_;
  ProShortcutStore shortcutStore_;
  std::shared_ptr<FolderAccessing> folderAccess_;
  std::vector<std::function<void()>> teardowns_;
  std::shared_ptr<platform::Timer> keepAwakeTimer_;
  bool started_ = false;

  platform::Published<std::optional<KeepAwakeSession>> keepAwakeSession_{this};
  platform::Published<bool> allowsDisplaySleep_{this, false};
  platform::Published<bool> allowsLidSleep_{this, false};
  platform::Published<std::optional<std::string>> windowNotice_{this};
  ProSettings settings_;
  platform::Published<bool> focusEnabled_{this, false};
  platform::Published<std::optional<std::string>> focusNotice_{this};
  platform::Published<std::optional<std::string>> keepAwakeNotice_{this};
  platform::Published<std::optional<std::string>> scrollNotice_{this};
  HotKeyReservations::Reservation reservation_;
};

}  // namespace pommelbox
