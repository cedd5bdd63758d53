// Custom outputs and presets are JSON in the defaults, which another process
// or a hand edit can change: every text decodes or is refused, what decodes
// holds only remappable shortcuts with allowed outputs, and it writes back
// to a text that decodes the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "PommelboxCore/WindowsKeys/ShortcutRemap.h"

using namespace pommelbox;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto outputs = ShortcutRemap::outputsFromJSON(text)) {
    for (const auto& [shortcut, key] : *outputs) {
      if (!isRemappable(shortcut) || !ShortcutRemap::isAllowedOutput(key)) std::abort();
    }
    if (ShortcutRemap::outputsFromJSON(ShortcutRemap::outputsJSON(*outputs)) != outputs) std::abort();
  }
  if (const auto presets = ShortcutRemap::presetsFromJSON(text)) {
    if (ShortcutRemap::presetsFromJSON(ShortcutRemap::presetsJSON(*presets)) != presets) std::abort();
  }
  return 0;
}
