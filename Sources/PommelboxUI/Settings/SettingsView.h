#pragma once
// The settings window's content: a sidebar of the panes group by group, a
// divider, and the selected pane beside it. The sidebar lists the panes of
// its table (PaneRegistration.h), which the modules that bring them fill;
// the panes over the app model itself are modelPanes().

#include <functional>
#include <memory>
#include <vector>

#include "Platform/Views/Component.h"
#include "PommelboxUI/Settings/PaneRegistration.h"
#include "PommelboxUI/Settings/SettingsPane.h"

namespace pommelbox {

class AppModel;

// One row of the sidebar: the pane's symbol and title, drawn selected on the
// brand gradient; the whole padded row is clickable.
platform::views::View SidebarRow(SettingsPane pane, bool isSelected, std::function<void()> action);

class SettingsView final : public platform::views::Component {
 public:
  static constexpr double minimumWidth = 940;
  static constexpr double minimumHeight = 480;
  static constexpr double sidebarWidth = 220;

  using Services = SettingsServices;

  // Over the panes of `panes`.
  SettingsView(std::shared_ptr<AppModel> model, std::shared_ptr<SettingsNavigation> navigation, Services services,
               PaneTable panes);
  // Over the model's own panes alone.
  SettingsView(std::shared_ptr<AppModel> model, std::shared_ptr<SettingsNavigation> navigation, Services services);
  platform::views::View body() override;

  // The panes made over the app model: those of the features whose
  // objects the model still holds.
  static PaneTable modelPanes(const std::shared_ptr<AppModel>& model);
  // The view of `pane` among the model's own; an empty view for a pane
  // that is not one of them.
  static platform::views::View paneView(SettingsPane pane, const std::shared_ptr<AppModel>& model,
                                        const Services& services);
  // The output hot key's card, for the Keyboard pane; an empty view when
  // the app has no output hot key.
  static platform::views::View audioShortcutCard(const std::shared_ptr<AppModel>& model);

 private:
  platform::views::View sidebar() const;

  std::shared_ptr<AppModel> model_;
  std::shared_ptr<SettingsNavigation> navigation_;
  Services services_;
  PaneTable panes_;
};

}  // namespace pommelbox
