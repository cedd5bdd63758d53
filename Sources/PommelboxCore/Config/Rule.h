#pragma once
// The user's switching rules: a trigger (a tap of one modifier key or a
// shortcut) bound to a toggle between two input sources.

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "PommelboxCore/Keys/ModifierKey.h"
#include "PommelboxCore/Keys/ShortcutKey.h"

namespace pommelbox {

struct InputSourceRef {
  std::string sourceId;     // compared exactly; what the engine selects
  std::string displayName;  // as shown when the rule was made; display only

  bool operator==(const InputSourceRef&) const = default;
};

class Trigger {
 public:
  static Trigger modifierTap(ModifierKey key) { return Trigger(key); }
  static Trigger shortcut(ShortcutKey key) { return Trigger(key); }

  bool isModifierTap() const { return std::holds_alternative<ModifierKey>(value_); }
  bool isShortcut() const { return std::holds_alternative<ShortcutKey>(value_); }
  // The tapped key / the shortcut; null for the other case.
  const ModifierKey* tapKey() const { return std::get_if<ModifierKey>(&value_); }
  const ShortcutKey* shortcutKey() const { return std::get_if<ShortcutKey>(&value_); }

  bool operator==(const Trigger&) const = default;

 private:
  explicit Trigger(ModifierKey key) : value_(key) {}
  explicit Trigger(ShortcutKey key) : value_(key) {}
  std::variant<ModifierKey, ShortcutKey> value_;
};

// Toggle between two input sources: to B when A is current, else to A.
struct Action {
  InputSourceRef sourceA;
  InputSourceRef sourceB;

  static Action toggle(InputSourceRef a, InputSourceRef b) { return {std::move(a), std::move(b)}; }
  bool operator==(const Action&) const = default;
};

struct Rule {
  std::string id;
  bool enabled = true;
  Trigger trigger = Trigger::modifierTap(ModifierKey::rightCommand);
  Action action;
  bool switchOnPress = true;  // for modifier taps: switch on key-down

  // A new rule with a fresh random UUID as its id.
  static Rule make(Trigger trigger, Action action, bool enabled, bool switchOnPress);

  bool usesPressMode() const { return trigger.isModifierTap() && switchOnPress; }
  bool operator==(const Rule&) const = default;
};

struct Config {
  static constexpr std::int64_t baseSchemaVersion = 1;
  static constexpr std::int64_t currentSchemaVersion = 2;

  std::int64_t schemaVersion = baseSchemaVersion;
  std::vector<Rule> rules;

  static Config empty() { return Config{}; }
  bool operator==(const Config&) const = default;
};

}  // namespace pommelbox

template <>
struct std::hash<pommelbox::InputSourceRef> {
  std::size_t operator()(const pommelbox::InputSourceRef& r) const noexcept {
    const std::size_t h = std::hash<std::string>{}(r.sourceId);
    return h ^ (std::hash<std::string>{}(r.displayName) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
  }
};

template <>
struct std::hash<pommelbox::Trigger> {
  std::size_t operator()(const pommelbox::Trigger& t) const noexcept {
    if (const auto* k = t.tapKey()) return static_cast<std::size_t>(*k);
    return std::hash<pommelbox::ShortcutKey>{}(*t.shortcutKey()) * 31 + 17;
  }
};
