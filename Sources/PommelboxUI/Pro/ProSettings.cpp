#include "PommelboxUI/Pro/ProSettings.h"

#include <algorithm>
#include <string>
#include <vector>

#include "PommelboxCore/Pro/FocusGeometry.h"

namespace pommelbox {

namespace {

using platform::PlistValue;

// The raw names, sorted; an entry that names no item (or is no text) is
// skipped on its own, and a value that is no list counts as none.
platform::SettingDefinition<FinderMenuItems> finderMenuSetting() {
  return {
      .key = ProSettings::finderMenuDisabledKey,
      .decode = [](const PlistValue& value) -> std::optional<FinderMenuItems> {
        const PlistValue::Array* list = value.array();
        if (list == nullptr) return std::nullopt;
        FinderMenuItems items;
        for (const PlistValue& entry : *list) {
          if (const std::string* text = entry.text()) {
            if (const auto item = fromRaw<FinderMenuItem>(*text)) items.insert(*item);
          }
        }
        return items;
      },
      .encode = [](const FinderMenuItems& items) -> std::optional<PlistValue> {
        std::vector<std::string> names;
        for (const FinderMenuItem item : items) names.emplace_back(toRaw(item));
        std::sort(names.begin(), names.end());
        return platform::SettingCoding<std::vector<std::string>>::encode(names);
      },
  };
}

// A number, kept within 0.1…0.8; no number (a text, a Boolean, nothing)
// is the default.
platform::SettingDefinition<double> focusDimSetting() {
  return {
      .key = ProSettings::focusDimKey,
      .defaultValue = ProSettings::defaultFocusDim,
      .decode = [](const PlistValue& value) { return value.numberValue(); },
      .encode = [](const double& level) -> std::optional<PlistValue> { return PlistValue(level); },
      .clamp = FocusGeometry::clampDim,
  };
}

platform::SettingDefinition<ScrollDirection> scrollSetting(const char* key) {
  return platform::rawTextSetting(key, ScrollDirection::system, fromRaw<ScrollDirection>);
}

}  // namespace

ProSettings::ProSettings(platform::ObservableObject* owner, const std::shared_ptr<platform::DefaultsDomain>& defaults)
    : finderMenuDisabled(owner, defaults, finderMenuSetting()),
      focusWish(nullptr, defaults, {.key = focusEnabledKey}),
      focusDim(owner, defaults, focusDimSetting()),
      scrollMouse(owner, defaults, scrollSetting(scrollMouseKey)),
      scrollTrackpad(owner, defaults, scrollSetting(scrollTrackpadKey)) {}

}  // namespace pommelbox
