#pragma once
// One card of the tool panes: a symbol and a bold title, an optional line
// of explanation, and the feature's controls below, in the app's card look.
// Texts come in localised.

#include <optional>
#include <string>

#include "Platform/Views/View.h"

namespace pommelbox {

namespace views = platform::views;

// The symbol keeps a 20-point column, so titles of neighbouring cards line
// up whatever the symbol's own width.
views::View FeatureCard(views::SymbolName symbol, std::string title, std::optional<std::string> detail,
                        views::View controls);

}  // namespace pommelbox
