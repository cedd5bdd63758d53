#pragma once
// The items the Finder extension offers in Finder's context menus; the user
// can switch each off in the app. Declaration order is the order of the
// pane's list and of the extension's menu.

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string_view>

#include "PommelboxCore/Text/RawValue.h"

namespace pommelbox {

enum class FinderMenuItem : std::uint8_t {
  newFolder,     // create a new folder
  newTextFile,   // create a new empty text file
  copyPath,      // copy the paths of the selected items
  openTerminal,  // open a terminal in the folder
};

inline constexpr std::array<FinderMenuItem, 4> allFinderMenuItems{
    FinderMenuItem::newFolder, FinderMenuItem::newTextFile, FinderMenuItem::copyPath, FinderMenuItem::openTerminal};

// The case name; fromRaw matches it exactly, case included.
std::string_view toRaw(FinderMenuItem item);
template <>
std::optional<FinderMenuItem> fromRaw<FinderMenuItem>(std::string_view raw);

using FinderMenuItems = std::set<FinderMenuItem>;

}  // namespace pommelbox
