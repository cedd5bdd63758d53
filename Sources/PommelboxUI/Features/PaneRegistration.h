#pragma once
// How a pane gets into the settings window: each module that brings a pane
// registers it, naming the pane with every fact the sidebar shows of it
// (SettingsPane.h) and a maker over the module's own objects, and the
// window's sidebar lists exactly the panes registered, in their groups and
// by their ranks. The maker runs each time the pane is shown.
//
// A pane is registered once: the window would show one registration of an
// id, so a second is a fault of the assembly (two modules bring one pane),
// which PaneTable refuses. A test that shows its own version of a pane
// builds its table without the module's.
//
// A pane that shows several features' parts is registered by the module
// that owns most of it (the host). Its content (the pane's *PaneContent)
// offers a slot for each other feature's part: a view, or an object of a
// type the host's own folder defines. Each other module fills in its slots
// through PaneParts, after the host has filled in what it hands them, so
// the guest includes the host's header and the host nothing of the guest:
//
//   void WindowsKeysFeature::addPaneParts(PaneParts& parts) const {
//     parts.add<KeyboardPaneContent>([controller = controller_](KeyboardPaneContent& c) {
//       c.windowsKeysCard = WindowsKeysCard({.windowsKeys = controller, .privacyPanes = c.privacyPanes});
//     });
//   }

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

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
};

// What the modules fill in of the panes others own, keyed by the pane's
// content type; the windows module fills in the onboarding window's
// dependencies from it the same way.
class PaneParts {
 public:
  template <class Content>
  void add(std::function<void(Content&)> fill) {
    fills_.push_back(
        {typeid(Content), [fill = std::move(fill)](void* content) { fill(*static_cast<Content*>(content)); }});
  }
  // Runs what was added for `content`'s type, in the order added.
  template <class Content>
  void fill(Content& content) const {
    for (const Fill& f : fills_)
      if (f.type == typeid(Content)) f.fill(&content);
  }

 private:
  struct Fill {
    std::type_index type;
    std::function<void(void*)> fill;
  };
  std::vector<Fill> fills_;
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
