#pragma once
// The control face of the status bar: how tests (and the app's own
// text-screen dump) use the menu bar as a user would. Included by tests and
// by the stand-ins themselves, never by product code.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "Platform/AppKit/StatusBar.h"
#include "Platform/Views/ViewHost.h"

namespace platform {

class StatusBar::Control {
 public:
  // The control face of `bar`.
  static Control& of(StatusBar& bar) { return *bar.control_; }
  explicit Control(StatusBar& bar) : bar_(bar) {}

  // The items shown, in the order they were made.
  std::vector<std::shared_ptr<StatusItem>> items() const;

  // A click on the item's button: its menu's delegate brings the menu up to
  // date, then the menu is open. False when the item has no menu, or the
  // bar's loop is gone: then nothing opens.
  bool openMenu(StatusItem& item);
  bool isMenuOpen(const StatusItem& item) const;
  // A click outside the open menu: it closes, nothing chosen.
  void closeMenu(StatusItem& item);
  // Keeps the open menu open for `seconds` while the main loop runs in
  // event-tracking mode; returns when the time is up or the menu closes.
  void track(StatusItem& item, double seconds);

  // Chooses an item of the open menu, as a click on it: false when the menu
  // is not open or the item is a separator, a custom row or disabled. The
  // menu closes before the item's onChoose runs.
  bool choose(StatusItem& item, std::size_t index);
  // The first item with that title.
  bool choose(StatusItem& item, const std::string& title);
  // The host of a custom row of the open menu, to use its controls; null
  // for other rows or a closed menu.
  views::ViewHost* row(StatusItem& item, std::size_t index);

  // The open menu's rows as lines of text (MenuText.h).
  std::vector<MenuTextRow> textRows(StatusItem& item);

 private:
  StatusBar& bar_;
};

// The control face of `bar`, for tests.
inline StatusBar::Control& controlOf(StatusBar& bar) { return StatusBar::Control::of(bar); }

}  // namespace platform
