/*
 * Drives the drawer's triggers. refresh() first tears down the hot key, the pointer watcher, the
 * hover tracker and the recorded press, then rebuilds whichever trigger the settings choose. After
 * start(), changes to the settings arrive on the main queue and call refresh() again. Pointer
 * moves feed the hover tracker, whose verdict opens the drawer, closes it or schedules a re-check,
 * while presses and releases carry out the click-outside close. Every handler that calls a member
 * goes through weakly(), so one that fires after destruction does nothing; weak_from_this() works
 * only because create() builds the object with make_shared.
 */
#include "PommelboxUI/Drawer/DrawerCoordinator.h"

#include <cmath>
#include <stdexcept>
#include <utility>
#include <variant>

#include "PommelboxUI/Drawer/DrawerPresenting.h"
#include "PommelboxUI/Drawer/DrawerSettings.h"
#include "PommelboxUI/Drawer/PointerWatching.h"
#include "PommelboxUI/Shared/HotKeyRegistering.h"

namespace pommelbox {

std::shared_ptr<DrawerCoordinator> DrawerCoordinator::create(std::shared_ptr<DrawerSettings> settings,
                                                             std::shared_ptr<DrawerPresenting> presenter,
                                                             std::shared_ptr<PointerWatching> pointer,
                                                             std::shared_ptr<HotKeyRegistering> hotKeys,
                                                             Environment environment) {
  if (!environment.reservations) environment.reservations = HotKeyReservations::create();
  auto coordinator = std::make_shared<DrawerCoordinator>(platform::Passkey<DrawerCoordinator>{}, std::move(settings),
                                                         std::move(presenter), std::move(pointer), std::move(hotKeys),
                                                         std::move(environment));
  // Its key stays the drawer's while the drawer is off or opens otherwise,
  // so that turning it on again finds the key free.
  const std::weak_ptr<DrawerSettings> weak = coordinator->settings_;
  // The lambdas hold the settings weakly, so the reservation keeps them alive no longer than the
  // coordinator does. The first lambda gives the key only while the drawer is on with the hot-key
  // trigger. The second gives it whatever the settings say. Both give nothing once the settings
  // are gone.
  coordinator->reservation_ = coordinator->env_.reservations->hold(
      [weak] {
        const auto held = weak.lock();
        if (!held || !held->enabled() || held->trigger() != DrawerTriggerKind::hotkey)
          return std::vector<ShortcutKey>{};
        return std::vector<ShortcutKey>{held->hotkey()};
      },
      [weak] {
        const auto held = weak.lock();
        return held ? std::vector<ShortcutKey>{held->hotkey()} : std::vector<ShortcutKey>{};
      });
  return coordinator;
}

DrawerCoordinator::DrawerCoordinator(platform::Passkey<DrawerCoordinator>, std::shared_ptr<DrawerSettings> settings,
                                     std::shared_ptr<DrawerPresenting> presenter,
                                     std::shared_ptr<PointerWatching> pointer,
                                     std::shared_ptr<HotKeyRegistering> hotKeys, Environment environment)
    : settings_(std::move(settings)),
      presenter_(std::move(presenter)),
      pointer_(std::move(pointer)),
      hotKeys_(std::move(hotKeys)),
      env_(std::move(environment)) {
  // create() lets this exception through, so no coordinator exists without a main queue.
  if (env_.mainQueue.isNull()) throw std::invalid_argument("the drawer coordinator needs the main queue");
}

DrawerCoordinator::~DrawerCoordinator() {
  // The handlers out there would do nothing any more; take them back anyway
  // so the hot key is free and no monitor keeps running for nobody.
  hotKeys_->unregisterAll();
  pointer_->stop();
}

std::function<void()> DrawerCoordinator::weakly(void (DrawerCoordinator::*member)()) {
  return [weak = weak_from_this(), member] {
    // Once the coordinator is destroyed this is a no-op; during a call, the lock keeps it alive.
    if (const auto self = weak.lock()) ((*self).*member)();
  };
}

void DrawerCoordinator::start() {
  // Dropping the old subscription first keeps a second start() from subscribing twice.
  observers_.clear();
  // Delivered through the main queue, so refresh() sees the change applied.
  observers_.push_back(settings_->objectWillChange().subscribe(weakly(&DrawerCoordinator::refresh), env_.mainQueue));
  refresh();
}

void DrawerCoordinator::stop() {
  observers_.clear();
  hovering_ = false;
  hotKeys_->unregisterAll();
  pointer_->stop();
  tracker_.reset();
  press_.reset();
  presenter_->hide();
}

void DrawerCoordinator::refresh() {
  // Every trigger is torn down first, so each refresh starts from nothing and a change of trigger
  // leaves nothing of the old one behind.
  hotKeys_->unregisterAll();
  pointer_->stop();
  tracker_.reset();
  press_.reset();
  hovering_ = false;

  // This stays true unless the hot-key registration below fails, so the other modes always report
  // the hot key as registered.
  bool registered = true;
  if (!settings_->enabled()) {
    presenter_->hide();
  } else if (settings_->trigger() == DrawerTriggerKind::hotkey) {
    registered = hotKeys_->registerHotKey(settings_->hotkey(), weakly(&DrawerCoordinator::toggle)).has_value();
    // The move handler does nothing here, but presses and releases are still watched so that a
    // click outside closes the drawer.
    pointer_->start(
        false, [] {}, weakly(&DrawerCoordinator::pressed), weakly(&DrawerCoordinator::released));
  } else {
    hovering_ = true;
    pointer_->start(true, weakly(&DrawerCoordinator::pointerMoved), weakly(&DrawerCoordinator::pressed),
                    weakly(&DrawerCoordinator::released));
  }
  hotkeyRegistered_.set(registered);
}

void DrawerCoordinator::pointerMoved() {
  const DrawerTriggerKind trigger = settings_->trigger();
  // A re-check scheduled before stop() must not bring the drawer back.
  if (!hovering_ || trigger == DrawerTriggerKind::hotkey || !settings_->enabled()) return;
  const std::optional<DrawerScreen> screen = env_.screenUnderMouse();
  if (!screen) return;

  // keepOpen is computed from the hot zone and the panel's frame, and stays empty while the panel
  // has no frame.
  const std::optional<ScreenRect> zone = DrawerGeometry::hotZone(trigger, screen->frame, screen->notchWidth);
  std::optional<ScreenRect> keepOpen;
  if (const std::optional<ScreenRect> panel = presenter_->frame()) keepOpen = DrawerGeometry::hoverRegion(zone, *panel);

  // Asked one by one: the world is read in a fixed order.
  const ScreenPoint mouse = env_.mouseLocation();
  const bool isOpen = presenter_->isShown();
  const bool dragging = env_.isDraggingFiles();
  const bool button = env_.buttonDown();
  const double now = env_.now();
  const DrawerHoverAction action = tracker_.update(mouse, zone, keepOpen, isOpen, dragging, button, now);

  if (const auto* check = std::get_if<drawer_hover::Check>(&action)) {
    // Earlier re-checks are not cancelled: each one simply evaluates afresh.
    env_.schedule(check->after, weakly(&DrawerCoordinator::pointerMoved));
  } else if (std::holds_alternative<drawer_hover::Open>(action)) {
    // Opens from hovering pass false as the last argument; toggle() passes true.
    presenter_->show(trigger, *screen, false);
  } else if (std::holds_alternative<drawer_hover::Close>(action)) {
    presenter_->hide();
    // Resetting the tracker makes the next approach start from scratch.
    tracker_.reset();
  }
}

void DrawerCoordinator::pressed() {
  const ScreenPoint point = env_.mouseLocation();
  const std::optional<ScreenRect> panel = presenter_->frame();
  // When the panel has no frame, every press counts as outside.
  press_ = Press{point, !panel || !panel->contains(point)};
}

void DrawerCoordinator::released() {
  // Every release consumes the press, even when the checks below return early.
  const std::optional<Press> press = std::exchange(press_, std::nullopt);
  if (!presenter_->isShown()) return;
  const std::optional<ScreenRect> panel = presenter_->frame();
  if (!panel || !press || !press->outside) return;

  const ScreenPoint mouse = env_.mouseLocation();
  if (panel->contains(mouse)) return;
  // Example: a press at (100, 100) and a release at (103, 104) travel exactly 5, which is not
  // under clickSlop, so the drawer stays open. A release at (103, 103) travels about 4.24 and
  // closes it.
  if (std::hypot(mouse.x - press->point.x, mouse.y - press->point.y) < clickSlop) {
    presenter_->hide();
    tracker_.reset();
  }
}

void DrawerCoordinator::toggle() {
  if (presenter_->isShown()) {
    presenter_->hide();
    return;
  }
  // With no screen under the mouse, the toggle does nothing.
  if (const std::optional<DrawerScreen> screen = env_.screenUnderMouse()) {
    presenter_->show(settings_->trigger(), *screen, true);
  }
}

}  // namespace pommelbox
