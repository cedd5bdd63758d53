/*
 * Maps each Finder menu item to its case name and back; fromRaw looks for an exact match among
 * allFinderMenuItems.
 */
#include "PommelboxCore/Pro/FinderMenuItem.h"

namespace pommelbox {

std::string_view toRaw(FinderMenuItem item) {
  // The enum value indexes this array, so entries must follow the enumerator order.
  constexpr std::array<std::string_view, 4> raw{"newFolder", "newTextFile", "copyPath", "openTerminal"};
  return raw[static_cast<std::size_t>(item)];
}

template <>
std::optional<FinderMenuItem> fromRaw<FinderMenuItem>(std::string_view raw) {
  return fromRawAmong(allFinderMenuItems, raw);
}

}  // namespace pommelbox
