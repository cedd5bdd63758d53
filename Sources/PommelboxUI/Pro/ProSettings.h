#pragma once
// The tool features' settings in the standard domain, read once when made;
// values of another kind read as their defaults:
//
//   "finderMenuDisabled"  raw names of the switched-off Finder items, sorted;
//                         entries that name none are skipped
//   "proFocusEnabled"     the wish to dim (loose Boolean, default off)
//   "proFocusDim"         within 0.1…0.8; missing or no number: 0.5
//   "proScrollMouse", "proScrollTrackpad"  "system", "natural", "traditional"
//                         (exactly); anything else is "system"
//
// The window actions' hot keys are kept by ProShortcutStore. Every change but
// the wish's is announced to `owner`.

#include <memory>

#include "Platform/Foundation/Setting.h"
#include "PommelboxCore/Pro/FinderMenuItem.h"
#include "PommelboxCore/Pro/ScrollDirection.h"

namespace platform {
class DefaultsDomain;
}

namespace pommelbox {

struct ProSettings {
  static constexpr const char* finderMenuDisabledKey = "finderMenuDisabled";
  static constexpr const char* scrollMouseKey = "proScrollMouse";
  static constexpr const char* scrollTrackpadKey = "proScrollTrackpad";
  static constexpr const char* focusEnabledKey = "proFocusEnabled";
  static constexpr const char* focusDimKey = "proFocusDim";
  static constexpr double defaultFocusDim = 0.5;

  // Reads; writes nothing.
  ProSettings(platform::ObservableObject* owner, const std::shared_ptr<platform::DefaultsDomain>& defaults);

  platform::Setting<FinderMenuItems> finderMenuDisabled;
  // Kept whatever follows, so that a launch with the permission dims by itself.
  platform::Setting<bool> focusWish;
  platform::Setting<double> focusDim;
  platform::Setting<ScrollDirection> scrollMouse;
  platform::Setting<ScrollDirection> scrollTrackpad;
};

}  // namespace pommelbox
