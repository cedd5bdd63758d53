/*
 * Maps the engine's status line to the menu-bar button's appearance with one switch. The ok,
 * paused and starting states each pick their own symbol. The four problem states break out of the
 * switch into one shared warning triangle.
 */
#include "PommelboxUI/StatusMenu/StatusItemPresenter.h"

namespace pommelbox::StatusItemPresenter {

// NOLINTNEXTLINE(misc-unused-using-decls): the symbol literals below use it, unseen by clang-tidy 14
using platform::views::operator""_symbol;

StatusItemAppearance appearance(StatusLine status, bool showLabel, const std::optional<std::string>& label,
                                const std::optional<StatusBadge>& pair, const StatusIndicators& indicators,
                                std::string tooltip) {
  switch (status) {
    case StatusLine::ok: {
      std::optional<StatusBadge> badge;
      // The badge needs labels turned on and a label that is present and not empty. A given pair
      // then wins over a single pill made from the label: with a pair set and label "US", the pair
      // is shown and "US" is ignored.
      if (showLabel && label && !label->empty()) badge = pair ? *pair : StatusBadge::single(*label);
      return {"keyboard"_symbol, std::move(badge), indicators, std::move(tooltip)};
    }
    case StatusLine::paused: return {"pause.circle"_symbol, std::nullopt, indicators, std::move(tooltip)};
    case StatusLine::starting: return {"keyboard"_symbol, std::nullopt, indicators, std::move(tooltip)};
    case StatusLine::permissionMissing:
    case StatusLine::tapDisabled:
    case StatusLine::accessibilityMissing:
    case StatusLine::configProblem: break;
  }
  // A problem clears the keep-awake and focus marks: the triangle alone.
  return {"exclamationmark.triangle"_symbol, std::nullopt, StatusIndicators::none(), std::move(tooltip)};
}

}  // namespace pommelbox::StatusItemPresenter
