#pragma once
// The Windows-style commands that the Windows keys give the Mac: the key
// pressed on the Windows side, which group it belongs to and, for the
// Control shortcuts, the Mac key that performs it. Settings list, group and
// switch off shortcuts by this type; the text tables name each one under
// "shortcut." followed by its raw value.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>

#include "PommelboxCore/Keys/ShortcutKey.h"
#include "PommelboxCore/Text/RawValue.h"

namespace pommelbox {

// Declaration order is the order of every list of shortcuts.
enum class WindowsShortcut : std::uint8_t {
  // The Control shortcuts (control table).
  copy,
  paste,
  cut,
  undo,
  redo,
  selectAll,
  save,
  find,
  newDocument,
  newTab,
  close,
  print,
  // Finder only.
  finderRename,
  finderNewFolder,
  finderOpen,
  finderDelete,
  // Text navigation.
  home,
  end,
  documentStart,
  documentEnd,
  wordLeft,
  wordRight,
  // Windows and applications.
  closeWindow,
  forceQuit,
};

inline constexpr std::array<WindowsShortcut, 24> allWindowsShortcuts{
    WindowsShortcut::copy,          WindowsShortcut::paste,
    WindowsShortcut::cut,           WindowsShortcut::undo,
    WindowsShortcut::redo,          WindowsShortcut::selectAll,
    WindowsShortcut::save,          WindowsShortcut::find,
    WindowsShortcut::newDocument,   WindowsShortcut::newTab,
    WindowsShortcut::close,         WindowsShortcut::print,
    WindowsShortcut::finderRename,  WindowsShortcut::finderNewFolder,
    WindowsShortcut::finderOpen,    WindowsShortcut::finderDelete,
    WindowsShortcut::home,          WindowsShortcut::end,
    WindowsShortcut::documentStart, WindowsShortcut::documentEnd,
    WindowsShortcut::wordLeft,      WindowsShortcut::wordRight,
    WindowsShortcut::closeWindow,   WindowsShortcut::forceQuit,
};

// The case name ("copy" … "forceQuit"); fromRaw matches it exactly, case
// included.
std::string_view toRaw(WindowsShortcut shortcut);
template <>
std::optional<WindowsShortcut> fromRaw<WindowsShortcut>(std::string_view raw);

// The key code of the Windows-side key (Control+C gives 8, Option+F4 gives
// 118). The modifiers held with it are the translation functions' business.
std::uint16_t keyCode(WindowsShortcut shortcut);

constexpr bool isControlTable(WindowsShortcut s) { return s <= WindowsShortcut::print; }
constexpr bool isFinderOnly(WindowsShortcut s) {
  return s >= WindowsShortcut::finderRename && s <= WindowsShortcut::finderDelete;
}
constexpr bool isTextNavigation(WindowsShortcut s) {
  return s >= WindowsShortcut::home && s <= WindowsShortcut::wordRight;
}

// The shortcuts that accept an output of the user's own: those that are
// neither Finder-only, nor text navigation, nor closeWindow or forceQuit,
// which leaves the twelve Control shortcuts, in list order.
inline constexpr std::array<WindowsShortcut, 12> remappableWindowsShortcuts{
    WindowsShortcut::copy,        WindowsShortcut::paste,     WindowsShortcut::cut,   WindowsShortcut::undo,
    WindowsShortcut::redo,        WindowsShortcut::selectAll, WindowsShortcut::save,  WindowsShortcut::find,
    WindowsShortcut::newDocument, WindowsShortcut::newTab,    WindowsShortcut::close, WindowsShortcut::print,
};
constexpr bool isRemappable(WindowsShortcut s) { return isControlTable(s); }

// The Mac key a Control shortcut becomes unless the user chose another:
// the same key with left Command (Control+Y: Command+Shift+Z). None for
// every other shortcut.
std::optional<ShortcutKey> defaultOutput(WindowsShortcut shortcut);

// The Control shortcut pressed with this key code; none when no Control
// shortcut uses it. N (45) is newDocument, never finderNewFolder.
std::optional<WindowsShortcut> plainWindowsShortcut(std::uint16_t keyCode);

// Outputs chosen by the user, per shortcut.
using WindowsShortcutOutputs = std::map<WindowsShortcut, ShortcutKey>;

}  // namespace pommelbox
