/*
 * Answers a symbol image for a name only when the symbols table maps it.
 */
#include "Platform/AppKit/Menu.h"

namespace platform {

std::optional<views::SymbolName> systemSymbolImage(std::string_view name) {
  if (!views::symbols::isMapped(name)) return std::nullopt;
  return views::SymbolName{std::string(name)};
}

}  // namespace platform
