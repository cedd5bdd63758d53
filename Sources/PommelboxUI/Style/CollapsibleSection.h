#pragma once
// A titled section inside a tool pane's card whose content the user shows or
// hides with the chevron row above it. Every section starts collapsed; the
// host keeps whether it is open while it stays at its place, and nothing is
// stored. The whole header row takes the click, and the chevron turns and
// the content shows or hides in a short ease-in-out.
//
//   CollapsibleSection(L10n::t(Key::windowsAdvanced), [pro] { return advancedRows(pro); })
//
// The content is built only while the section is open, at each render.

#include <functional>
#include <string>

#include "Platform/Views/View.h"

namespace pommelbox {

namespace views = platform::views;

inline constexpr double collapsibleSectionAnimation = 0.15;

views::View CollapsibleSection(std::string title, std::function<views::View()> content);
// A title read at every render, for one that follows the model (a count):
// the section keeps what it was first given.
views::View CollapsibleSection(std::function<std::string()> title, std::function<views::View()> content);

}  // namespace pommelbox
