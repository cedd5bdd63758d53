#pragma once
// How a pane gets into the settings window: each module that brings a pane
// registers it, naming the pane and a maker over the module's own objects,
// and the window's sidebar lists exactly the panes registered. The maker
// runs each time the pane is shown.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Platform/Views/View.h"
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

// What the panes use besides their own objects, kept by the window for as
// long as it lives.
struct SettingsServices {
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

struct PaneRegistration {
  SettingsPane pane;
  std::function<platform::views::View(const SettingsServices&)> make;
};

// In any order; a pane registered twice is shown by its first registration.
using PaneTable = std::vector<PaneRegistration>;

// The registered panes, in sidebar order.
std::vector<SettingsPane> panesIn(const PaneTable& table);
// The registration of `pane`; none when it is not registered.
const PaneRegistration* registrationOf(const PaneTable& table, SettingsPane pane);

}  // namespace pommelbox
