#pragma once
// The settings window's content: a sidebar of the panes group by group, a
// divider, and the selected pane beside it. The sidebar lists a pane once
// the app has its view; which panes those are, and how each is made, is
// the table in SettingsView.cpp, the one place that knows it.

#include <functional>
#include <memory>
#include <vector>

#include "Platform/Views/Component.h"
#include "PommelboxUI/Settings/SettingsPane.h"

namespace platform {
class OpenPanel;
class WindowServer;
class Workspace;
namespace views {
struct Bitmap;
}
}  // namespace platform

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

  // What the panes use besides the model, kept by the window for as long as
  // it lives.
  struct Services {
    // What the About pane opens its feedback page with.
    std::shared_ptr<platform::Workspace> workspace;
    // The icon the About pane shows; none: no icon.
    std::shared_ptr<const platform::views::Bitmap> appIcon;
    // What the drawer pane chooses folders and apps with, and the windows
    // of the app it brings forward first.
    std::shared_ptr<platform::OpenPanel> openPanel;
    std::shared_ptr<platform::WindowServer> windows;
    // Seconds since 1970 for the times panes show; empty: the system's.
    std::function<double()> now;
  };

  SettingsView(std::shared_ptr<AppModel> model, std::shared_ptr<SettingsNavigation> navigation, Services services);
  platform::views::View body() override;

  // The panes the app has a view for, in sidebar order.
  static std::vector<SettingsPane> availablePanes();
  // The view of `pane`; an empty view for a pane the app has no view for.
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
};

}  // namespace pommelbox
