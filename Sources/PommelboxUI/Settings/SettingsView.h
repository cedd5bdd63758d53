#pragma once
// The settings window's content: a sidebar of the panes group by group, a
// divider, and the selected pane beside it. The sidebar lists the panes of
// its table (PaneRegistration.h), which the modules that bring them fill.
// Whatever any registration observes rebuilds the pane on screen.

#include <functional>
#include <memory>
#include <vector>

#include "Platform/Foundation/Published.h"
#include "Platform/Views/Component.h"
#include "PommelboxUI/Features/PaneRegistration.h"
#include "PommelboxUI/Features/SettingsPane.h"

namespace pommelbox {

// One row of the sidebar: the pane's symbol and title, drawn selected on the
// brand gradient; the whole padded row is clickable.
platform::views::View SidebarRow(const SettingsPane& pane, bool isSelected, std::function<void()> action);

class SettingsView final : public platform::views::Component {
 public:
  static constexpr double minimumWidth = 940;
  static constexpr double minimumHeight = 480;
  static constexpr double sidebarWidth = 220;

  using Services = SettingsServices;

  // Over the panes of `panes`; redrawn whenever what one of them observes,
  // or the navigation, changes.
  SettingsView(std::shared_ptr<SettingsNavigation> navigation, Services services, PaneTable panes);
  platform::views::View body() override;

 private:
  platform::views::View sidebar() const;

  std::shared_ptr<SettingsNavigation> navigation_;
  Services services_;
  PaneTable panes_;
};

}  // namespace pommelbox
