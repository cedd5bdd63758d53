/*
 * Reads and writes each feature's shortcut in a defaults domain, using the text form that encode
 * writes and decode reads back. shortcut decodes whatever is stored under the feature's key, and
 * set either encodes a key or removes the entry.
 */
#include "PommelboxCore/Pro/ProShortcutStore.h"

#include "Platform/Foundation/Defaults.h"

namespace pommelbox {

ProShortcutStore::ProShortcutStore(std::shared_ptr<platform::DefaultsDomain> defaults)
    : defaults_(std::move(defaults)) {}

std::optional<ShortcutKey> ProShortcutStore::shortcut(const std::string& featureId) const {
  // The defaults' text reading: a number reads as its decimal text, which
  // has no ":" and so decodes as none.
  const std::optional<std::string> text = defaults_->stringOrNumberAsText(defaultsKey(featureId));
  if (!text) return std::nullopt;
  return decode(*text);
}

bool ProShortcutStore::set(const std::optional<ShortcutKey>& key, const std::string& featureId) {
  // Key code 49 with no modifiers is stored as "49:".
  if (key) return defaults_->set(defaultsKey(featureId), encode(*key));
  return defaults_->remove(defaultsKey(featureId));
}

std::string ProShortcutStore::encode(const ShortcutKey& key) {
  return std::to_string(key.keyCode) + ":" + sortedRawNames(key.modifiers);
}

std::optional<ShortcutKey> ProShortcutStore::decode(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  // The text before the first colon must parse as a key code, or nothing is decoded.
  const std::optional<std::uint16_t> code = parseKeyCode(text.substr(0, colon));
  if (!code) return std::nullopt;
  ShortcutKey key{*code, {}};
  // Unlike the "|" form, empty pieces are skipped: "49:" and "49:," both
  // mean no modifiers.
  std::string_view rest = text.substr(colon + 1);
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    const std::string_view piece = rest.substr(0, comma);
    if (!piece.empty()) {
      const std::optional<ModifierKey> name = fromRaw<ModifierKey>(piece);
      // One unknown modifier name rejects the whole shortcut rather than dropping just that
      // modifier.
      if (!name) return std::nullopt;
      key.modifiers.insert(*name);
    }
    // With no comma this was the last piece; a trailing comma leaves rest empty and ends the loop.
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return key;
}

}  // namespace pommelbox
