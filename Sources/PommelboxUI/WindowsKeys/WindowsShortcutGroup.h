#pragma once
// The five groups under which the settings list the Windows-style
// shortcuts, each with its heading and its members in the order shown.
// Every shortcut belongs to exactly one group.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "PommelboxCore/WindowsKeys/WindowsShortcut.h"

namespace pommelbox {

enum class WindowsShortcutGroup : std::uint8_t { edit, document, text, finder, window };

inline constexpr std::array<WindowsShortcutGroup, 5> allWindowsShortcutGroups{
    WindowsShortcutGroup::edit, WindowsShortcutGroup::document, WindowsShortcutGroup::text,
    WindowsShortcutGroup::finder, WindowsShortcutGroup::window};

// The localised heading.
std::string title(WindowsShortcutGroup group);
// The members in display order; Finder's are not in declaration order.
std::span<const WindowsShortcut> shortcuts(WindowsShortcutGroup group);

}  // namespace pommelbox
