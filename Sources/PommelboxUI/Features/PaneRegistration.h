#pragma once
// How a pane gets into the settings window: each module that brings a pane
// registers it, naming the pane with every fact the sidebar shows of it
// (SettingsPane.h), a maker over the module's own objects and the objects
// whose changes change what the pane shows, and the window's sidebar lists
// exactly the panes registered, in their groups and by their ranks. The
// maker runs each time the pane is shown.
//
// A pane that shows several features' parts is registered by the module
// that owns most of it (the host), which offers a slot for each other
// feature's part and takes what fills it as it registers the pane
// (PaneParts.h); the registration then observes what those parts observe
// too, so no guest has anything else to hand the window.
//
// A pane is registered once: the window would show one registration of an
// id, so a second is a fault of the assembly (two modules bring one pane),
// which PaneTable refuses. A test that shows its own version of a pane
// builds its table without the module's.

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "Platform/Foundation/Published.h"
#include "Platform/Views/View.h"
#include "PommelboxUI/Features/SettingsPane.h"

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
  // Whose change announcements change what the pane shows: the registering
  // module's objects, and those of the other features' parts it takes.
  std::vector<std::shared_ptr<platform::ObservableObject>> observed;
  // Run each time the window is shown at this pane.
  std::function<void()> shown;
  // Run as the window closes, whichever pane it shows.
  std::function<void()> closing;
};

// The panes registered, in any order, each once.
class PaneTable {
 public:
  PaneTable() = default;
  // Each registration added in turn.
  PaneTable(std::initializer_list<PaneRegistration> registrations);

  // Registers a pane; one whose id is registered already throws
  // std::logic_error naming it, as the window would show only one of the two.
  void add(PaneRegistration registration);
  // Every registration of `other`, in its order; none when one of its panes
  // is registered already, which throws as above.
  void add(PaneTable other);

  std::vector<PaneRegistration>::const_iterator begin() const { return registrations_.begin(); }
  std::vector<PaneRegistration>::const_iterator end() const { return registrations_.end(); }
  std::size_t size() const { return registrations_.size(); }
  bool empty() const { return registrations_.empty(); }

 private:
  void refuseRegistered(const SettingsPane& pane) const;

  std::vector<PaneRegistration> registrations_;
};

// The registered panes, in the sidebar's order (sidebarOrder).
std::vector<SettingsPane> panesIn(const PaneTable& table);
// Those of `group`, in the same order.
std::vector<SettingsPane> panesIn(const PaneTable& table, SettingsGroup group);
// The registration of `pane`; none when it is not registered.
const PaneRegistration* registrationOf(const PaneTable& table, const SettingsPane& pane);
// The registered pane whose id is `raw` exactly: case and spaces count, so
// "Drawer" and " drawer" name no pane, nor does the empty text.
std::optional<SettingsPane> paneFromRaw(const PaneTable& table, std::string_view raw);

}  // namespace pommelbox
