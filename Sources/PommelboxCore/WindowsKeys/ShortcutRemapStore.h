#pragma once
// The user's own outputs for the Control shortcuts and their presets, kept
// in the app's defaults as data holding the JSON of ShortcutRemap. Read once
// when the store is made; a stored value that does not decode (another
// kind, no JSON) reads as empty, a damaged entry inside one is skipped, and
// what is stored is left in place until the next set replaces it.
//
//   auto remaps = std::make_shared<ShortcutRemapStore>(defaults);
//   remaps->customOutputs.set({{WindowsShortcut::copy, {8, {ModifierKey::leftCommand, ModifierKey::leftOption}}}});
//   remaps->presets()                       // in the order of the user's list

#include <memory>
#include <vector>

#include "Platform/Foundation/Setting.h"
#include "PommelboxCore/WindowsKeys/ShortcutRemap.h"

namespace platform {
class DefaultsDomain;
}

namespace pommelbox {

class ShortcutRemapStore : public platform::ObservableObject {
 public:
  static constexpr const char* customOutputsKey = "windowsKeysCustomOutputs";
  static constexpr const char* presetsKey = "windowsKeysRemapPresets";

  // Reads; writes nothing.
  explicit ShortcutRemapStore(std::shared_ptr<platform::DefaultsDomain> defaults);

  // Keeps nothing: over a throw-away in-memory domain of its own.
  // For code that must touch nothing of the user's, such as a test.
  static std::shared_ptr<ShortcutRemapStore> ephemeral();

  // Holds only remappable shortcuts with outputs that
  // ShortcutRemap::isAllowedOutput accepts; others are dropped when read and
  // when set.
  platform::Setting<WindowsShortcutOutputs> customOutputs;
  platform::Setting<std::vector<ShortcutRemapPreset>> presets;
};

}  // namespace pommelbox
