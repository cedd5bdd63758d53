#pragma once
// A menu as lines of plain text: what the app prints of its status menu when
// asked to show it without a screen, and what the render tool writes out.
// One line per row:
//
//   a row with a check box   "[x] Title" when on, "[ ] Title" when off
//   an action                "    Title", with a shortcut "    Title  ⌃⌥←"
//   a header                 "Title", flush left
//   a line of text           "    Text"
//   a separator              "---"
//
// Titles are printed as they stand, in the interface language.

#include <optional>
#include <string>
#include <vector>

namespace platform {

struct MenuTextRow {
  enum class Kind { check, action, header, text, separator };

  Kind kind = Kind::action;
  std::string title;
  bool isOn = false;                    // check rows
  std::optional<std::string> shortcut;  // action rows

  static MenuTextRow check(std::string title, bool isOn) { return {Kind::check, std::move(title), isOn, {}}; }
  static MenuTextRow action(std::string title, std::optional<std::string> shortcut = std::nullopt) {
    return {Kind::action, std::move(title), false, std::move(shortcut)};
  }
  static MenuTextRow header(std::string text) { return {Kind::header, std::move(text), false, {}}; }
  static MenuTextRow text(std::string text) { return {Kind::text, std::move(text), false, {}}; }
  static MenuTextRow separator() { return {Kind::separator, {}, false, {}}; }

  bool operator==(const MenuTextRow&) const = default;
};

// The row's line, without a line feed.
std::string menuTextLine(const MenuTextRow& row);
// Every row's line, each ended by a line feed; nothing for no rows.
std::string menuText(const std::vector<MenuTextRow>& rows);

}  // namespace platform
