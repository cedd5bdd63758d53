#pragma once
// The keep-awake and focus-dimming facts that the menu-bar image and its
// tooltip show. The tool features fill it; the status menu's model builds
// the status item's tooltip with it.

#include <optional>
#include <string>

namespace pommelbox {

struct StatusIndicators {
  // Present while a keep-awake session runs.
  struct KeepAwake {
    bool lidWanted = false;                // the session is to keep the Mac awake with the lid closed
    bool lidEffective = false;             // that is in effect now (it needs AC power)
    std::optional<std::string> remaining;  // the time left as display text; none for an unlimited session
    bool displaySleepAllowed = false;
    bool operator==(const KeepAwake&) const = default;
  };
  // Present while focus dimming is switched on.
  struct Focus {
    double fill = 0;      // the dim level, a fraction of 1
    bool applied = true;  // false while the Accessibility permission is missing
    bool operator==(const Focus&) const = default;
  };

  std::optional<KeepAwake> keepAwake;
  std::optional<Focus> focus;

  static StatusIndicators none() { return {}; }
  bool isEmpty() const { return !keepAwake && !focus; }

  // The status item's tooltip: the input source's name (the app's name when
  // there is none), then what runs, joined by " · ".
  std::string tooltip(const std::optional<std::string>& inputName) const;

  // The focus level in whole percent as the tooltip shows it, rounded half
  // away from zero and kept within 0...100; a level that is not a number
  // counts as 0, as the focus bar draws it.
  static long focusPercent(double fill);

  bool operator==(const StatusIndicators&) const = default;
};

}  // namespace pommelbox
