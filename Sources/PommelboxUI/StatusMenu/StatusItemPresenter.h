#pragma once
// The rule that turns the engine's status line into what the menu-bar button
// shows. A pure function of its arguments.

#include <optional>
#include <string>

#include "PommelboxUI/StatusMenu/StatusBadge.h"
#include "PommelboxUI/StatusMenu/StatusIndicators.h"
#include "PommelboxUI/StatusMenu/StatusItemAppearance.h"
#include "PommelboxUI/StatusMenu/StatusLine.h"

namespace pommelbox::StatusItemPresenter {

// "keyboard" while all is well, with the source's pill when the user shows
// labels and there is one; "pause.circle" when paused; a warning triangle
// without badge or indicators for every problem. The tooltip is passed
// through unchanged.
StatusItemAppearance appearance(StatusLine status, bool showLabel, const std::optional<std::string>& label,
                                const std::optional<StatusBadge>& pair, const StatusIndicators& indicators,
                                std::string tooltip);

}  // namespace pommelbox::StatusItemPresenter
