#pragma once
// What the menu-bar button shows: a symbol, or the pill of a badge in its
// place, with the keep-awake and focus marks and a tooltip. Computed afresh
// at every refresh of the button.

#include <optional>
#include <string>

#include "Platform/Views/Symbols.h"
#include "PommelboxUI/StatusMenu/StatusBadge.h"
#include "PommelboxUI/StatusMenu/StatusIndicators.h"

namespace pommelbox {

struct StatusItemAppearance {
  platform::views::SymbolName symbolName;  // drawn when there is no badge
  std::optional<StatusBadge> badge;        // the pill drawn instead of the symbol
  StatusIndicators indicators;
  std::string tooltip;

  bool operator==(const StatusItemAppearance&) const = default;
};

}  // namespace pommelbox
