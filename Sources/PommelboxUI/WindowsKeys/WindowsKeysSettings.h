#pragma once
// The Windows keys' settings in the standard domain, read once when made:
//
//   "windowsKeysEnabled"           Boolean, default off: the stored switch
//   "windowsKeysExcluded"          texts, default the terminals: apps left alone
//   "windowsKeysFinderCut"         Boolean, default off
//   "windowsKeysHanjaKey"          raw modifier name, absent by default
//   "windowsKeysQuitOnLastWindow"  Boolean, default on
//   "windowsKeysDisabled"          raw shortcut names, sorted; none by default
//
// Only a stored Boolean sets a switch; a list with an element that is no
// text counts as absent; unknown shortcut and modifier names are dropped one
// by one. The custom outputs and presets are kept by ShortcutRemapStore.
// Every change but the stored switch's is announced to `owner`.

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Platform/Foundation/Setting.h"
#include "PommelboxCore/Keys/ModifierKey.h"
#include "PommelboxCore/WindowsKeys/WindowsShortcut.h"

namespace platform {
class DefaultsDomain;
}

namespace pommelbox {

struct WindowsKeysSettings {
  static constexpr const char* enabledKey = "windowsKeysEnabled";
  static constexpr const char* excludedKey = "windowsKeysExcluded";
  static constexpr const char* finderCutKey = "windowsKeysFinderCut";
  static constexpr const char* hanjaKeyKey = "windowsKeysHanjaKey";
  static constexpr const char* quitOnLastWindowKey = "windowsKeysQuitOnLastWindow";
  static constexpr const char* disabledKey = "windowsKeysDisabled";

  // Reads; writes nothing.
  WindowsKeysSettings(platform::ObservableObject* owner, const std::shared_ptr<platform::DefaultsDomain>& defaults);

  // The user's choice, which whether the keys run may differ from.
  platform::Setting<bool> storedEnabled;
  platform::Setting<std::vector<std::string>> excluded;  // insertion order
  platform::Setting<bool> finderCut;
  platform::Setting<std::optional<ModifierKey>> hanjaKey;
  platform::Setting<bool> quitOnLastWindow;
  platform::Setting<std::set<WindowsShortcut>> disabled;
};

}  // namespace pommelbox
