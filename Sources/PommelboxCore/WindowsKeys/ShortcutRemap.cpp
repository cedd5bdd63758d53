/*
 * Converts custom Control-shortcut outputs between WindowsShortcutOutputs, a stored form keyed by
 * raw names, and compact JSON. Writing runs encode, then storedOutputsValue, then
 * platform::json::encode. Reading parses the text, decodes each entry through storedKey or preset
 * inside entry, then lets decode turn the raw names back into shortcuts and keys. Because entry
 * catches the DecodeError, a malformed entry drops only itself. decoded reports a failure of the
 * whole text, such as no JSON or the wrong top-level kind, as none.
 */
#include "PommelboxCore/WindowsKeys/ShortcutRemap.h"

#include <algorithm>

#include "Platform/Foundation/JsonValue.h"

namespace pommelbox {

namespace {

using platform::json::ObjectReader;
using platform::json::Value;

Value storedKeyValue(const StoredShortcutKey& key) {
  return Value{{"keyCode", key.keyCode}, {"modifiers", key.modifiers}};
}

StoredShortcutKey storedKey(const ObjectReader& reader) {
  // The bounds keep the cast to uint16_t lossless; a key code outside them is rejected by the
  // reader, and entry then skips the output.
  return StoredShortcutKey(static_cast<std::uint16_t>(reader.integer("keyCode", 0, 65535)), reader.texts("modifiers"));
}

Value storedOutputsValue(const std::map<std::string, StoredShortcutKey>& outputs) {
  Value object = Value::object();
  for (const auto& [name, key] : outputs) object[name] = storedKeyValue(key);
  return object;
}

// Runs `decode` on one entry of a stored list; none when the entry is
// malformed, so that one bad entry costs only itself.
template <class Decode>
auto entry(Decode decode) -> std::optional<decltype(decode())> {
  try {
    return decode();
  } catch (const platform::json::DecodeError&) {
    return std::nullopt;
  }
}

std::map<std::string, StoredShortcutKey> storedOutputs(const Value& value, const std::string& path) {
  if (!platform::json::isObject(value)) {
    throw platform::json::DecodeError(path, "not an object");
  }
  std::map<std::string, StoredShortcutKey> outputs;
  for (const auto& item : value.items()) {
    // Named locals, not structured bindings: clang before 16 lets no lambda capture a binding.
    const std::string& name = item.key();
    const Value& member = item.value();
    // memberPath gives each output its own error path; a throw from this member is caught by entry
    // and leaves its siblings decoding.
    const auto key = entry([&] { return storedKey(ObjectReader(member, platform::json::memberPath(path, name))); });
    if (key) outputs[name] = *key;
  }
  return outputs;
}

ShortcutRemapPreset preset(const ObjectReader& reader) {
  const std::string idText = reader.text("id");
  const std::optional<platform::Uuid> id = platform::Uuid::parse(idText);
  // An unparseable id throws like any other malformed member, so presetsFromJSON skips only this
  // preset.
  if (!id) throw platform::json::DecodeError(platform::json::memberPath(reader.path(), "id"), "not a UUID");
  return ShortcutRemapPreset{
      *id, reader.text("name"),
      storedOutputs(reader.member("outputs"), platform::json::memberPath(reader.path(), "outputs"))};
}

// Runs a decoder over a JSON text; none when the text is no JSON or the
// decoder finds a member missing or of the wrong kind.
template <class T, class Decode>
std::optional<T> decoded(std::string_view text, Decode decode) {
  // A parse failure returns none before decode runs; only DecodeError is caught, so any other
  // exception propagates.
  const platform::Result<Value> value = platform::json::parse(text);
  if (!value) return std::nullopt;
  try {
    return decode(*value);
  } catch (const platform::json::DecodeError&) {
    return std::nullopt;
  }
}

}  // namespace

StoredShortcutKey::StoredShortcutKey(const ShortcutKey& key)
    : keyCode(key.keyCode), modifiers(rawNames(key.modifiers)) {
  // Sorting makes the stored names independent of the order rawNames yields, so equal keys compare
  // equal and serialize identically.
  std::sort(modifiers.begin(), modifiers.end());
}

ShortcutKey StoredShortcutKey::key() const {
  ShortcutKey key{keyCode, {}};
  for (const std::string& name : modifiers) {
    // Unknown names drop silently: stored modifiers ["leftCommand","bogus"] give a key holding
    // only leftCommand.
    if (const std::optional<ModifierKey> modifier = fromRaw<ModifierKey>(name)) key.modifiers.insert(*modifier);
  }
  return key;
}

ShortcutRemapPreset ShortcutRemapPreset::make(platform::Uuid id, std::string name,
                                              const WindowsShortcutOutputs& outputs) {
  return ShortcutRemapPreset{id, std::move(name), ShortcutRemap::encode(outputs)};
}

WindowsShortcutOutputs ShortcutRemapPreset::shortcuts() const { return ShortcutRemap::decode(outputs); }

namespace ShortcutRemap {

std::map<std::string, StoredShortcutKey> encode(const WindowsShortcutOutputs& outputs) {
  std::map<std::string, StoredShortcutKey> stored;
  for (const auto& [shortcut, key] : outputs) {
    // Non-remappable shortcuts never reach storage; decode still checks, because stored data need
    // not come from here.
    if (isRemappable(shortcut)) stored[std::string(toRaw(shortcut))] = StoredShortcutKey(key);
  }
  return stored;
}

WindowsShortcutOutputs decode(const std::map<std::string, StoredShortcutKey>& stored) {
  WindowsShortcutOutputs outputs;
  for (const auto& [name, storedKey] : stored) {
    const std::optional<WindowsShortcut> shortcut = fromRaw<WindowsShortcut>(name);
    // Skips a name that is no WindowsShortcut, or one that names a shortcut that is not
    // remappable.
    if (!shortcut || !isRemappable(*shortcut)) continue;
    const ShortcutKey key = storedKey.key();
    // A key whose modifier names all failed fromRaw has an empty set and fails isAllowedOutput, so
    // it is dropped instead of sending a bare key.
    if (isAllowedOutput(key)) outputs[*shortcut] = key;
  }
  return outputs;
}

bool isAllowedOutput(const ShortcutKey& key) { return !key.modifiers.empty() && ShortcutPolicy::isAllowed(key); }

std::string outputsJSON(const WindowsShortcutOutputs& outputs) {
  return platform::json::encode(storedOutputsValue(encode(outputs)));
}

std::optional<WindowsShortcutOutputs> outputsFromJSON(std::string_view json) {
  // The top-level path is empty; storedOutputs throws on a non-object, and decoded turns that into
  // none.
  return decoded<WindowsShortcutOutputs>(json, [](const Value& value) { return decode(storedOutputs(value, "")); });
}

std::string presetsJSON(const std::vector<ShortcutRemapPreset>& presets) {
  Value list = Value::array();
  for (const ShortcutRemapPreset& p : presets) {
    list.push_back(Value{{"id", p.id.string()}, {"name", p.name}, {"outputs", storedOutputsValue(p.outputs)}});
  }
  return platform::json::encode(list);
}

std::optional<std::vector<ShortcutRemapPreset>> presetsFromJSON(std::string_view json) {
  return decoded<std::vector<ShortcutRemapPreset>>(json, [](const Value& value) {
    // A non-array fails the whole text, while a bad element costs only itself through entry below.
    if (!platform::json::isArray(value)) throw platform::json::DecodeError("", "not an array");
    std::vector<ShortcutRemapPreset> presets;
    for (std::size_t i = 0; i < value.size(); ++i) {
      // Element paths are built per index so a DecodeError points at the failing preset.
      const auto one = entry([&] { return preset(ObjectReader(value[i], platform::json::elementPath("", i))); });
      if (one) presets.push_back(*one);
    }
    return presets;
  });
}

}  // namespace ShortcutRemap

}  // namespace pommelbox
