#pragma once
// The status bar: the items a program puts into the menu bar, each a button
// (an image, template or not, a title, a tooltip and an accessibility label)
// that opens its menu.
//
// Status menus. The owner of a menu gives it a delegate, which is asked to
// bring the menu up to date just before each opening (menuNeedsUpdate), so
// a menu rebuilt there always shows the state at the moment it opens. Its
// items extend the plain menu items (Menu.h) with a symbol, an indentation,
// a represented action, a custom row drawn by a view-layer view, and how the
// row reads as a line of text (MenuText.h).
//
// Tracking. An open menu is being tracked: the program's main loop runs in
// event-tracking mode meanwhile, so timers of the default mode wait.
// Choosing an item closes the menu, then calls the item's `onChoose` with
// it; the controls inside a custom row act without closing the menu, unless
// their owner cancels tracking. Nothing is drawn on a screen: the control
// face (StatusBarControl.h) opens menus, chooses items, uses custom rows
// through a ViewHost and reads the buttons, as a user would see them.
//
// Everything here runs on the main thread.

#include <any>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/AppKit/Menu.h"
#include "Platform/AppKit/MenuText.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Views/DrawnImage.h"
#include "Platform/Views/Geometry.h"

namespace platform {

class StatusBar;
class StatusMenu;

namespace views {
class View;
class ViewHost;
}  // namespace views

// A row drawn by a view tree instead of a title: it fills `size` and grows
// with the menu's width.
struct StatusMenuRowView {
  std::function<views::View()> content;
  views::Size size;
};

struct StatusMenuItem : MenuItem {
  using Chosen = std::function<void(const StatusMenuItem&)>;

  // A symbol drawn before the title, as a template (none: no image).
  std::optional<std::string> symbol;
  // Levels of indentation of the title, 0 to 15.
  int indentationLevel = 0;
  // What the owner wants handed back when the item is chosen (its action).
  std::any representedAction;
  // A custom row: shown instead of the title, symbol and state, never
  // chosen as a whole (its controls act).
  std::optional<StatusMenuRowView> view;
  // Called after the menu closed, with the item chosen.
  Chosen onChoose;
  // How the row reads as a line of text; none: as its look says (see
  // textRow()).
  std::optional<MenuTextRow> text;

  static StatusMenuItem titled(std::string title, Chosen onChoose = {});
  static StatusMenuItem custom(StatusMenuRowView view);
  static StatusMenuItem separator();
};

class StatusMenuDelegate {
 public:
  virtual ~StatusMenuDelegate() = default;
  // The menu is about to open: the time to bring its items up to date.
  virtual void menuNeedsUpdate(StatusMenu& menu) = 0;
};

class StatusMenu {
 public:
  StatusMenu();
  ~StatusMenu();
  StatusMenu(const StatusMenu&) = delete;
  StatusMenu& operator=(const StatusMenu&) = delete;

  // Held weakly: a delegate that is gone is not asked.
  void setDelegate(std::weak_ptr<StatusMenuDelegate> delegate);

  const std::vector<StatusMenuItem>& items() const { return items_; }
  void addItem(StatusMenuItem item);
  void removeAllItems();

  // Whether the menu is open.
  bool isTracking() const { return tracking_; }
  // Closes the open menu without choosing anything.
  void cancelTracking();

 private:
  friend class StatusBar;
  void open(WeakRunLoop loop);
  void close();
  double width() const;
  views::ViewHost* rowHost(std::size_t index);
  MenuTextRow textRow(std::size_t index);

  std::weak_ptr<StatusMenuDelegate> delegate_;
  std::vector<StatusMenuItem> items_;
  // The custom rows of the open menu, by item index.
  std::vector<std::unique_ptr<views::ViewHost>> hosts_;
  // Hosts of rows gone while one of their controls may still be acting.
  std::vector<std::unique_ptr<views::ViewHost>> retired_;
  bool tracking_ = false;
  int trackingRuns_ = 0;  // runs of the loop in tracking mode for this menu
  WeakRunLoop loop_;
};

class StatusBarButton {
 public:
  // None: no image. A template image is drawn in the menu bar's own colour.
  const std::optional<views::DrawnImage>& image() const { return image_; }
  void setImage(std::optional<views::DrawnImage> image) { image_ = std::move(image); }
  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  const std::string& toolTip() const { return toolTip_; }
  void setToolTip(std::string toolTip) { toolTip_ = std::move(toolTip); }
  const std::string& accessibilityLabel() const { return accessibilityLabel_; }
  void setAccessibilityLabel(std::string label) { accessibilityLabel_ = std::move(label); }

 private:
  std::optional<views::DrawnImage> image_;
  std::string title_;
  std::string toolTip_;
  std::string accessibilityLabel_;
};

class StatusItem {
 public:
  explicit StatusItem(double length) : length_(length) {}
  StatusItem(const StatusItem&) = delete;
  StatusItem& operator=(const StatusItem&) = delete;

  double length() const { return length_; }
  StatusBarButton& button() { return button_; }
  const StatusBarButton& button() const { return button_; }
  // The menu a click on the button opens; none: the click opens nothing.
  const std::shared_ptr<StatusMenu>& menu() const { return menu_; }
  void setMenu(std::shared_ptr<StatusMenu> menu) { menu_ = std::move(menu); }

 private:
  double length_;
  StatusBarButton button_;
  std::shared_ptr<StatusMenu> menu_;
};

class StatusBar {
 public:
  class Control;  // the face tests use the menu bar with: StatusBarControl.h

  // The item's width follows what its button shows.
  static constexpr double variableLength = -1;

  // Menus are tracked on `mainLoop`; once it is gone, none opens.
  explicit StatusBar(WeakRunLoop mainLoop);
  ~StatusBar();
  StatusBar(const StatusBar&) = delete;
  StatusBar& operator=(const StatusBar&) = delete;

  // A new item at the end of the bar, shown while its owner holds it.
  std::shared_ptr<StatusItem> statusItem(double length = variableLength);
  void removeStatusItem(const std::shared_ptr<StatusItem>& item);

 private:
  friend class Control;
  // The items shown, in the order they were made.
  std::vector<std::shared_ptr<StatusItem>> liveItems();

  WeakRunLoop loop_;
  std::vector<std::weak_ptr<StatusItem>> items_;
  std::unique_ptr<Control> control_;
};

}  // namespace platform
