#pragma once
// The menu-bar image: a rounded pill with the one or two labels of a
// StatusBadge, or a symbol, each optionally tinted (a keep-awake session
// runs) and with a thin focus bar underneath (focus dimming is on). An
// untinted image is a template, so the menu bar draws it in its own text
// colour; the active label is cut out of the pill's fill and shows the
// menu bar through its letters.
//
// Every image is 22 points high. The pill spans y 2...18 from the top, the
// focus bar y 19...21, 3 points in from each side: its track is drawn
// faintly and the filled part over it, solid, or dashed while the dimming
// does not take effect. A fill above 1 fills the whole bar; a negative one,
// or one that is not a number, draws the track alone.

#include <optional>
#include <string_view>

#include "Platform/Views/Color.h"
#include "Platform/Views/DrawnImage.h"
#include "PommelboxUI/StatusMenu/StatusBadge.h"
#include "PommelboxUI/StatusMenu/StatusIndicators.h"

namespace pommelbox::StatusPillRenderer {

// Marks a running keep-awake session.
inline constexpr platform::views::Color tintColor = platform::views::Color::sRGB(1.0, 0.27, 0.23);

// 22 points wide with one label, 40 with two.
platform::views::DrawnImage image(const StatusBadge& badge, bool tinted,
                                  const std::optional<StatusIndicators::Focus>& focus);
// The symbol at its own size, centred in an image at least 22 points wide;
// none when there is no symbol of that name.
std::optional<platform::views::DrawnImage> symbolImage(std::string_view name, bool tinted,
                                                       const std::optional<StatusIndicators::Focus>& focus);

}  // namespace pommelbox::StatusPillRenderer
