#pragma once
// The rows of the status menu from a MenuState, and the small lookups that
// the rows and the status item share. Pure functions of their arguments and
// the localised texts, which are looked up again each time a row is built.
//
// The menu, top to bottom: the engine switch; the current input source; the
// audio, input-method and tools sections when the state has them; the
// status line with the permission pages a problem calls for; the options
// (the parts' toggle rows) when there are any; settings, bug report,
// feedback and quit.

#include <optional>
#include <string>
#include <vector>

#include "Platform/AppKit/MenuText.h"
#include "Platform/Views/Symbols.h"
#include "PommelboxCore/Audio/AudioState.h"
#include "PommelboxCore/Pro/ScrollDirection.h"
#include "PommelboxCore/Pro/WindowAction.h"
#include "PommelboxUI/StatusMenu/MenuAction.h"
#include "PommelboxUI/StatusMenu/MenuRow.h"
#include "PommelboxUI/StatusMenu/MenuState.h"
#include "PommelboxUI/StatusMenu/StatusLine.h"

namespace pommelbox::MenuBuilder {

// The bounds of the focus-dimming level, and of the level slider's range.
struct LevelRange {
  double lowerBound;
  double upperBound;
  bool contains(double level) const { return level >= lowerBound && level <= upperBound; }
};
inline constexpr LevelRange focusLevelRange{0.1, 0.8};

std::vector<MenuRow> items(const MenuState& state);
// The sections. The audio section has an output part and an input part,
// each saying when it has no device.
std::vector<MenuRow> audioItems(const AudioState& audio);
std::vector<MenuRow> imeItems(const IMEMenuState& ime);
std::vector<MenuRow> proItems(const ProMenuState& pro);
// The options' header, then their toggle rows by rank, in the order given
// where ranks tie.
std::vector<MenuRow> optionItems(std::vector<MenuOption> options);

// Also the General pane's status card and the menu-bar tooltip.
std::string statusTitle(StatusLine status);
MenuStatusLevel statusLevel(StatusLine status);
// Also the device profiles' card and summary.
std::string scrollTitle(ScrollDirection direction);
// Also the window-shortcut rows of the Windows pane.
std::string windowTitle(WindowAction action);

// The symbol in front of an action's row; none for no image, and for a
// toggle row's, whose symbol comes with the row.
std::optional<platform::views::SymbolName> symbol(const MenuAction& action);
// 1 for the rows that pick one value inside a section (keep-awake modes,
// window actions, audio devices), else 0.
int indentLevel(const MenuAction& action);
// "(⌃⌥←) Left Half": the shortcut in brackets before the title.
std::string shortcutTitle(const std::string& title, const std::string& shortcut);
// How a row reads as a line of text: the status item's text dump and the
// render tool's print the same lines. A level or a status colour is not
// printed.
platform::MenuTextRow textRow(const MenuRow& row);

}  // namespace pommelbox::MenuBuilder
