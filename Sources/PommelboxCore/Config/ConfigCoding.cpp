#include "PommelboxCore/Config/ConfigCoding.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

namespace pommelbox::ConfigCoding {

using nlohmann::json;

namespace {

[[noreturn]] void fail(const std::string& what) { throw DecodingError(what); }

const json& require(const json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end()) fail(std::string("missing key \"") + key + "\"");
  return *it;
}

const json& requireObject(const json& object, const char* key) {
  const json& v = require(object, key);
  if (!v.is_object()) fail(std::string("\"") + key + "\" is not an object");
  return v;
}

std::string requireString(const json& object, const char* key) {
  const json& v = require(object, key);
  if (!v.is_string()) fail(std::string("\"") + key + "\" is not a string");
  return v.get<std::string>();
}

bool requireBool(const json& object, const char* key) {
  const json& v = require(object, key);
  if (!v.is_boolean()) fail(std::string("\"") + key + "\" is not a boolean");
  return v.get<bool>();
}

// Plain integers only: a fraction or exponent (49.0) is not a key code.
std::optional<std::int64_t> asInt64(const json& v) {
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (v.is_number_integer()) return v.get<std::int64_t>();
  return std::nullopt;
}

ModifierKey modifier(const json& name) {
  if (!name.is_string()) fail("modifier key is not a string");
  const auto& text = name.get_ref<const std::string&>();
  const std::optional<ModifierKey> key = fromRaw<ModifierKey>(text);
  if (!key) fail("unknown modifier key: " + text);
  return *key;
}

Trigger decodeTrigger(const json& o) {
  const std::string type = requireString(o, "type");
  if (type == "modifier_tap") return Trigger::modifierTap(modifier(require(o, "key")));
  if (type != "shortcut") fail("unknown trigger type: " + type);
  const std::optional<std::int64_t> code = asInt64(require(o, "keyCode"));
  if (!code || *code < 0 || *code > 65535) fail("\"keyCode\" is not a key code");
  const json& names = require(o, "modifiers");
  if (!names.is_array()) fail("\"modifiers\" is not an array");
  ShortcutKey key{static_cast<std::uint16_t>(*code), {}};
  for (const json& name : names) key.modifiers.insert(modifier(name));
  return Trigger::shortcut(key);
}

InputSourceRef decodeSource(const json& o) {
  return InputSourceRef{requireString(o, "sourceId"), requireString(o, "displayName")};
}

Action decodeAction(const json& o) {
  if (requireString(o, "type") != "toggle_input_source") fail("unknown action type");
  return Action::toggle(decodeSource(requireObject(o, "sourceA")), decodeSource(requireObject(o, "sourceB")));
}

Rule decodeRule(const json& o) {
  if (!o.is_object()) fail("rule is not an object");
  Rule rule;
  rule.id = requireString(o, "id");
  rule.enabled = requireBool(o, "enabled");
  rule.trigger = decodeTrigger(requireObject(o, "trigger"));
  rule.action = decodeAction(requireObject(o, "action"));
  // An explicit null reads like an absent key, as optional values do.
  const auto it = o.find("switchOnPress");
  if (it == o.end() || it->is_null()) {
    rule.switchOnPress = true;
  } else {
    if (!it->is_boolean()) fail("\"switchOnPress\" is not a boolean");
    rule.switchOnPress = it->get<bool>();
  }
  return rule;
}

json encodeSource(const InputSourceRef& s) { return {{"sourceId", s.sourceId}, {"displayName", s.displayName}}; }

json encodeTrigger(const Trigger& t) {
  if (const ModifierKey* key = t.tapKey()) {
    return {{"type", "modifier_tap"}, {"key", std::string(toRaw(*key))}};
  }
  const ShortcutKey& key = *t.shortcutKey();
  std::vector<std::string> names = rawNames(key.modifiers);
  std::sort(names.begin(), names.end());
  return {{"type", "shortcut"}, {"keyCode", key.keyCode}, {"modifiers", names}};
}

json encodeRule(const Rule& r) {
  json o = {
      {"id", r.id},
      {"enabled", r.enabled},
      {"trigger", encodeTrigger(r.trigger)},
      {"action",
       {{"type", "toggle_input_source"},
        {"sourceA", encodeSource(r.action.sourceA)},
        {"sourceB", encodeSource(r.action.sourceB)}}},
  };
  if (!r.switchOnPress) o["switchOnPress"] = false;
  return o;
}

}  // namespace

std::string encode(const Config& config) {
  json rules = json::array();
  for (const Rule& r : config.rules) rules.push_back(encodeRule(r));
  // nlohmann's object is an ordered std::map, so every object is written
  // with its keys sorted.
  const json root = {{"schemaVersion", config.schemaVersion}, {"rules", std::move(rules)}};
  return root.dump(2) + "\n";
}

Config decode(std::string_view text) {
  const json root = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded()) fail("not JSON");
  if (!root.is_object()) fail("root is not an object");
  Config config;
  const std::optional<std::int64_t> version = asInt64(require(root, "schemaVersion"));
  if (!version) fail("\"schemaVersion\" is not an integer");
  config.schemaVersion = *version;
  const json& rules = require(root, "rules");
  if (!rules.is_array()) fail("\"rules\" is not an array");
  config.rules.reserve(rules.size());
  for (const json& r : rules) config.rules.push_back(decodeRule(r));
  return config;
}

std::optional<std::int64_t> probeSchemaVersion(std::string_view text) {
  const json root = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded() || !root.is_object()) return std::nullopt;
  const auto it = root.find("schemaVersion");
  if (it == root.end()) return std::nullopt;
  return asInt64(*it);
}

}  // namespace pommelbox::ConfigCoding
