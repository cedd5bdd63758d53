#pragma once
// Puts the app into the menu bar: the one status item, its button kept in
// step with the status menu's model (at every change announcement and every
// 30 s), and the status menu, built afresh each time it opens from the
// model's menu state (MenuBuilder decides the rows; this turns each into a
// menu item).
//
// Every chosen row goes to StatusMenuModel::perform, which hands it to the
// part that claims it. A checkbox row performs its action and closes the
// menu; the focus-level slider performs each value as it is dragged and
// leaves the menu open.
//
// Main thread only. The model's announcements, the timer and the rows' controls
// hold the controller weakly, so it must live in a shared_ptr (see create()).

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Platform/AppKit/StatusBar.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Passkey.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Subscription.h"
#include "Platform/Views/Color.h"
#include "Platform/Views/DrawnImage.h"
#include "Platform/Views/Font.h"
#include "PommelboxUI/StatusMenu/MenuAction.h"
#include "PommelboxUI/StatusMenu/MenuRow.h"
#include "PommelboxUI/StatusMenu/StatusItemAppearance.h"

namespace platform {
class Timer;
}  // namespace platform

namespace pommelbox {

class StatusMenuModel;

class StatusItemController final : public platform::StatusMenuDelegate,
                                   public std::enable_shared_from_this<StatusItemController> {
 public:
  static constexpr double refreshInterval = 30;
  // Header rows and the filled part of the level slider.
  static constexpr platform::views::Color headerColor = platform::views::Color::sRGB(0.094, 0.467, 0.949);
  // The level row's size, and the least width its slider keeps beside a wide
  // checkbox.
  static constexpr double levelRowWidth = 280;
  static constexpr double levelRowHeight = 26;
  static constexpr double minimumSliderWidth = 60;
  // The fonts of the menu's text rows: the status line's, the section
  // headers' and the menu's own.
  static std::vector<platform::views::Font> fonts();

  struct Dependencies {
    std::shared_ptr<StatusMenuModel> model;
    std::shared_ptr<platform::StatusBar> statusBar;
    platform::WeakRunLoop mainLoop;         // the refresh timer
    platform::WeakDispatchQueue mainQueue;  // the model's announcements
    // The rows of the menu at each opening; empty: the model's menu state as
    // MenuBuilder lays it out (a preview or a test gives rows of its own).
    std::function<std::vector<MenuRow>()> rows;
  };

  // Takes a new item from the status bar, gives it its menu, shows the
  // model's state on its button and starts following the model. Throws
  // std::invalid_argument when a dependency is missing.
  static std::shared_ptr<StatusItemController> create(Dependencies dependencies);
  ~StatusItemController() override;

  const std::shared_ptr<platform::StatusItem>& statusItem() const { return item_; }
  const std::shared_ptr<platform::StatusMenu>& menu() const { return menu_; }

  // StatusMenuDelegate: the menu is about to open.
  void menuNeedsUpdate(platform::StatusMenu& menu) override;

  // One row of the menu as a menu item (also what the render tool draws).
  platform::StatusMenuItem makeItem(const MenuRow& menuRow);
  // What a chosen item does; an item whose represented action is not a
  // MenuAction is ignored.
  void itemClicked(const platform::StatusMenuItem& item);

  // The button's image for an appearance: the pill of its badge (tinted
  // while keep-awake runs), else the symbol drawn with the keep-awake tint
  // or the focus bar when one of them is on, else the plain symbol as a
  // template. None for a symbol the system does not know.
  static std::optional<platform::views::DrawnImage> buttonImage(const StatusItemAppearance& appearance);

 public:
  StatusItemController(platform::Passkey<StatusItemController>, Dependencies dependencies);

 private:
  void refresh();
  void start();
  platform::StatusMenuItem clickableItem(std::string title, const MenuAction& action);
  platform::StatusMenuItem checkboxItem(const std::string& title, const MenuAction& action, bool isOn);
  platform::StatusMenuItem levelItem(const std::string& title, const MenuAction& action, bool isOn, double level);
  // Performs the row's action, then closes the menu.
  std::function<void(bool)> checkboxHandler(const MenuAction& action);

  std::shared_ptr<StatusMenuModel> model_;
  std::shared_ptr<platform::StatusBar> statusBar_;
  std::function<std::vector<MenuRow>()> rows_;
  platform::WeakRunLoop mainLoop_;
  platform::WeakDispatchQueue mainQueue_;
  std::shared_ptr<platform::StatusItem> item_;
  std::shared_ptr<platform::StatusMenu> menu_;
  platform::Subscription cancellable_;
  std::shared_ptr<platform::Timer> refreshTimer_;
};

}  // namespace pommelbox
