/*
 * Binds the remap settings to their defaults keys. Each SettingDefinition stores the JSON of
 * ShortcutRemap as plist data. Decoding yields none for a value that is not data or whose JSON
 * does not decode. Custom outputs also pass through usableOutputs as their clamp.
 */
#include "PommelboxCore/WindowsKeys/ShortcutRemapStore.h"

#include <string_view>

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Uuid.h"

namespace pommelbox {

namespace {

// The stored JSON is data, not text: another kind is not ours to read.
std::optional<std::string_view> jsonBytes(const platform::PlistValue& value) {
  const platform::PlistValue::Data* data = value.data();
  if (data == nullptr) return std::nullopt;
  // Views the bytes without copying; the view must not outlive `value`, and both decode lambdas
  // finish with it before returning.
  return std::string_view(reinterpret_cast<const char*>(data->data()), data->size());
}

platform::PlistValue jsonData(const std::string& text) { return platform::PlistValue::Data(text.begin(), text.end()); }

WindowsShortcutOutputs usableOutputs(WindowsShortcutOutputs outputs) {
  // Repeats the remappable and isAllowedOutput checks of ShortcutRemap::decode for outputs that
  // did not come through it.
  std::erase_if(outputs, [](const auto& entry) {
    return !isRemappable(entry.first) || !ShortcutRemap::isAllowedOutput(entry.second);
  });
  return outputs;
}

platform::SettingDefinition<WindowsShortcutOutputs> customOutputsDefinition() {
  return {
      .key = ShortcutRemapStore::customOutputsKey,
      .decode = [](const platform::PlistValue& value) -> std::optional<WindowsShortcutOutputs> {
        const std::optional<std::string_view> text = jsonBytes(value);
        if (!text) return std::nullopt;
        return ShortcutRemap::outputsFromJSON(*text);
      },
      .encode = [](const WindowsShortcutOutputs& outputs) { return jsonData(ShortcutRemap::outputsJSON(outputs)); },
      .clamp = usableOutputs,
  };
}

// Presets take no clamp; their outputs are filtered only when shortcuts() decodes them.
platform::SettingDefinition<std::vector<ShortcutRemapPreset>> presetsDefinition() {
  return {
      .key = ShortcutRemapStore::presetsKey,
      .decode = [](const platform::PlistValue& value) -> std::optional<std::vector<ShortcutRemapPreset>> {
        const std::optional<std::string_view> text = jsonBytes(value);
        if (!text) return std::nullopt;
        return ShortcutRemap::presetsFromJSON(*text);
      },
      .encode = [](const std::vector<ShortcutRemapPreset>& list) { return jsonData(ShortcutRemap::presetsJSON(list)); },
  };
}

}  // namespace

ShortcutRemapStore::ShortcutRemapStore(std::shared_ptr<platform::DefaultsDomain> defaults)
    : customOutputs(this, defaults, customOutputsDefinition()), presets(this, defaults, presetsDefinition()) {}

std::shared_ptr<ShortcutRemapStore> ShortcutRemapStore::ephemeral() {
  // In memory, so it can never write into the user's real outputs.
  return std::make_shared<ShortcutRemapStore>(
      platform::DefaultsDomain::ephemeral("pommelbox.remaps.ephemeral." + platform::newUuidString()));
}

}  // namespace pommelbox
