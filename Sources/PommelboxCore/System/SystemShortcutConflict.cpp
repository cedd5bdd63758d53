/*
 * Decides whether a shortcut clashes with the system's input-source switching shortcuts, ids "60"
 * and "61" in the symbolic hot-key dictionary. For each id the user's own entry is used when
 * present, and otherwise a stock entry built here. An entry clashes only when it is enabled and
 * its parameters hold the same key code and the same set of modifier families. The entry points
 * fetch the dictionary from a defaults domain and fall back to an empty one, which leaves only the
 * stock entries. Values are read leniently, and anything malformed means no clash.
 */
#include "PommelboxCore/System/SystemShortcutConflict.h"

#include <cmath>
#include <cstdint>
#include <optional>

#include "Platform/Events/KeyCodes.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Paths.h"

namespace pommelbox::SystemShortcutConflict {

using platform::PlistValue;

namespace {

// Same layout the check reads: enabled as an integer, and value.parameters as a first number the
// check ignores, then the key code, then the modifier flags.
PlistValue entry(bool enabled, std::uint16_t keyCode, std::uint64_t flags) {
  return PlistValue::Dictionary{
      {"enabled", PlistValue(static_cast<std::int64_t>(enabled ? 1 : 0))},
      {"value",
       PlistValue::Dictionary{
           {"parameters", PlistValue::Array{PlistValue(std::int64_t{32}), PlistValue(std::int64_t{keyCode}),
                                            PlistValue(static_cast<std::int64_t>(flags))}},
           {"type", PlistValue("standard")},
       }},
  };
}

// A number of any kind (booleans count, as they do for the platform's
// number objects), read as a double; none for other kinds.
std::optional<double> number(const PlistValue& v) {
  // Booleans are checked first, so a boolean enabled flag reads as 1 or 0.
  if (auto b = v.boolValue()) return *b ? 1.0 : 0.0;
  return v.numberValue();
}

std::optional<std::int64_t> signedInteger(const PlistValue& v) {
  if (auto i = v.integerValue()) return *i;
  if (auto b = v.boolValue()) return *b ? 1 : 0;
  if (auto d = v.realValue()) {
    // Out-of-range reals cannot name a key code; refuse rather than convert.
    if (!std::isfinite(*d) || *d >= 9.2e18 || *d <= -9.2e18) return std::nullopt;
    // Reals are truncated toward zero, so 49.7 reads as key code 49; the bounds keep the
    // conversion defined.
    return static_cast<std::int64_t>(*d);
  }
  return std::nullopt;
}

std::optional<std::uint64_t> flagsWord(const PlistValue& v) {
  // A negative integer keeps its bit pattern as an unsigned word, so its flag bits still count.
  if (auto i = v.integerValue()) return static_cast<std::uint64_t>(*i);
  if (auto b = v.boolValue()) return *b ? 1u : 0u;
  if (auto d = v.realValue()) {
    // 1.8e19 stays below 2^64 (about 1.845e19), so the conversion is defined.
    if (!std::isfinite(*d) || *d < 0 || *d >= 1.8e19) return std::nullopt;
    return static_cast<std::uint64_t>(*d);
  }
  return std::nullopt;
}

// Modifiers reduced to which families are present, so left Shift and right Shift compare equal.
struct Families {
  bool command = false, option = false, shift = false, control = false;
  bool operator==(const Families&) const = default;
};

Families familiesOf(ModifierSet keys) {
  return {keys.containsFamily(ModifierFamily::command), keys.containsFamily(ModifierFamily::option),
          keys.containsFamily(ModifierFamily::shift), keys.containsFamily(ModifierFamily::control)};
}

// Bits other than the four family flags are ignored, so extra bits in a stored word do not prevent
// a match.
Families familiesOf(std::uint64_t flags) {
  return {(flags & platform::keys::commandFlag) != 0, (flags & platform::keys::optionFlag) != 0,
          (flags & platform::keys::shiftFlag) != 0, (flags & platform::keys::controlFlag) != 0};
}

bool entryConflicts(const PlistValue& entryValue, std::uint16_t keyCode, Families keyFamilies) {
  const PlistValue* enabled = entryValue.member("enabled");
  if (!enabled) return false;
  const std::optional<double> on = number(*enabled);
  // A missing, non-numeric or zero enabled value means the system shortcut is off, so there is no
  // clash.
  if (!on || *on == 0.0) return false;
  const PlistValue* value = entryValue.member("value");
  if (!value || !value->dictionary()) return false;
  const PlistValue* parameters = value->member("parameters");
  // A non-dictionary value or fewer than three parameters counts as no shortcut, not as an error.
  if (!parameters || !parameters->array() || parameters->array()->size() < 3) return false;
  const std::optional<std::int64_t> code = signedInteger((*parameters->array())[1]);
  const std::optional<std::uint64_t> flags = flagsWord((*parameters->array())[2]);
  if (!code || !flags) return false;
  // Example: the stock "60" entry has the space key and only the control family;
  // Control+Shift+Space differs by family, so it does not match.
  return *code == keyCode && familiesOf(*flags) == keyFamilies;
}

}  // namespace

const PlistValue::Dictionary& stockDefaults() {
  static const PlistValue::Dictionary defaults{
      {"60", entry(true, platform::keys::space, platform::keys::controlFlag)},
      {"61", entry(true, platform::keys::space, platform::keys::controlFlag | platform::keys::optionFlag)},
  };
  return defaults;
}

bool conflicts(const ShortcutKey& key, const PlistValue::Dictionary& hotKeys) {
  const Families keyFamilies = familiesOf(key.modifiers);
  // The stock entry is used only when the id is missing. A present but malformed entry is not
  // replaced by it and counts as no clash.
  for (const char* id : {"60", "61"}) {
    const auto own = hotKeys.find(id);
    const PlistValue& e = own != hotKeys.end() ? own->second : stockDefaults().at(id);
    if (entryConflicts(e, key.keyCode, keyFamilies)) return true;
  }
  return false;
}

bool conflictsWithSystemIn(const ShortcutKey& key, const platform::DefaultsDomain* symbolicHotKeys) {
  // Empty, so both ids fall back to their stock entries.
  static const PlistValue::Dictionary none;
  if (!symbolicHotKeys) return conflicts(key, none);
  const std::optional<PlistValue> hotKeys = symbolicHotKeys->object("AppleSymbolicHotKeys");
  if (!hotKeys || !hotKeys->dictionary()) return conflicts(key, none);
  return conflicts(key, *hotKeys->dictionary());
}

std::function<bool(const ShortcutKey&)> conflictTestIn(std::shared_ptr<platform::DefaultsDomain> symbolicHotKeys) {
  // The lambda owns the domain and keeps it alive for as long as the test is held.
  return [domain = std::move(symbolicHotKeys)](const ShortcutKey& key) {
    return conflictsWithSystemIn(key, domain.get());
  };
}

bool conflictsWithSystem(const ShortcutKey& key) {
  // The returned domain pointer is a temporary that lives until the call ends; a null one is
  // handled as no domain.
  return conflictsWithSystemIn(key,
                               platform::DefaultsDomain::foreign(domainName, platform::paths::preferences()).get());
}

}  // namespace pommelbox::SystemShortcutConflict
