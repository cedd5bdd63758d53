#pragma once
// What the Windows keys tap needs to know of the frontmost app and of the
// user's settings, as one value. The Windows-keys settings controller builds
// it from its settings and the frontmost app and replaces the tap's copy
// whenever either changes:
//
//   tap->update({.frontmostBundleID = "com.apple.finder",
//                .excludedBundleIDs = {"com.apple.Terminal"},
//                .finderCutEnabled = true});

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "PommelboxCore/Focus/RemoteApps.h"
#include "PommelboxCore/Keys/ModifierKey.h"
#include "PommelboxCore/WindowsKeys/WindowsShortcut.h"

namespace pommelbox {

struct WindowsKeysContext {
  // None when the frontmost app is unknown.
  std::optional<std::string> frontmostBundleID;
  // Set when the frontmost app shows another computer; then nothing is
  // translated and Option+F4, Control+Shift+Escape and the Hanja key go to
  // the other computer.
  std::optional<RemoteApps::Kind> remoteKind;
  // Apps in which nothing is translated, compared without regard to case.
  std::set<std::string> excludedBundleIDs;
  // Keys never translated: those the user's switching rules use.
  std::set<std::uint16_t> reservedKeyCodes;
  // Cut and paste of files in Finder with Control+X and Control+V.
  bool finderCutEnabled = false;
  // Shortcuts the user switched off.
  std::set<WindowsShortcut> disabledShortcuts;
  // Closing the last window with Option+F4 quits the app.
  bool quitOnLastWindow = true;
  // The modifier key whose lone tap acts as the Hanja key.
  std::optional<ModifierKey> hanjaKey;
  // The user's outputs; only the remappable shortcuts take one, and the tap
  // keeps only their entries.
  WindowsShortcutOutputs customOutputs;

  bool isExcluded(std::string_view bundleID) const;
  bool isFinderFrontmost() const;
  bool isDisabled(WindowsShortcut shortcut) const { return disabledShortcuts.contains(shortcut); }

  // The terminal apps in which Windows keys are off until the user changes
  // the list: Terminal, iTerm2, Ghostty, Warp, kitty, Alacritty, WezTerm.
  static constexpr std::array<std::string_view, 7> defaultExcludedBundleIDs{
      "com.apple.Terminal",   "com.googlecode.iterm2", "com.mitchellh.ghostty",  "dev.warp.Warp-Stable",
      "net.kovidgoyal.kitty", "org.alacritty",         "com.github.wez.wezterm",
  };

  bool operator==(const WindowsKeysContext&) const = default;
};

}  // namespace pommelbox
