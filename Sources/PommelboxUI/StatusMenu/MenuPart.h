#pragma once
// A module's share of the status menu and of the menu-bar button: what it
// fills in of every snapshot of the menu, what it shows of the button, the
// menu actions it carries out, and the objects whose change announcements
// change what it shows. Each module adds its part to the status menu's
// model (StatusMenuModel.h); every member may be left empty.
//
//   statusMenu.add({
//       .fill = [cat](MenuState& state) { state.catEnabled = cat->enabled(); },
//       .actions = MenuActions().on<MenuAction::ToggleCat>(
//           [cat](const MenuAction::ToggleCat&) { cat->setEnabled(!cat->enabled()); }),
//       .observed = {cat},
//   });
//
// A part claims an action by giving its handler, typed by the action, and
// no other way: it cannot claim one it does not carry out.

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

struct MenuPart {
  // What it fills in of each snapshot of the menu.
  std::function<void(MenuState&)> fill;
  // What it shows of the menu-bar button.
  std::function<void(MenuBarState&)> menuBar;
  MenuActions actions;
  // Whose change announcements change what it shows.
  std::vector<std::shared_ptr<platform::ObservableObject>> observed;
};

}  // namespace pommelbox
