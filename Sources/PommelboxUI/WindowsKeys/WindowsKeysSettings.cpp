/*
 * Builds the six Windows keys settings over the defaults domain, two of them with codings of their
 * own: the Hanja key as one raw modifier name and the disabled shortcuts as a sorted list of raw
 * names. The constructor pairs each setting with its key and default; storedEnabled is given a
 * null owner, while the other five are given owner.
 */
#include "PommelboxUI/WindowsKeys/WindowsKeysSettings.h"

#include <algorithm>

#include "PommelboxUI/Shared/FeatureSettings.h"

namespace pommelbox {

namespace {

using feature_settings::boolean;
using platform::PlistValue;

platform::SettingDefinition<std::optional<ModifierKey>> hanjaKeySetting() {
  return {
      .key = WindowsKeysSettings::hanjaKeyKey,
      .decode = [](const PlistValue& value) -> std::optional<std::optional<ModifierKey>> {
        const std::string* text = value.text();
        if (text == nullptr) return std::nullopt;
        return fromRaw<ModifierKey>(*text);
      },
      .encode = [](const std::optional<ModifierKey>& key) -> std::optional<PlistValue> {
        // No key encodes to no plist value at all, rather than to some text.
        if (!key) return std::nullopt;
        return PlistValue(std::string(toRaw(*key)));
      },
  };
}

// Raw names sorted in ascending character order; unknown names are dropped
// one by one, but an element that is no text makes the list unusable.
platform::SettingDefinition<std::set<WindowsShortcut>> disabledSetting() {
  return {
      .key = WindowsKeysSettings::disabledKey,
      .decode = [](const PlistValue& value) -> std::optional<std::set<WindowsShortcut>> {
        const auto names = platform::SettingCoding<std::vector<std::string>>::decode(value);
        if (!names) return std::nullopt;
        std::set<WindowsShortcut> shortcuts;
        for (const std::string& name : *names) {
          if (const auto shortcut = fromRaw<WindowsShortcut>(name)) shortcuts.insert(*shortcut);
        }
        return shortcuts;
      },
      .encode = [](const std::set<WindowsShortcut>& shortcuts) -> std::optional<PlistValue> {
        std::vector<std::string> names;
        for (const WindowsShortcut s : shortcuts) names.emplace_back(toRaw(s));
        // Sorting makes the stored list independent of the set's enum order: shortcuts whose raw
        // names are "b" and "a" are stored as a, b.
        std::sort(names.begin(), names.end());
        return platform::SettingCoding<std::vector<std::string>>::encode(names);
      },
  };
}

}  // namespace

WindowsKeysSettings::WindowsKeysSettings(platform::ObservableObject* owner,
                                         const std::shared_ptr<platform::DefaultsDomain>& defaults)
    : storedEnabled(nullptr, defaults, boolean(enabledKey, false)),
      excluded(owner, defaults, {.key = excludedKey, .defaultValue = feature_settings::defaultExcludedBundleIDs()}),
      finderCut(owner, defaults, boolean(finderCutKey, false)),
      hanjaKey(owner, defaults, hanjaKeySetting()),
      quitOnLastWindow(owner, defaults, boolean(quitOnLastWindowKey, true)),
      disabled(owner, defaults, disabledSetting()) {}

}  // namespace pommelbox
