/*
 * Models the menu bar's status items and their menus without a screen. StatusBar holds its items
 * weakly, so an item shows only while its owner keeps it, and each item may hold a StatusMenu. The
 * control face drives a menu through open, track, choose and close. Opening asks the delegate for
 * an update and sets tracking; track runs the main loop in event-tracking mode until the time runs
 * out or the menu closes; choosing closes the menu before calling onChoose. Custom rows get fresh
 * ViewHosts for each opening, and hosts that are replaced are retired rather than destroyed while
 * their controls may still be running.
 */
#include "Platform/AppKit/StatusBar.h"

#include <algorithm>

#include "Platform/AppKit/StatusBarControl.h"
#include "Platform/Foundation/MainThread.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Views/View.h"
#include "Platform/Views/ViewHost.h"

namespace platform {

namespace {

// The item's menu, held for the length of a call: opening, tracking and
// choosing run the owner's code, which may give the item another menu and
// so drop the one being worked on.
std::shared_ptr<StatusMenu> heldMenu(const StatusItem& item) { return item.menu(); }

}  // namespace

StatusMenuItem StatusMenuItem::titled(std::string title, Chosen onChoose) {
  StatusMenuItem item;
  item.title = std::move(title);
  item.onChoose = std::move(onChoose);
  return item;
}

StatusMenuItem StatusMenuItem::custom(StatusMenuRowView view) {
  StatusMenuItem item;
  item.view = std::move(view);
  return item;
}

StatusMenuItem StatusMenuItem::separator() {
  StatusMenuItem item;
  // Disabled as well, so choose() refuses it even by index.
  item.kind = Kind::separator;
  item.enabled = false;
  return item;
}

StatusMenu::StatusMenu() = default;
StatusMenu::~StatusMenu() = default;

void StatusMenu::setDelegate(std::weak_ptr<StatusMenuDelegate> delegate) { delegate_ = std::move(delegate); }

void StatusMenu::addItem(StatusMenuItem item) {
  // Out-of-range levels are clamped: 20 becomes 15, and -3 becomes 0.
  item.indentationLevel = std::clamp(item.indentationLevel, 0, 15);
  items_.push_back(std::move(item));
}

void StatusMenu::removeAllItems() {
  items_.clear();
  // A row's control may be what removes the items: its host stays until the
  // menu opens again.
  for (auto& host : hosts_) retired_.push_back(std::move(host));
  hosts_.clear();
}

void StatusMenu::cancelTracking() { close(); }

void StatusMenu::open(WeakRunLoop loop) {
  // Reopening an open menu is a no-op, so the delegate is asked once per opening.
  if (tracking_) return;
  loop_ = loop;
  // Hosts retired during the last opening are freed now, when none of their controls can still be
  // acting.
  retired_.clear();
  if (auto delegate = delegate_.lock()) delegate->menuNeedsUpdate(*this);
  // Rows built before this opening (outside the delegate) get fresh hosts.
  for (auto& host : hosts_) retired_.push_back(std::move(host));
  hosts_.clear();
  tracking_ = true;
}

void StatusMenu::close() {
  if (!tracking_) return;
  tracking_ = false;
  // Only a running track() is stopped: its runUntil returns early.
  if (trackingRuns_ > 0) loop_.stop();
}

double StatusMenu::width() const {
  // The widest custom row sets the width of every row host; the width is 0 when there are no
  // custom rows.
  double width = 0;
  for (const StatusMenuItem& item : items_) {
    if (item.view) width = std::max(width, item.view->size.width);
  }
  return width;
}

views::ViewHost* StatusMenu::rowHost(std::size_t index) {
  if (index >= items_.size() || !items_[index].view) return nullptr;
  // Hosts are made on demand, with one slot per item; the content builder is captured by copy, so
  // it outlives the item.
  if (hosts_.size() < items_.size()) hosts_.resize(items_.size());
  auto& host = hosts_[index];
  if (!host) {
    const StatusMenuRowView& row = *items_[index].view;
    host = std::make_unique<views::ViewHost>(views::Size{width(), row.size.height}, [content = row.content] {
      return content ? content() : views::EmptyView();
    });
  }
  return host.get();
}

MenuTextRow StatusMenu::textRow(std::size_t index) {
  const StatusMenuItem& item = items_.at(index);
  // Precedence runs: explicit text, separator, custom row (a toggle reads as a check row, else its
  // texts are joined by spaces, so "Volume" and "50%" give "Volume 50%"), checked title, then
  // plain action.
  if (item.text) return *item.text;
  if (item.isSeparator()) return MenuTextRow::separator();
  if (item.view) {
    views::ViewHost& host = *rowHost(index);
    if (auto toggle = host.find(views::By::role(views::Role::toggle))) {
      return MenuTextRow::check(toggle->text, toggle->isOn.value_or(false));
    }
    std::string text;
    for (const std::string& part : host.texts()) text += (text.empty() ? "" : " ") + part;
    return MenuTextRow::text(text);
  }
  if (item.checked) return MenuTextRow::check(item.title, true);
  return MenuTextRow::action(item.title);
}

StatusBar::StatusBar(WeakRunLoop mainLoop) : loop_(mainLoop), control_(std::make_unique<Control>(*this)) {}

StatusBar::~StatusBar() = default;

std::shared_ptr<StatusItem> StatusBar::statusItem(double length) {
  assertMainThread("StatusBar::statusItem");
  auto item = std::make_shared<StatusItem>(length);
  // Expired items are pruned on each add, so items_ does not grow with dropped items.
  std::erase_if(items_, [](const std::weak_ptr<StatusItem>& i) { return i.expired(); });
  items_.push_back(item);
  return item;
}

void StatusBar::removeStatusItem(const std::shared_ptr<StatusItem>& item) {
  assertMainThread("StatusBar::removeStatusItem");
  std::erase_if(items_, [&](const std::weak_ptr<StatusItem>& i) { return i.expired() || i.lock() == item; });
}

std::vector<std::shared_ptr<StatusItem>> StatusBar::liveItems() {
  std::vector<std::shared_ptr<StatusItem>> live;
  for (const auto& weak : items_) {
    if (auto item = weak.lock()) live.push_back(std::move(item));
  }
  return live;
}

std::vector<std::shared_ptr<StatusItem>> StatusBar::Control::items() const { return bar_.liveItems(); }

bool StatusBar::Control::openMenu(StatusItem& item) {
  const auto menu = heldMenu(item);
  // With no loop to track it on, a click opens nothing: the delegate is not
  // asked either.
  if (!menu || bar_.loop_.expired()) return false;
  menu->open(bar_.loop_);
  return true;
}

bool StatusBar::Control::isMenuOpen(const StatusItem& item) const { return item.menu() && item.menu()->isTracking(); }

void StatusBar::Control::closeMenu(StatusItem& item) {
  if (const auto menu = heldMenu(item)) menu->close();
}

void StatusBar::Control::track(StatusItem& item, double seconds) {
  const auto menu = heldMenu(item);
  if (!menu || !menu->isTracking()) return;
  // Counted so that close() stops the loop only while this run is active.
  ++menu->trackingRuns_;
  bar_.loop_.runUntil(bar_.loop_.now() + seconds, RunLoop::eventTrackingMode);
  --menu->trackingRuns_;
}

bool StatusBar::Control::choose(StatusItem& item, std::size_t index) {
  const auto menu = heldMenu(item);
  if (!menu || !menu->isTracking() || index >= menu->items().size()) return false;
  // Copied because onChoose may rebuild the menu's items, which would invalidate a reference.
  const StatusMenuItem chosen = menu->items()[index];
  // Custom rows, separators and disabled items are not chosen as a whole.
  if (chosen.isSeparator() || chosen.view || !chosen.enabled) return false;
  menu->close();
  if (chosen.onChoose) chosen.onChoose(chosen);
  return true;
}

bool StatusBar::Control::choose(StatusItem& item, const std::string& title) {
  const auto menu = heldMenu(item);
  if (!menu) return false;
  const auto& items = menu->items();
  // Takes the first plain item with this title; if that item is disabled the call fails, even when
  // a later item with the same title is enabled.
  const auto found = std::find_if(items.begin(), items.end(), [&](const StatusMenuItem& i) {
    return !i.isSeparator() && !i.view && i.title == title;
  });
  return found != items.end() && choose(item, static_cast<std::size_t>(found - items.begin()));
}

views::ViewHost* StatusBar::Control::row(StatusItem& item, std::size_t index) {
  const auto menu = heldMenu(item);
  // Rows exist only while the menu is open.
  if (!menu || !menu->isTracking()) return nullptr;
  return menu->rowHost(index);
}

std::vector<MenuTextRow> StatusBar::Control::textRows(StatusItem& item) {
  std::vector<MenuTextRow> rows;
  const auto menu = heldMenu(item);
  if (!menu || !menu->isTracking()) return rows;
  for (std::size_t i = 0; i < menu->items().size(); ++i) rows.push_back(menu->textRow(i));
  return rows;
}

}  // namespace platform
