#pragma once
// Decides when the drawer opens and closes. With the hot-key trigger it
// registers the drawer's global hot key, which toggles the drawer; with a
// corner or notch trigger it watches the pointer and asks the hover tracker.
// In both modes a short click outside the shown drawer closes it.
//
// Main thread only. Every handler it gives away holds it weakly, so it must
// live in a shared_ptr (see create()).

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Passkey.h"
#include "Platform/Foundation/Published.h"
#include "Platform/Foundation/Subscription.h"
#include "PommelboxCore/Drawer/DrawerGeometry.h"
#include "PommelboxCore/Keys/ShortcutKey.h"
#include "PommelboxUI/Shared/HotKeyReservations.h"

namespace pommelbox {

class DrawerPresenting;
class DrawerSettings;
class HotKeyRegistering;
class PointerWatching;

class DrawerCoordinator : public platform::ObservableObject, public std::enable_shared_from_this<DrawerCoordinator> {
 public:
  // What the coordinator asks of the world; each is called on the main thread.
  struct Environment {
    std::function<std::optional<DrawerScreen>()> screenUnderMouse;
    std::function<ScreenPoint()> mouseLocation;
    std::function<double()> now;  // seconds on a monotonic clock
    std::function<bool()> isDraggingFiles;
    std::function<bool()> buttonDown;  // any mouse button
    // Runs the action once on the main queue after the delay in seconds.
    std::function<void(double, std::function<void()>)> schedule;
    // The main queue, where changes of the settings reach the coordinator;
    // required (std::invalid_argument without it).
    platform::WeakDispatchQueue mainQueue;
    // Where the drawer's key is reserved from the moment it is made (claimed
    // always, active while the drawer is on and opens by it), and where the
    // other features' keys are found; none: a registry of its own.
    std::shared_ptr<HotKeyReservations> reservations;
  };

  struct Press {
    ScreenPoint point;
    bool outside = false;  // not inside the panel's frame
    bool operator==(const Press&) const = default;
  };

  // A travel of the pointer between press and release shorter than this is
  // a click; a longer one is a drag and leaves the drawer open.
  static constexpr double clickSlop = 5;
  static constexpr double dwell = 0.25;
  static constexpr double closeDelay = 0.4;

  // Registers nothing until start().
  static std::shared_ptr<DrawerCoordinator> create(std::shared_ptr<DrawerSettings> settings,
                                                   std::shared_ptr<DrawerPresenting> presenter,
                                                   std::shared_ptr<PointerWatching> pointer,
                                                   std::shared_ptr<HotKeyRegistering> hotKeys, Environment environment);
  ~DrawerCoordinator() override;

  const std::shared_ptr<DrawerSettings>& settings() const { return settings_; }

  // False only while the hot-key trigger is active and the system refused
  // the hot key.
  bool hotkeyRegistered() const { return hotkeyRegistered_.get(); }

  // Follows every change of the settings from now on, and applies them once.
  void start();
  // Removes every trigger, forgets the hover and the press, hides the drawer.
  void stop();
  // Rebuilds the triggers from the settings. Never shows the drawer; hides
  // it only when the drawer is off.
  void refresh();

  // Handlers of the pointer watcher, the hot key and scheduled re-checks.
  void pointerMoved();
  void pressed();
  void released();
  void toggle();

  // What the drawer's hot key must not take: every other holder's keys, in
  // the order they were reserved. A fresh list each time; it may hold
  // duplicates.
  std::vector<ShortcutKey> hotkeyConflicts() const { return reservation_.othersClaimed(); }

  const DrawerHoverTracker& tracker() const { return tracker_; }
  const std::optional<Press>& press() const { return press_; }

 public:
  DrawerCoordinator(platform::Passkey<DrawerCoordinator>, std::shared_ptr<DrawerSettings> settings,
                    std::shared_ptr<DrawerPresenting> presenter, std::shared_ptr<PointerWatching> pointer,
                    std::shared_ptr<HotKeyRegistering> hotKeys, Environment environment);

 private:
  // A handler that calls `member` while the coordinator lives.
  std::function<void()> weakly(void (DrawerCoordinator::*member)());

  std::shared_ptr<DrawerSettings> settings_;
  std::shared_ptr<DrawerPresenting> presenter_;
  std::shared_ptr<PointerWatching> pointer_;
  std::shared_ptr<HotKeyRegistering> hotKeys_;
  Environment env_;
  platform::Published<bool> hotkeyRegistered_{this, true};
  DrawerHoverTracker tracker_{dwell, closeDelay};
  std::optional<Press> press_;
  bool hovering_ = false;  // the pointer is watched for the hot zone
  std::vector<platform::Subscription> observers_;
  HotKeyReservations::Reservation reservation_;
};

}  // namespace pommelbox
