/*
 * Converts a Config to and from the rule file's JSON text. decode parses the text, then walks it
 * with an ObjectReader through decodeRule, decodeTrigger, decodeAction and decodeSource, each
 * reading one nested object and reporting a bad field through the reader's fail. encode builds the
 * mirror Value tree with the encode helpers. probeSchemaVersion parses on its own and reads one
 * member only, so a caller can check the version before a full decode.
 */
#include "PommelboxCore/Config/ConfigCoding.h"

#include <algorithm>
#include <vector>

#include "Platform/Foundation/JsonValue.h"

namespace pommelbox::ConfigCoding {

namespace {

using platform::json::ObjectReader;
using platform::json::Value;

// Maps a raw name to a ModifierKey; an unknown name is reported against `key`, the field that held
// it.
ModifierKey modifier(const ObjectReader& reader, std::string_view key, const std::string& name) {
  const std::optional<ModifierKey> modifier = fromRaw<ModifierKey>(name);
  if (!modifier) reader.fail(key, "unknown modifier key: " + name);
  return *modifier;
}

Trigger decodeTrigger(const ObjectReader& o) {
  const std::string type = o.text("type");
  if (type == "modifier_tap") return Trigger::modifierTap(modifier(o, "key", o.text("key")));
  // Any type other than these two is reported; only "shortcut" goes on to read a key code.
  if (type != "shortcut") o.fail("type", "unknown trigger type: " + type);
  // The range 0 to 65535 keeps the key code within std::uint16_t before the cast.
  ShortcutKey key{static_cast<std::uint16_t>(o.integer("keyCode", 0, 65535)), {}};
  for (const std::string& name : o.texts("modifiers")) key.modifiers.insert(modifier(o, "modifiers", name));
  return Trigger::shortcut(key);
}

InputSourceRef decodeSource(const ObjectReader& o) { return InputSourceRef{o.text("sourceId"), o.text("displayName")}; }

Action decodeAction(const ObjectReader& o) {
  if (o.text("type") != "toggle_input_source") o.fail("type", "unknown action type");
  return Action::toggle(decodeSource(o.object("sourceA")), decodeSource(o.object("sourceB")));
}

Rule decodeRule(const ObjectReader& o) {
  Rule rule;
  rule.id = o.text("id");
  rule.enabled = o.boolean("enabled");
  rule.trigger = decodeTrigger(o.object("trigger"));
  rule.action = decodeAction(o.object("action"));
  // An explicit null reads like an absent key, as optional values do.
  rule.switchOnPress = o.optionalBoolean("switchOnPress").value_or(true);
  return rule;
}

Value encodeSource(const InputSourceRef& s) { return {{"sourceId", s.sourceId}, {"displayName", s.displayName}}; }

Value encodeTrigger(const Trigger& t) {
  if (const ModifierKey* key = t.tapKey()) {
    return {{"type", "modifier_tap"}, {"key", std::string(toRaw(*key))}};
  }
  const ShortcutKey& key = *t.shortcutKey();
  std::vector<std::string> names = rawNames(key.modifiers);
  // Sorting the modifier names gives one fixed order in the file, whatever order the set yields.
  std::sort(names.begin(), names.end());
  return {{"type", "shortcut"}, {"keyCode", key.keyCode}, {"modifiers", names}};
}

Value encodeRule(const Rule& r) {
  Value o = {
      {"id", r.id},
      {"enabled", r.enabled},
      {"trigger", encodeTrigger(r.trigger)},
      {"action",
       {{"type", "toggle_input_source"},
        {"sourceA", encodeSource(r.action.sourceA)},
        {"sourceB", encodeSource(r.action.sourceB)}}},
  };
  // Only false is written; a missing key decodes as true, so a rule with switchOnPress true
  // round-trips with no such key.
  if (!r.switchOnPress) o["switchOnPress"] = false;
  return o;
}

}  // namespace

std::string encode(const Config& config) {
  Value rules = Value::array();
  for (const Rule& r : config.rules) rules.push_back(encodeRule(r));
  // The schema version is written as the Config holds it; encode does not set it.
  const Value root = {{"schemaVersion", config.schemaVersion}, {"rules", std::move(rules)}};
  // A rule's identifiers must read back byte for byte, so a text that is no
  // UTF-8 fails the save rather than being written as U+FFFD.
  return platform::json::encode(root, platform::json::Style::pretty, platform::json::IllFormedText::refuse) + "\n";
}

Config decode(std::string_view text) {
  const platform::Result<Value> root = platform::json::parse(text);
  // Text that does not parse fails with an empty field name and the parser's message.
  if (!root) throw DecodingError("", "not JSON: " + root.error().message);
  const ObjectReader reader(*root);
  Config config;
  config.schemaVersion = reader.integer("schemaVersion");
  config.rules = reader.list("rules", decodeRule);
  return config;
}

std::optional<std::int64_t> probeSchemaVersion(std::string_view text) {
  const platform::Result<Value> root = platform::json::parse(text);
  if (!root) return std::nullopt;
  const Value* version = platform::json::findMember(*root, "schemaVersion");
  // A missing member and one that integerValue cannot read as an integer both give none.
  return version ? platform::json::integerValue(*version) : std::nullopt;
}

}  // namespace pommelbox::ConfigCoding
