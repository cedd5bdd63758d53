#pragma once
// The frame of every settings pane: a bold title, an optional subtitle, the
// pane's own content, fixed insets and spacing, and either a vertical
// scroll view (the 28-point inset scrolls with the content) or a frame that
// fills the window with the content at its top-leading corner.
//
//   PaneContainer(L10n::t(Key::tabSwitching), L10n::t(Key::rulesSubtitle), true,
//                 {rulesSection, Divider(), sourcesSection})
//
// And NoFocusRing, for buttons that must never take the keyboard focus (the
// sidebar's rows, the onboarding's key tiles):
//
//   Button(...).modifier(NoFocusRing{})

#include <optional>
#include <string>
#include <vector>

#include "Platform/Views/View.h"

namespace pommelbox {

namespace views = platform::views;

// The title is shown as given (already localised). A pane that scrolls on
// its own passes `scrolls` false and brings its scroll view in `content`.
views::View PaneContainer(std::string title, std::optional<std::string> subtitle, bool scrolls,
                          std::vector<views::View> content);

struct NoFocusRing {
  views::View body(views::View content) const { return content.focusable(false); }
};

}  // namespace pommelbox
