#pragma once
// One row of the status menu, as the menu builder lays it out and the status
// item turns it into a menu item. Two rows are equal when they are the same
// kind with equal payloads.

#include <string>
#include <utility>
#include <variant>

#include "PommelboxUI/StatusMenu/MenuAction.h"
#include "PommelboxUI/StatusMenu/StatusLine.h"

namespace pommelbox {

namespace menu_rows {

// A clickable row with a check mark when on.
struct Toggle {
  MenuAction action;
  std::string title;
  bool isOn = false;
  // The symbol in front of it; empty: the action's (MenuBuilder::symbol).
  std::string symbol;
  bool operator==(const Toggle&) const = default;
};
// A row holding a checkbox.
struct Checkbox {
  MenuAction action;
  std::string title;
  bool isOn = false;
  bool operator==(const Checkbox&) const = default;
};
// A checkbox row with a level slider (MenuBuilder::focusLevelRange).
struct ToggleWithLevel {
  MenuAction action;
  std::string title;
  bool isOn = false;
  double level = 0;
  bool operator==(const ToggleWithLevel&) const = default;
};
// A clickable row whose text carries the shortcut in front
// (MenuBuilder::shortcutTitle).
struct ActionWithShortcut {
  MenuAction action;
  std::string title;
  std::string shortcut;
  bool operator==(const ActionWithShortcut&) const = default;
};
struct Action {
  MenuAction action;
  std::string title;
  bool operator==(const Action&) const = default;
};
// A section title; not clickable.
struct Header {
  std::string text;
  bool operator==(const Header&) const = default;
};
// A secondary line of text; not clickable.
struct Info {
  std::string text;
  bool operator==(const Info&) const = default;
};
// The status line, coloured by its level.
struct Status {
  std::string text;
  MenuStatusLevel level = MenuStatusLevel::neutral;
  bool operator==(const Status&) const = default;
};
struct Separator {
  bool operator==(const Separator&) const = default;
};

}  // namespace menu_rows

struct MenuRow {
  using Toggle = menu_rows::Toggle;
  using Checkbox = menu_rows::Checkbox;
  using ToggleWithLevel = menu_rows::ToggleWithLevel;
  using ActionWithShortcut = menu_rows::ActionWithShortcut;
  using Action = menu_rows::Action;
  using Header = menu_rows::Header;
  using Info = menu_rows::Info;
  using Status = menu_rows::Status;
  using Separator = menu_rows::Separator;

  std::variant<Toggle, Checkbox, ToggleWithLevel, ActionWithShortcut, Action, Header, Info, Status, Separator> value;

  static MenuRow toggle(MenuAction action, std::string title, bool isOn, std::string symbol = {}) {
    return {Toggle{std::move(action), std::move(title), isOn, std::move(symbol)}};
  }
  static MenuRow checkbox(MenuAction action, std::string title, bool isOn) {
    return {Checkbox{std::move(action), std::move(title), isOn}};
  }
  static MenuRow toggleWithLevel(MenuAction action, std::string title, bool isOn, double level) {
    return {ToggleWithLevel{std::move(action), std::move(title), isOn, level}};
  }
  static MenuRow actionWithShortcut(MenuAction action, std::string title, std::string shortcut) {
    return {ActionWithShortcut{std::move(action), std::move(title), std::move(shortcut)}};
  }
  static MenuRow plainAction(MenuAction action, std::string title) {
    return {Action{std::move(action), std::move(title)}};
  }
  static MenuRow header(std::string text) { return {Header{std::move(text)}}; }
  static MenuRow info(std::string text) { return {Info{std::move(text)}}; }
  static MenuRow status(std::string text, MenuStatusLevel level) { return {Status{std::move(text), level}}; }
  static MenuRow separator() { return {Separator{}}; }

  template <class T>
  const T* as() const {
    return std::get_if<T>(&value);
  }
  template <class T>
  bool is() const {
    return std::holds_alternative<T>(value);
  }
  // The action of a clickable row; none for headers, information, the status
  // line and separators.
  const MenuAction* action() const {
    return std::visit(
        [](const auto& row) -> const MenuAction* {
          if constexpr (requires { row.action; })
            return &row.action;
          else
            return nullptr;
        },
        value);
  }

  bool operator==(const MenuRow&) const = default;
};

}  // namespace pommelbox
