#pragma once
// Outputs of the user's own for the Control shortcuts, and named sets of
// them (presets), in the form the app keeps them in its defaults:
//
//   "windowsKeysCustomOutputs"  {"copy":{"keyCode":8,"modifiers":["leftCommand","leftOption"]}}
//   "windowsKeysRemapPresets"   [{"id":"…","name":"…","outputs":{…}}, …]
//
// both stored as data holding compact UTF-8 JSON. A stored value that is no
// JSON, or not an object (an array for the presets), does not decode. Inside
// it each entry decodes on its own: an output or a preset with a member
// missing or of the wrong kind (a key code that is no whole number in
// 0…65535, a modifier that is no text, an id that is no UUID) is skipped and
// the others are kept, so one damaged entry never hides the rest. Names that
// are no shortcut or no modifier key are skipped too when the stored form
// becomes shortcuts and keys.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/Uuid.h"
#include "PommelboxCore/Keys/ShortcutKey.h"
#include "PommelboxCore/WindowsKeys/WindowsShortcut.h"

namespace pommelbox {

// An output key as stored: its key code and the raw names of its modifiers.
struct StoredShortcutKey {
  std::uint16_t keyCode = 0;
  // Sorted by plain byte order when made from a key.
  std::vector<std::string> modifiers;

  StoredShortcutKey() = default;
  StoredShortcutKey(std::uint16_t code, std::vector<std::string> names) : keyCode(code), modifiers(std::move(names)) {}
  explicit StoredShortcutKey(const ShortcutKey& key);

  // The modifier names that are no ModifierKey are skipped.
  ShortcutKey key() const;

  bool operator==(const StoredShortcutKey&) const = default;
};

struct ShortcutRemapPreset {
  platform::Uuid id;
  std::string name;
  // Raw shortcut name to output, as stored.
  std::map<std::string, StoredShortcutKey> outputs;

  static ShortcutRemapPreset make(platform::Uuid id, std::string name, const WindowsShortcutOutputs& outputs);
  WindowsShortcutOutputs shortcuts() const;

  bool operator==(const ShortcutRemapPreset&) const = default;
};

namespace ShortcutRemap {

// The entries of remappable shortcuts, under their raw names.
std::map<std::string, StoredShortcutKey> encode(const WindowsShortcutOutputs& outputs);
// The entries under the exact raw name of a remappable shortcut whose key
// isAllowedOutput accepts; all others are skipped. An output whose modifier
// names are all unknown thus goes rather than becoming a bare key.
WindowsShortcutOutputs decode(const std::map<std::string, StoredShortcutKey>& stored);

// No output without a modifier; otherwise the engine's shortcut policy.
bool isAllowedOutput(const ShortcutKey& key);

// The stored JSON texts (compact, keys sorted), and their reading: none when
// the text does not decode.
std::string outputsJSON(const WindowsShortcutOutputs& outputs);
std::optional<WindowsShortcutOutputs> outputsFromJSON(std::string_view json);
std::string presetsJSON(const std::vector<ShortcutRemapPreset>& presets);
std::optional<std::vector<ShortcutRemapPreset>> presetsFromJSON(std::string_view json);

}  // namespace ShortcutRemap

}  // namespace pommelbox
