#pragma once
// The one settings window of the app, built at its first show() and kept
// for the life of the process: closing only orders it out, and the next
// show() brings back the same window with the same selection and tree.
// What the modules ask of it beyond their panes travels with the panes'
// registrations (PaneRegistration.h): what to observe, what to do when it
// closes (cancel a trigger-key capture, stop recording) and when it is
// shown at a pane (start recording at the diagnostics pane).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/AppKit/Window.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Passkey.h"
#include "Platform/Foundation/Published.h"
#include "Platform/Foundation/Subscription.h"
#include "PommelboxUI/Features/PaneRegistration.h"
#include "PommelboxUI/Features/SettingsPane.h"

namespace platform {
class NotificationCenter;
class OpenPanel;
class Workspace;
}  // namespace platform

namespace pommelbox {

class SettingsWindowController final {
 public:
  static constexpr double contentWidth = 940;
  static constexpr double contentHeight = 600;
  static constexpr double minimumContentHeight = 520;

  struct Dependencies {
    std::shared_ptr<platform::WindowServer> windows;
    // Where the window's will-close notification is posted, and the main
    // queue its handler runs on.
    std::shared_ptr<platform::NotificationCenter> notifications;
    platform::WeakDispatchQueue mainQueue;
    // Opens the About pane's feedback page.
    std::shared_ptr<platform::Workspace> workspace;
    // What the panes choose folders and apps with.
    std::shared_ptr<platform::OpenPanel> openPanel;
    // The panes the sidebar lists, as the modules registered them.
    PaneTable panes;
    // The app's version, in the title bar.
    std::string version;
    // The app's resources, whose icon the About pane shows; none: no icon.
    std::optional<std::string> resources;
  };

  static std::shared_ptr<SettingsWindowController> create(Dependencies dependencies);

  SettingsWindowController(platform::Passkey<SettingsWindowController>, Dependencies dependencies);
  SettingsWindowController(const SettingsWindowController&) = delete;
  SettingsWindowController& operator=(const SettingsWindowController&) = delete;

  // Selects `pane` when one is given (none keeps the selection), builds the
  // window the first time, brings it front, runs what the registration of
  // the pane shown asks for then, and activates the app.
  void show(std::optional<SettingsPane> pane = std::nullopt);

  const std::shared_ptr<SettingsNavigation>& navigation() const { return navigation_; }
  // The panes the sidebar lists, in its order.
  std::vector<SettingsPane> panes() const;
  const std::shared_ptr<platform::Window>& window() const { return window_; }

  // The title bar's "v" and the version, at its trailing end.
  static platform::Window::TitlebarAccessory versionAccessory(const std::string& version);

 private:
  void build();

  Dependencies deps_;
  PaneTable panes_;
  std::shared_ptr<SettingsNavigation> navigation_;
  std::shared_ptr<platform::Window> window_;
  platform::Subscription closeObserver_;  // registered once, with the window
};

}  // namespace pommelbox
