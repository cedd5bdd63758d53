/*
 * Maps each WindowsShortcut to its raw name and Windows-side key code through a table indexed by
 * the enum's value. The rows must therefore follow the declaration order, with one row for each
 * case. defaultOutput builds on that key code, and plainWindowsShortcut searches only the
 * remappable shortcuts.
 */
#include "PommelboxCore/WindowsKeys/WindowsShortcut.h"

namespace pommelbox {

namespace {

struct Row {
  std::string_view raw;
  std::uint16_t keyCode;
};

// In declaration order.
constexpr std::array<Row, 24> rows{{
    {"copy", 8},
    {"paste", 9},
    {"cut", 7},
    {"undo", 6},
    {"redo", 16},
    {"selectAll", 0},
    {"save", 1},
    {"find", 3},
    {"newDocument", 45},
    {"newTab", 17},
    {"close", 13},
    {"print", 35},
    {"finderRename", 120},
    {"finderNewFolder", 45},
    {"finderOpen", 36},
    {"finderDelete", 117},
    {"home", 115},
    {"end", 119},
    {"documentStart", 115},
    {"documentEnd", 119},
    {"wordLeft", 123},
    {"wordRight", 124},
    {"closeWindow", 118},
    {"forceQuit", 53},
}};

// The index is the enum value, so a row out of order would give another shortcut's name and key.
const Row& row(WindowsShortcut shortcut) { return rows[static_cast<std::size_t>(shortcut)]; }

}  // namespace

std::string_view toRaw(WindowsShortcut shortcut) { return row(shortcut).raw; }

template <>
std::optional<WindowsShortcut> fromRaw<WindowsShortcut>(std::string_view raw) {
  return fromRawAmong(allWindowsShortcuts, raw);
}

std::uint16_t keyCode(WindowsShortcut shortcut) { return row(shortcut).keyCode; }

std::optional<ShortcutKey> defaultOutput(WindowsShortcut shortcut) {
  if (!isControlTable(shortcut)) return std::nullopt;
  // Redo keeps neither its own key nor the plain Command rule: it becomes undo's key code 6 with
  // Command and Shift.
  if (shortcut == WindowsShortcut::redo) return ShortcutKey{6, {ModifierKey::leftCommand, ModifierKey::leftShift}};
  return ShortcutKey{keyCode(shortcut), {ModifierKey::leftCommand}};
}

std::optional<WindowsShortcut> plainWindowsShortcut(std::uint16_t code) {
  // Only the Control shortcuts are searched, so a key code shared with a Finder or navigation row,
  // such as 45, returns the Control one.
  for (WindowsShortcut shortcut : remappableWindowsShortcuts) {
    if (keyCode(shortcut) == code) return shortcut;
  }
  return std::nullopt;
}

}  // namespace pommelbox
