#pragma once
// The frame of a tool pane: the settings window's scrolling pane container
// with a title, an optional subtitle and a column of cards 20 points apart.
// Texts come in localised.

#include <optional>
#include <string>
#include <vector>

#include "Platform/Views/View.h"

namespace pommelbox {

namespace views = platform::views;

views::View ToolPaneScaffold(std::string title, std::optional<std::string> subtitle, std::vector<views::View> content);

}  // namespace pommelbox
