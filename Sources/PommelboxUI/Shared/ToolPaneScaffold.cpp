/*
 * Builds a tool pane by stacking the given cards in a leading-aligned column, 20 points apart,
 * inside the pane container.
 */
#include "PommelboxUI/Shared/ToolPaneScaffold.h"

#include <utility>

#include "PommelboxUI/Shared/PaneContainer.h"

namespace pommelbox {

views::View ToolPaneScaffold(std::string title, std::optional<std::string> subtitle, std::vector<views::View> content) {
  using namespace views;
  return PaneContainer(std::move(title), std::move(subtitle), true, {VStack(HAlign::leading, 20, std::move(content))});
}

}  // namespace pommelbox
