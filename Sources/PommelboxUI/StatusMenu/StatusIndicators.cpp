/*
 * Turns the keep-awake and focus-dimming facts into the status item's tooltip. Each running
 * feature adds one part after the source's name, and the parts are joined with a middle dot.
 */
#include "PommelboxUI/StatusMenu/StatusIndicators.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "PommelboxUI/L10n/L10n.h"

namespace pommelbox {

long StatusIndicators::focusPercent(double fill) {
  // NaN and infinities would make lround undefined, so they give 0 here.
  if (!std::isfinite(fill)) return 0;
  // For example, 0.456 gives 45.6 and then 46, and 1.3 gives 130, which is clamped to 100.
  return std::lround(std::clamp(fill * 100, 0.0, 100.0));
}

std::string StatusIndicators::tooltip(const std::optional<std::string>& inputName) const {
  using L10n::Key;
  std::vector<std::string> parts;
  // An empty name counts as no name, so the first part is never empty.
  parts.push_back(inputName && !inputName->empty() ? *inputName : L10n::t(Key::appName));
  if (keepAwake) {
    std::string running = L10n::t(Key::tipKeepAwake);
    if (keepAwake->remaining) running += " " + L10n::t(Key::tipTimeLeft, *keepAwake->remaining);
    parts.push_back(std::move(running));
    if (keepAwake->displaySleepAllowed) parts.push_back(L10n::t(Key::tipDisplaySleep));
    // The battery hint appears only when closed-lid sleep prevention is wanted but not in effect;
    // once it is in effect, only the lid-kept note appears.
    if (keepAwake->lidEffective) {
      parts.push_back(L10n::t(Key::tipLidKept));
    } else if (keepAwake->lidWanted) {
      parts.push_back(L10n::t(Key::tipLidBattery));
    }
  }
  if (focus) {
    std::string dimming = L10n::t(Key::tipFocus, std::to_string(focusPercent(focus->fill)));
    if (!focus->applied) dimming += " (" + L10n::t(Key::tipNeedsAccessibility) + ")";
    parts.push_back(std::move(dimming));
  }
  // The name's part is always pushed first, so front() always has a part to return.
  std::string tip = parts.front();
  for (std::size_t i = 1; i < parts.size(); ++i) tip += " \u00B7 " + parts[i];
  return tip;
}

}  // namespace pommelbox
