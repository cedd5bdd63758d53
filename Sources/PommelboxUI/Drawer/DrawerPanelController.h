#pragma once
// The drawer's window: a borderless non-activating panel at the status-window
// level on every space, hosting the drawer view. It shows and hides the
// drawer for the coordinator: showing refreshes the tabs' data, places the
// panel under the menu bar and fades it in; hiding writes a waiting memo,
// empties the filter and fades it out. While the drawer is shown a key
// monitor lets Escape, Return, the arrows and typing work without the mouse.
//
// The panel takes the keyboard only once it has been shown; a drawer opened
// by the pointer comes to the front without taking the keyboard from the
// application in front, and its monitor lets every key pass until the user
// clicks into it.
//
// Main thread only. Callbacks it gives away (the monitor, the fade's end, the
// deferred focus) hold it weakly, so it lives in a shared_ptr (see create()).

#include <memory>
#include <optional>

#include "Platform/Events/EventMonitors.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Passkey.h"
#include "PommelboxUI/Drawer/DrawerPresenting.h"
#include "PommelboxUI/Drawer/DrawerTabsModel.h"
#include "PommelboxUI/Drawer/DrawerView.h"

namespace platform {
class Window;
class WindowServer;
}  // namespace platform

namespace pommelbox {

class DrawerPanelController final : public DrawerPresenting,
                                    public std::enable_shared_from_this<DrawerPanelController> {
 public:
  static constexpr double fadeIn = 0.15;
  static constexpr double fadeOut = 0.12;

  struct Dependencies {
    std::shared_ptr<platform::WindowServer> windows;
    // The app's local monitors, where the drawer's keys are watched.
    std::shared_ptr<platform::EventMonitors> monitors;
    // Where the deferred focus step runs; required.
    platform::WeakDispatchQueue mainQueue;
    DrawerViewContext view;
  };

  // No panel until the first show. Throws std::invalid_argument without
  // the windows, the monitors or the main queue.
  static std::shared_ptr<DrawerPanelController> create(DrawerContent content, Dependencies dependencies);
  ~DrawerPanelController() override;

  bool isShown() const override { return isShown_; }
  // While shown; none during the fade-out.
  std::optional<ScreenRect> frame() const override;
  void show(DrawerTriggerKind kind, const DrawerScreen& screen, bool focusSearch) override;
  void hide() override;

  // None before the first show.
  const std::shared_ptr<platform::Window>& panel() const { return panel_; }
  bool keyMonitorInstalled() const { return keyMonitor_.has_value(); }

 public:
  DrawerPanelController(platform::Passkey<DrawerPanelController>, DrawerContent content, Dependencies dependencies);

 private:
  platform::Window& ensurePanel();
  // Puts the keyboard focus into the first text field unless a text control
  // is being edited already.
  void focusTextInput();
  void installKeyMonitor();
  void removeKeyMonitor();
  std::optional<platform::AppEvent> handleKey(const platform::AppEvent& event);

  DrawerContent content_;
  Dependencies deps_;
  std::shared_ptr<platform::Window> panel_;
  bool allowsKey_ = false;
  std::optional<platform::EventMonitorToken> keyMonitor_;
  bool isShown_ = false;
};

}  // namespace pommelbox
