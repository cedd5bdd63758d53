#pragma once
// A module's share of the status menu and of the menu-bar button: what it
// fills in of every snapshot of the menu, what it shows of the button, the
// menu actions it carries out, the plain toggle rows it adds to the
// options section, and the objects whose change announcements change what
// it shows. Each module adds its part to the status menu's model
// (StatusMenuModel.h); every member may be left empty.
//
//   statusMenu.add({
//       .fill = [pro](MenuState& state) { state.pro = proMenuState(*pro); },
//       .actions = MenuActions().on<MenuAction::ToggleFocus>(
//           [pro](const MenuAction::ToggleFocus&) { pro->setFocus(!pro->focusEnabled()); }),
//       .observed = {pro},
//   });
//
// A part claims an action by giving its handler, typed by the action, and
// no other way: it cannot claim one it does not carry out. A feature with
// one switch of its own adds a toggle row, which needs no field of
// MenuState and no case of MenuAction:
//
//   statusMenu.add({.toggles = {{.id = "cat", .title = L10n::Key::menuCatUse, .symbol = "pawprint.fill",
//                                .rank = 40, .isOn = [cat] { return cat->enabled(); },
//                                .toggle = [cat] { cat->setEnabled(!cat->enabled()); }}}});

#include <array>
#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "Platform/Foundation/Published.h"
#include "PommelboxUI/L10n/L10nKey.h"
#include "PommelboxUI/StatusMenu/MenuAction.h"
#include "PommelboxUI/StatusMenu/MenuState.h"
#include "PommelboxUI/StatusMenu/StatusBadge.h"
#include "PommelboxUI/StatusMenu/StatusIndicators.h"
#include "PommelboxUI/StatusMenu/StatusLine.h"

namespace pommelbox {

// What the menu-bar button is made of; each fact is filled in by the part
// that owns it, and what no part fills in keeps its value here.
struct MenuBarState {
  StatusLine status = StatusLine::starting;
  // The user shows the current source's label beside the symbol.
  bool showSourceLabel = true;
  // The current input source's name and short label; none when there is none.
  std::optional<std::string> sourceName;
  std::optional<std::string> sourceLabel;
  // The two labels of the rule pair the current source belongs to.
  std::optional<StatusBadge> sourcePair;
  StatusIndicators indicators;
};

namespace menu_part_detail {

template <class Action, class Variant>
struct AlternativeOf;

template <class Action, class... Alternatives>
struct AlternativeOf<Action, std::variant<Alternatives...>> {
  static constexpr bool isOne = (std::is_same_v<Action, Alternatives> + ...) == 1;
  static constexpr std::size_t index = [] {
    constexpr bool same[] = {std::is_same_v<Action, Alternatives>...};
    std::size_t i = 0;
    while (i < sizeof...(Alternatives) && !same[i]) ++i;
    return i;
  }();
};

}  // namespace menu_part_detail

// The alternatives of MenuAction, and the position of one among them.
inline constexpr std::size_t menuActionCount = std::variant_size_v<decltype(MenuAction::value)>;
template <class Action>
requires menu_part_detail::AlternativeOf<Action, decltype(MenuAction::value)>::isOne inline constexpr std::size_t
    menuActionIndex = menu_part_detail::AlternativeOf<Action, decltype(MenuAction::value)>::index;

// The menu actions a part carries out: one handler per alternative of
// MenuAction it claims.
class MenuActions {
 public:
  // Claims `Action`, carried out by `handler`. Claiming an action twice is a
  // fault of the part and throws std::logic_error.
  template <class Action, class Handler>
  requires std::invocable<Handler&, const Action&> MenuActions& on(Handler handler) & {
    static_assert(!std::is_same_v<Action, MenuAction::ToggleOption>, "a toggle row is added as MenuPart::toggles");
    auto& slot = handlers_[menuActionIndex<Action>];
    if (slot) throw std::logic_error("a menu part claims one action twice");
    slot = [handler = std::move(handler)](const MenuAction& action) mutable {
      handler(std::get<Action>(action.value));
    };
    return *this;
  }
  template <class Action, class Handler>
  requires std::invocable<Handler&, const Action&> MenuActions && on(Handler handler) && {
    return std::move(on<Action>(std::move(handler)));
  }

  bool handles(std::size_t alternative) const {
    return alternative < handlers_.size() && static_cast<bool>(handlers_[alternative]);
  }
  bool handles(const MenuAction& action) const { return handles(action.value.index()); }
  // Carries `action` out; false, and nothing done, when it is not claimed.
  bool perform(const MenuAction& action) const {
    const auto& handler = handlers_[action.value.index()];
    if (!handler) return false;
    handler(action);
    return true;
  }

 private:
  std::array<std::function<void(const MenuAction&)>, menuActionCount> handlers_;
};

// A plain toggle row of the options section: what it shows, and what a
// click does. The row's action is MenuAction::ToggleOption with its id.
struct MenuToggle {
  // Names the row in its action and in reports: "cat". One part adds it.
  std::string id;
  L10n::Key title{};
  // The symbol in front of it; empty: none.
  std::string symbol;
  // Its place in the section: lower first; parts' rows of one rank keep
  // the order the parts were added in.
  int rank = 0;
  std::function<bool()> isOn;
  std::function<void()> toggle;
};

struct MenuPart {
  // What it fills in of each snapshot of the menu.
  std::function<void(MenuState&)> fill;
  // What it shows of the menu-bar button.
  std::function<void(MenuBarState&)> menuBar;
  MenuActions actions;
  std::vector<MenuToggle> toggles;
  // Whose change announcements change what it shows.
  std::vector<std::shared_ptr<platform::ObservableObject>> observed;
};

}  // namespace pommelbox
