#pragma once
// The control face of the window server: how tests look at the screen and
// use what it shows. Included by tests and by the stand-in itself, never by
// product code.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/AppKit/Menu.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Views/RenderedImage.h"
#include "Platform/Views/ViewHost.h"

namespace platform {

class WindowServer::Control {
 public:
  // The control face of `server`.
  static Control& of(WindowServer& server) { return *server.control_; }
  explicit Control(WindowServer& server) : server_(server) {}

  // Every window that exists: the visible ones front to back, then the
  // hidden ones in the order they were made.
  std::vector<std::shared_ptr<Window>> windows() const;
  std::vector<std::shared_ptr<Window>> visibleWindows() const;
  // The window a click at `point` reaches: the frontmost visible one whose
  // frame holds the point and that does not let mouse events through. None
  // when the click reaches whatever lies below the app's windows.
  std::shared_ptr<Window> windowAt(ScreenPoint point) const;

  // A window's content, to find its nodes and use its controls as a user would.
  views::ViewHost& content(Window& window);
  // What the window shows at `scale`: its content over its background, at
  // its alpha now, on a transparent ground.
  views::RenderedImage render(Window& window, double scale = 1);

  // The user clicks the window's close box: what close() does. False, and
  // nothing happens, for a window without one (not titled and closable) or
  // one that is not on screen.
  bool clickCloseBox(Window& window);
  // The user drags the window's corner until the content has `size`, held to
  // the window's minimum content size. False for a window that is not resizable.
  bool resizeContent(Window& window, views::Size size);
  // A title-bar accessory's content, to read what it shows.
  std::unique_ptr<views::ViewHost> accessoryContent(const Window::TitlebarAccessory& accessory);

  // The user clicks at `point` (global screen space) of the window, `count`
  // 2 for a double click: a window that can become key becomes it (and a
  // window that is not a non-activating panel activates the app), then the
  // click reaches the content (ViewHost::click). False when the window is not
  // on screen there, lets mouse events through, or nothing there acts.
  bool click(Window& window, ScreenPoint point, int count = 1);
  // The user works the mouse over a window whose content tracks it: a
  // press at `point` reaches the content when the window is on screen,
  // takes mouse events and holds the point; drags and the release go to
  // the window that took the press. The pointer and the pressed buttons
  // follow, as the application's monitors see them. False when nothing
  // reached the content.
  bool mouseDown(Window& window, ScreenPoint point, int clickCount = 1);
  bool mouseDragged(Window& window, ScreenPoint point);
  bool mouseUp(Window& window, ScreenPoint point, int clickCount = 1);
  bool rightMouseDown(Window& window, ScreenPoint point);
  bool otherMouseDown(Window& window, ScreenPoint point);

  // The context menu being tracked; none when none is up.
  std::optional<Menu> contextMenu() const;
  // The user chooses the item reached by `titles` (a submenu's title, then
  // the item's): the tracking ends. False when no menu is up or no enabled
  // item has that path.
  bool pickContextMenuItem(const std::vector<std::string>& titles);
  // The user dismisses the menu; false when none is up.
  bool dismissContextMenu();

  // The user presses a key: the key window's content takes it (through the
  // application's local monitors first, ViewHost::pressKey); with no key
  // window only the monitors see it. Answers whether it was used.
  bool pressKey(std::uint16_t keyCode, std::uint64_t modifierFlags = 0, const std::string& characters = {});
  // The key window, if any.
  std::shared_ptr<Window> keyWindow() const;

  // Another app became active (false), or this one again (true): windows
  // that hide on deactivation leave the screen and come back.
  void setActive(bool active);
  // The user switched the system's appearance.
  void setColorScheme(views::ColorScheme scheme);

 private:
  bool deliverMouse(Window& window, Window::MouseEvent event);
  WindowServer& server_;
};

// The control face of `server`, for tests.
inline WindowServer::Control& controlOf(WindowServer& server) { return WindowServer::Control::of(server); }

}  // namespace platform
