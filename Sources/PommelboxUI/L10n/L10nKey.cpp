/*
 * Turns the X-macro key list into the run-time catalogue: a name per key in enum order, a map from
 * name to key, the list of all keys, and the argument kinds of the keys whose texts are formats.
 * The same .inl is expanded here and in the header's enum, so names[i] is the name of Key value i.
 * toRaw, fromRaw and the hash all depend on that.
 */
#include "PommelboxUI/L10n/L10nKey.h"

#include <algorithm>
#include <map>

namespace pommelbox {
namespace L10n {
namespace {

// Indexed by enum value; the enum has no explicit values, so its values run from 0 to keyCount-1.
constexpr std::array<std::string_view, keyCount> names{
#define POMMELBOX_L10N_KEY(name) #name,
#include "PommelboxUI/L10n/L10nKeys.inl"
#undef POMMELBOX_L10N_KEY
};

using Kind = platform::FormatArgument::Kind;
constexpr Kind text = Kind::text;
constexpr Kind integer = Kind::integer;

// Pairs a key with a span over one of the static shapes below, so the span stays valid for the
// whole process.
struct FormatKey {
  Key key;
  std::span<const Kind> arguments;
};

// Argument shapes shared by the keys below. A span into one of them is what formatArguments
// returns.
constexpr std::array<Kind, 1> oneText{text};
constexpr std::array<Kind, 2> twoTexts{text, text};
constexpr std::array<Kind, 1> oneInteger{integer};
constexpr std::array<Kind, 3> threeIntegers{integer, integer, integer};
constexpr std::array<Kind, 2> textThenInteger{text, integer};

// The keys whose texts are formats. The battery temperature is not among
// them: its label stands alone and the value is formatted beside it.
constexpr FormatKey formatKeys[] = {
    {Key::aboutVersion, oneText},
    {Key::audioOutputNotice, oneText},
    {Key::audioProfileApplied, oneText},
    {Key::batteryChargeLimit, oneInteger},
    {Key::batteryChargeNotice, oneInteger},
    {Key::batteryHealthCyclesValue, oneInteger},
    {Key::batteryLowNotice, textThenInteger},
    {Key::batteryThreshold, oneInteger},
    {Key::batteryTrendSummary, threeIntegers},
    {Key::deviceProfileApplied, oneText},
    {Key::diagProbeButton, oneText},
    {Key::diagProbeOther, oneText},
    {Key::diagProbeReceived, oneText},
    {Key::diagProbeWaiting, oneText},
    {Key::diagRecording, oneText},
    {Key::diagSavedTo, oneText},
    {Key::diagWarnSwitchFailures, oneText},
    {Key::diagWarnTapDisabled, oneText},
    {Key::diagWarnTrigger, oneText},
    {Key::drawerRecentNeedsAccess, oneText},
    {Key::focusShortcutHint, oneText},
    {Key::imeCurrentLanguage, oneText},
    {Key::keepAwakeLeft, oneText},
    {Key::notesRetentionDays, oneText},
    {Key::onbStepOf, twoTexts},
    {Key::onbTestPrompt, oneText},
    {Key::remapPresetCount, oneInteger},
    {Key::rulesRemoteNote, oneText},
    {Key::scrollMenuLine, twoTexts},
    {Key::searchBuilding, oneText},
    {Key::searchDefaultIgnoreNote, oneText},
    {Key::searchStatusBuilding, oneText},
    {Key::searchStatusReady, twoTexts},
    {Key::settingsVersion, oneText},
    {Key::tipFocus, oneText},
    {Key::tipTimeLeft, oneText},
    {Key::typoExceptionsTitle, oneInteger},
    {Key::updAvailable, oneText},
    {Key::wkExcludedCount, oneInteger},
};

// Built at the first fromRaw call. Matching is exact and case-sensitive.
const std::map<std::string_view, Key>& byName() {
  static const std::map<std::string_view, Key> map = [] {
    std::map<std::string_view, Key> m;
    for (std::size_t i = 0; i < keyCount; ++i) m.emplace(names[i], static_cast<Key>(i));
    return m;
  }();
  return map;
}

}  // namespace

// Casts each index to a key, which matches the enum because its values are consecutive from 0.
const std::array<Key, keyCount> allKeys = [] {
  std::array<Key, keyCount> keys{};
  for (std::size_t i = 0; i < keyCount; ++i) keys[i] = static_cast<Key>(i);
  return keys;
}();

std::span<const platform::FormatArgument::Kind> formatArguments(Key key) {
  // Keys absent from formatKeys keep a default empty span, and that empty span is what keeps their
  // texts from ever being formatted.
  static const std::array<std::span<const Kind>, keyCount> table = [] {
    std::array<std::span<const Kind>, keyCount> byKey{};
    // A key listed twice would keep its later entry.
    for (const FormatKey& entry : formatKeys) byKey[index(entry.key)] = entry.arguments;
    return byKey;
  }();
  return table[index(key)];
}

}  // namespace L10n

std::string_view toRaw(L10n::Key key) { return L10n::names[L10n::index(key)]; }

template <>
std::optional<L10n::Key> fromRaw<L10n::Key>(std::string_view raw) {
  const auto& map = L10n::byName();
  // Names outside the catalogue, such as run-time keys like "modifier.…", give nullopt.
  if (const auto found = map.find(raw); found != map.end()) return found->second;
  return std::nullopt;
}

}  // namespace pommelbox
