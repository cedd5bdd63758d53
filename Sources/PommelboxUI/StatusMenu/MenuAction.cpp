/*
 * Visits the held alternative and copies its static name; only ToggleOption adds a space and its
 * id, so no other action shows any payload.
 */
#include "PommelboxUI/StatusMenu/MenuAction.h"

#include <type_traits>

namespace pommelbox {

std::string name(const MenuAction& action) {
  return std::visit(
      [](const auto& a) {
        std::string text(std::decay_t<decltype(a)>::name);
        if constexpr (std::is_same_v<std::decay_t<decltype(a)>, MenuAction::ToggleOption>) text += " " + a.id;
        return text;
      },
      action.value);
}

}  // namespace pommelbox
