#pragma once
// The app's side of the Windows-style shortcuts: it keeps every setting of
// the feature in the defaults, builds the tap's view of the world (a
// WindowsKeysContext) from them, from the switching rules and from the
// frontmost app, hands it to the tap whenever any of it changes, starts and
// stops the tap as the switch and the Accessibility permission allow, and
// publishes one localised problem notice.
//
//   auto keys = WindowsKeysController::create({.tap = tap, .accessibilityGranted = ..., ...});
//   keys->start();                    // at launch: runs the tap when switched on
//   keys->rulesChanged(rules);        // reserves the keys of Control-only rule shortcuts
//   keys->setEnabled(true);           // from the menu or the settings
//
// Starting. A tap that cannot start (Accessibility missing) is met in two
// ways: at launch, with the feature stored as on, `isEnabled` stays true
// and only the notice shows, so that the permission retry (retryIfNeeded,
// every 2 s) starts the tap once the permission comes; when the user
// switches the feature on, `isEnabled` goes back to false without being
// written and Accessibility is asked for when it is missing.
//
// Pushing. Every change of what the tap sees (the rules, the front app, the
// Hanja key, a shortcut switched off, Finder cut, quitting on the last
// window, the custom outputs, the excluded apps) builds a fresh context and
// hands it to the tap; switching on starts the tap with a fresh one, and
// presets push nothing.
//
// Defaults ("windowsKeys…" keys) are read once, when the controller is
// made. A value of another kind reads as the default; a list with an
// element that is no text counts as absent; unknown shortcut and modifier
// names are dropped one by one; a damaged custom output or preset is
// skipped on its own.
//
// Main thread only; every callback it gives out holds it weakly.

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/Passkey.h"
#include "Platform/Foundation/Published.h"
#include "Platform/Foundation/Setting.h"
#include "Platform/Foundation/Uuid.h"
#include "PommelboxCore/Focus/RemoteApps.h"
#include "PommelboxCore/Keys/ModifierKey.h"
#include "PommelboxCore/WindowsKeys/ShortcutRemapStore.h"
#include "PommelboxCore/WindowsKeys/WindowsKeysContext.h"
#include "PommelboxCore/WindowsKeys/WindowsShortcut.h"
#include "PommelboxUI/WindowsKeys/WindowsKeysControlling.h"
#include "PommelboxUI/WindowsKeys/WindowsKeysSettings.h"

namespace platform {
class DefaultsDomain;
}

namespace pommelbox {

class CutNoticePresenting;
class FileViewFocusProbing;
class FinderCutCoordinator;
class ForceQuitFailureReporting;
class ForceQuitOpening;
class GuestKeySending;
class TextEditingProbing;
class WindowClosing;
class WindowsKeysTapControlling;

class WindowsKeysController final : public WindowsKeysControlling,
                                    public std::enable_shared_from_this<WindowsKeysController> {
 public:
  static constexpr const char* enabledKey = WindowsKeysSettings::enabledKey;
  static constexpr const char* excludedKey = WindowsKeysSettings::excludedKey;
  static constexpr const char* finderCutKey = WindowsKeysSettings::finderCutKey;
  static constexpr const char* hanjaKeyKey = WindowsKeysSettings::hanjaKeyKey;
  static constexpr const char* quitOnLastWindowKey = WindowsKeysSettings::quitOnLastWindowKey;
  static constexpr const char* disabledKey = WindowsKeysSettings::disabledKey;

  struct Dependencies {
    std::shared_ptr<WindowsKeysTapControlling> tap;
    std::function<bool()> accessibilityGranted;
    // Shows the system's Accessibility prompt.
    std::function<void()> requestAccessibility;
    // The collaborators the tap is given; none switches their feature off.
    std::shared_ptr<FinderCutCoordinator> finderCut;
    std::shared_ptr<TextEditingProbing> textProbe;
    std::shared_ptr<FileViewFocusProbing> fileViewProbe;
    std::shared_ptr<WindowClosing> windowCloser;
    std::shared_ptr<GuestKeySending> keySender;
    std::shared_ptr<ForceQuitOpening> forceQuitOpener;
    // Tells when opening Force Quit failed (usually the opener itself);
    // none: a failure shows no notice.
    std::shared_ptr<ForceQuitFailureReporting> forceQuitFailures;
    // Shows the Finder-cut toast.
    std::shared_ptr<CutNoticePresenting> cutNotice;
    std::shared_ptr<platform::DefaultsDomain> settings;
  };

  // Reads the settings and wires the tap's collaborators and callbacks;
  // neither starts nor updates the tap.
  static std::shared_ptr<WindowsKeysController> create(Dependencies dependencies);
  // Keeps nothing: an in-memory domain of its own, a tap that never runs,
  // Accessibility counted as granted, no notice and nothing else.
  // For code that must touch nothing of the user's, such as a test.
  static std::shared_ptr<WindowsKeysController> ephemeral();

  ~WindowsKeysController() override;

  // Published state; views read it afresh at each rebuild.
  bool isEnabled() const override { return isEnabled_.get(); }
  bool isActive() const { return isEnabled(); }
  // In insertion order.
  const std::vector<std::string>& excludedBundleIDs() const { return settings_.excluded.get(); }
  const std::optional<std::string>& notice() const { return notice_.get(); }
  bool finderCutEnabled() const { return settings_.finderCut.get(); }
  const std::set<WindowsShortcut>& disabledShortcuts() const { return settings_.disabled.get(); }
  bool quitOnLastWindow() const { return settings_.quitOnLastWindow.get(); }
  const std::optional<ModifierKey>& hanjaKey() const { return settings_.hanjaKey.get(); }
  // The Hanja key is also the trigger of an enabled modifier-tap rule: the
  // tap then gets no Hanja key, until the conflict ends.
  bool hanjaConflict() const { return hanjaConflict_.get(); }
  const WindowsShortcutOutputs& customOutputs() const { return remaps_.customOutputs(); }
  const std::vector<ShortcutRemapPreset>& remapPresets() const { return remaps_.presets(); }

  // The context the tap is given, built afresh.
  WindowsKeysContext context() const;
  // The key codes the tap leaves alone, from the last rulesChanged.
  const std::set<std::uint16_t>& reservedKeyCodes() const { return reservedKeyCodes_; }

  // Lifecycle, from the app: launch, the 2-second permission retry,
  // termination.
  void start();
  void retryIfNeeded();
  void shutdown();

  // From the switching model and the application in front.
  void rulesChanged(const std::vector<Rule>& rules) override;
  void frontmostAppChanged(const std::optional<std::string>& bundleID) override;

  void setEnabled(bool enabled) override;
  void setFinderCutEnabled(bool enabled);
  void setQuitOnLastWindow(bool quits);
  bool isShortcutEnabled(WindowsShortcut shortcut) const { return !disabledShortcuts().contains(shortcut); }
  void setShortcut(WindowsShortcut shortcut, bool enabled);
  void setHanjaKey(std::optional<ModifierKey> key);

  // Trimmed of white space and newlines; a blank one, or one already listed
  // (ignoring case), changes nothing.
  void addExcluded(std::string_view bundleID);
  // Every entry equal to it ignoring case; writes and pushes in any case.
  void removeExcluded(std::string_view bundleID);
  void resetExcluded();

  // False, changing nothing, for a shortcut that takes no output and for a
  // key without modifiers or one the shortcut policy refuses. A key equal
  // to the shortcut's default output, or none, removes the custom output.
  bool setCustomOutput(std::optional<ShortcutKey> key, WindowsShortcut shortcut);
  void resetCustomOutputs();

  // Trimmed of white space and newlines; a blank name saves nothing. A
  // preset of exactly that name takes the current outputs in place.
  void savePreset(std::string_view name);
  // The preset's outputs replace all custom outputs; an unknown id does
  // nothing.
  void loadPreset(const platform::Uuid& id);
  // Writes the list also when nothing was removed.
  void deletePreset(const platform::Uuid& id);

 public:
  WindowsKeysController(platform::Passkey<WindowsKeysController>, Dependencies dependencies);

 private:
  void wire();
  void push();
  void setNotice(std::optional<std::string> notice);
  void tapStopped();
  void forceQuitFailed();
  void updateHanjaConflict();
  void persistExcluded(std::vector<std::string> list);
  void storeCustomOutputs(WindowsShortcutOutputs outputs);

  Dependencies deps_;
  platform::Published<bool> isEnabled_;
  platform::Published<std::optional<std::string>> notice_{this, std::nullopt};
  platform::Published<bool> hanjaConflict_{this, false};
  // The stored switch is written only by setEnabled; isEnabled may differ from it.
  WindowsKeysSettings settings_;
  ShortcutRemapStore remaps_;
  platform::Subscription remapsChanged_;

  std::optional<std::string> frontmostBundleID_;
  std::optional<RemoteApps::Kind> remoteKind_;
  std::set<std::uint16_t> reservedKeyCodes_;
  std::set<ModifierKey> switchTriggerKeys_;
};

}  // namespace pommelbox
