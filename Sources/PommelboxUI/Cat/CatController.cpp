/*
 * Builds the desktop cat controller, wires it to system notifications and screen changes, and
 * manages the floating panel's life, visibility and placement. create checks the required services
 * and supplies a seeded random source. start registers observers that set the sleep, display,
 * session and lock flags and then re-run updateVisibility. updateVisibility either hides the panel
 * and stops every timer, or creates the panel and starts the heartbeat, chime and pointer timers.
 * Every observer and timer callback holds the controller through a weak pointer, and stop saves
 * the origin, tears everything down and resets the playback state.
 */
#include "PommelboxUI/Cat/CatController.h"

#include <algorithm>
#include <random>
#include <stdexcept>

#include "Platform/AppKit/Screens.h"
#include "Platform/AppKit/Workspace.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "PommelboxCore/Cat/CatGaze.h"
#include "PommelboxUI/Cat/CatSettings.h"
#include "PommelboxUI/Cat/CatSpriteLibrary.h"
#include "PommelboxUI/Cat/PetView.h"

namespace pommelbox {

namespace {

// Positional values for CatBehavior's configuration; the inline names mark which field each value
// fills, so reordering that configuration's fields would silently change their meaning here.
CatBehavior::Configuration catTiming() {
  return {/*drowsyAfter*/ 45, /*sleepAfter*/ 120, /*activeWindow*/ 15, /*walkEvery*/ 40,
          /*walkFor*/ 12,     /*loungeAfter*/ 20, /*runEvery*/ 3};
}

// The window system's "ignores cycle" collection behaviour, which the
// window layer does not name.
constexpr platform::Window::CollectionBehavior ignoresCycle = 1u << 6;

}  // namespace

// Throws std::invalid_argument unless every required service is present; only library, calendar,
// locale, random and timerFired may be left empty.
std::shared_ptr<CatController> CatController::create(Dependencies dependencies) {
  if (!dependencies.settings || !dependencies.windows || !dependencies.screens || !dependencies.workspace ||
      dependencies.notifications == nullptr || !dependencies.events || !dependencies.pointer || !dependencies.power ||
      dependencies.mainRunLoop.isNull() || dependencies.mainQueue.isNull() || !dependencies.uptime || !dependencies.now)
    throw std::invalid_argument("CatController needs every service but the sprite library");
  // With no random source, a 64-bit Mersenne Twister with a fixed seed feeds a uniform [0, 1)
  // distribution, so roaming targets repeat from run to run. The lambda shares ownership of the
  // engine, so copies of the function keep drawing from one sequence.
  if (!dependencies.random) {
    auto engine = std::make_shared<std::mt19937_64>(0x5eed);
    dependencies.random = [engine] { return std::uniform_real_distribution<double>(0, 1)(*engine); };
  }
  // The passkey lets only create reach the public constructor, so each controller is owned by a
  // shared_ptr and weak_from_this works in its callbacks.
  return std::make_shared<CatController>(platform::Passkey<CatController>{}, std::move(dependencies));
}

// settings_ and library_ copy their pointers out of d_, which is already moved in because it is
// declared first.
CatController::CatController(platform::Passkey<CatController>, Dependencies dependencies)
    : d_(std::move(dependencies)), settings_(d_.settings), behavior_(catTiming()), library_(d_.library) {}

// Stops timers and drops the observer subscriptions, then hides and closes any panel; unlike stop,
// this does not save the origin.
CatController::~CatController() {
  stopTimers();
  observers_.clear();
  if (panel_) {
    panel_->orderOut();
    panel_->close();
  }
}

// MARK: Start and stop

void CatController::observe(platform::NotificationCenter& center, const char* name,
                            std::function<void(CatController&)> action) {
  // The callback runs on the main queue and captures only a weak pointer, so a notification that
  // arrives after the controller is gone is ignored rather than keeping it alive. Clearing
  // observers_ is how observation ends.
  std::weak_ptr<CatController> weak = weak_from_this();
  observers_.push_back(center.addObserver(name, nullptr, d_.mainQueue,
                                          [weak, action = std::move(action)](const platform::Notification&) {
                                            if (const auto self = weak.lock()) action(*self);
                                          }));
}

void CatController::start() {
  // A second call while started returns at once, so observers are never registered twice.
  if (started_) return;
  started_ = true;
  using W = platform::Workspace;
  platform::NotificationCenter& workspace = d_.workspace->notificationCenter();
  platform::NotificationCenter& distributed = d_.workspace->distributedCenter();
  // Builds an action that sets one visibility flag through a member pointer and re-checks
  // visibility; for example, willSleep sets systemAsleep_ to true, which hides the cat.
  const auto flag = [](bool CatController::*field, bool value) {
    return [field, value](CatController& self) {
      self.*field = value;
      self.updateVisibility();
    };
  };
  observe(workspace, W::willSleepNotification, flag(&CatController::systemAsleep_, true));
  observe(workspace, W::didWakeNotification, flag(&CatController::systemAsleep_, false));
  observe(workspace, W::screensDidSleepNotification, flag(&CatController::displayAsleep_, true));
  observe(workspace, W::screensDidWakeNotification, flag(&CatController::displayAsleep_, false));
  observe(workspace, W::sessionDidResignActiveNotification, flag(&CatController::sessionInactive_, true));
  observe(workspace, W::sessionDidBecomeActiveNotification, flag(&CatController::sessionInactive_, false));
  // Clock, time-zone and wake events re-aim the chime, because its timer counts uptime while its
  // target is a wall-clock hour.
  observe(*d_.notifications, platform::NotificationCenter::systemClockDidChangeNotification,
          [](CatController& self) { self.replanChime(); });
  observe(*d_.notifications, platform::NotificationCenter::systemTimeZoneDidChangeNotification,
          [](CatController& self) { self.replanChime(); });
  // didWake has two observers: the one above clears systemAsleep_, and this one re-aims the chime.
  observe(workspace, W::didWakeNotification, [](CatController& self) { self.replanChime(); });
  observe(distributed, W::screenIsLockedNotification, flag(&CatController::screenLocked_, true));
  observe(distributed, W::screenIsUnlockedNotification, flag(&CatController::screenLocked_, false));
  std::weak_ptr<CatController> weak = weak_from_this();
  // A change in screen layout pulls the panel back onto a visible frame before visibility is
  // re-checked, using the same weak capture as observe.
  observers_.push_back(d_.screens->didChangeScreenParameters().subscribe(
      [weak] {
        if (const auto self = weak.lock()) {
          self->clampPosition();
          self->updateVisibility();
        }
      },
      d_.mainQueue));
  // A change in the display options runs a heartbeat at once, so the frozen state follows the
  // motion setting without waiting for the next second.
  observe(workspace, W::accessibilityDisplayOptionsDidChangeNotification, [](CatController& self) { self.tick(); });
  // Shows the cat right away if the visibility rule already allows it.
  updateVisibility();
}

void CatController::stop() {
  if (!started_) return;
  // The origin is saved before the panel closes, so the next start restores it through
  // savedOrigin.
  if (panel_) settings_->saveOrigin({panel_->frame().x, panel_->frame().y});
  stopTimers();
  observers_.clear();
  if (panel_) {
    panel_->orderOut();
    panel_->close();
    panel_.reset();
    petView_.reset();
  }
  started_ = false;
  // Playback and behaviour state are cleared so that the next start plans its clips from scratch
  // instead of resuming an old plan.
  behavior_.reset();
  dragging_ = false;
  segments_.clear();
  previousPose_.reset();
  currentClip_.clear();
  jump_.reset();
  roamTarget_.reset();
}

// MARK: Visibility

bool CatController::visible() const {
  // Focus hides the cat only when the hide-during-focus setting is on; each of the other flags
  // hides it on its own.
  return settings_->enabled() && !systemAsleep_ && !displayAsleep_ && !sessionInactive_ && !screenLocked_ &&
         !(settings_->hideDuringFocus() && focusActive_);
}

bool CatController::isShown() const { return started_ && visible(); }

void CatController::updateVisibility() {
  if (!started_) return;
  // Hiding stops every timer and cancels a drag but keeps the panel, so showing again reuses it.
  if (!visible()) {
    stopTimers();
    if (panel_) panel_->orderOut();
    dragging_ = false;
    return;
  }
  // createWindow returns early when a panel exists, and each timer starts only if absent, so
  // repeated calls never stack timers.
  createWindow();
  panel_->orderFront();
  // The heartbeat fires every second with 0.2 s tolerance.
  if (!heartbeat_) heartbeat_ = repeating(1.0, 0.2, "tick", &CatController::tick);
  if (!chimeTimer_) scheduleChime();
  if (!pointerTimer_)
    pointerTimer_ =
        repeating(pointerInterval_, 0.3 * pointerInterval_, "updateHitTesting", &CatController::updateHitTesting);
  // An immediate tick sets the pose now instead of a second later.
  tick();
  // In sprite mode with no frame already pending, the current plan's frame is drawn.
  if (library_ && !frameTimer_) showFrame();
}

// Both timer helpers run in the common modes and capture the controller weakly. On each firing,
// the helper first reports the timer's name to timerFired, if set, and then calls the member
// function.
std::shared_ptr<platform::Timer> CatController::repeating(double interval, double tolerance, const char* name,
                                                          void (CatController::*action)()) {
  std::weak_ptr<CatController> weak = weak_from_this();
  auto timer = d_.mainRunLoop.addTimer(
      interval, true,
      [weak, name, action] {
        if (const auto self = weak.lock()) {
          if (self->d_.timerFired) self->d_.timerFired(name);
          ((*self).*action)();
        }
      },
      platform::RunLoop::commonModes);
  timer->setTolerance(tolerance);
  return timer;
}

// One-shot counterpart of repeating; it sets no tolerance, so callers that need one set it on the
// returned timer.
std::shared_ptr<platform::Timer> CatController::once(double interval, const char* name,
                                                     void (CatController::*action)()) {
  std::weak_ptr<CatController> weak = weak_from_this();
  return d_.mainRunLoop.addTimer(
      interval, false,
      [weak, name, action] {
        if (const auto self = weak.lock()) {
          if (self->d_.timerFired) self->d_.timerFired(name);
          ((*self).*action)();
        }
      },
      platform::RunLoop::commonModes);
}

void CatController::stopTimers() {
  // Invalidates and nulls all six timers, so the null checks in updateVisibility, displayPose and
  // showFrame restart them later.
  for (auto* timer : {&heartbeat_, &animationTimer_, &pointerTimer_, &frameTimer_, &moveTimer_, &chimeTimer_}) {
    if (*timer) (*timer)->invalidate();
    timer->reset();
  }
}

// MARK: The panel

double CatController::panelHeight(double side) const { return library_ ? side : side * 195 / 200; }

void CatController::createWindow() {
  if (panel_) return;
  const double width = points(settings_->catSize());
  // Sprite mode uses a square panel; the vector cat's panel is 195/200 of its width, so a
  // 200-point cat gets a 195-point panel.
  const double height = panelHeight(width);
  panel_ = makePetPanel(*d_.windows, {0, 0, width, height});
  // The controller closes the panel itself and keeps its pointer afterward, so closing must not
  // release the window.
  panel_->setReleasedWhenClosed(false);
  panel_->setBackgroundColor(platform::views::Color::clear);
  panel_->setOpaque(false);
  panel_->setHasShadow(false);
  panel_->setHidesOnDeactivate(false);
  panel_->setLevel(platform::Window::floatingLevel);
  // Floats above normal windows, joins every space, and sets the ignores-cycle bit defined above.
  panel_->setCollectionBehavior(platform::Window::canJoinAllSpaces | ignoresCycle);
  // Click-through until the pointer poll finds the pointer over the cat.
  panel_->setIgnoresMouseEvents(true);

  // The view's callbacks capture the controller weakly, so the view it owns does not keep it
  // alive.
  petView_ = std::make_shared<PetView>(platform::views::Size{width, height});
  petView_->keepingAwake = keepingAwake_;
  std::weak_ptr<CatController> weak = weak_from_this();
  petView_->onFeed = [weak] {
    if (const auto self = weak.lock()) self->feed();
  };
  petView_->onPet = [weak] {
    if (const auto self = weak.lock()) self->pet();
  };
  petView_->onDrag = [weak](bool active) {
    if (const auto self = weak.lock()) self->dragChanged(active);
  };
  petView_->onMenu = [weak](const platform::Window::MouseEvent& event) {
    if (const auto self = weak.lock()) self->showMenu(event);
  };
  petView_->attach(panel_);

  // A saved origin is restored and then clamped in case the screens changed; with none,
  // resetPosition places the cat near the main screen's bottom-right corner.
  if (const auto origin = settings_->savedOrigin()) {
    panel_->setFrameOrigin(*origin);
    clampPosition();
  } else {
    resetPosition();
  }
}

std::optional<platform::Screen> CatController::mainScreen() const { return d_.screens->mainScreen(); }

// Picks the screen whose visible frame overlaps the panel most, falling back to the main screen,
// then clamps the origin so the panel lies inside that frame.
void CatController::clampPosition() {
  if (!panel_) return;
  const CatRect frame = panel_->frame();
  std::optional<platform::Screen> target;
  double largest = 0;
  for (const platform::Screen& screen : d_.screens->screens()) {
    const CatRect common = screen.visibleFrame.intersection(frame);
    if (common.isNull()) continue;
    const double area = common.width * common.height;
    // The earlier of equal screens wins.
    if (area > 0 && area > largest) {
      largest = area;
      target = screen;
    }
  }
  if (!target) target = mainScreen();
  if (!target) return;
  const CatRect& vf = target->visibleFrame;
  // For example, a 100-wide panel at x = 1900 on a visible frame spanning 0 to 1920 is pulled back
  // to x = 1820.
  panel_->setFrameOrigin({PetGeometry::clamp(frame.minX(), vf.minX(), vf.maxX() - frame.width),
                          PetGeometry::clamp(frame.minY(), vf.minY(), vf.maxY() - frame.height)});
}

void CatController::resetPosition() {
  settings_->clearOrigin();
  const auto screen = mainScreen();
  if (!screen || !panel_) return;
  const CatRect& vf = screen->visibleFrame;
  // The panel sits 20 points in from the right edge and 8 points up from the bottom of the visible
  // frame; it is then clamped and saved as the new origin.
  panel_->setFrameOrigin({vf.maxX() - panel_->frame().width - 20, vf.minY() + 8});
  clampPosition();
  settings_->saveOrigin({panel_->frame().x, panel_->frame().y});
}

// MARK: Requests

void CatController::settingsChanged() { updateVisibility(); }

void CatController::setFocusActive(bool active) {
  // The focus state matters only when hideDuringFocus is on, but visibility is re-checked either
  // way.
  focusActive_ = active;
  updateVisibility();
}

void CatController::setKeepingAwake(bool awake) {
  // The flag is stored even with no view yet, because createWindow copies it into any view made
  // later.
  keepingAwake_ = awake;
  if (petView_) {
    petView_->keepingAwake = awake;
    petView_->setNeedsDisplay();
  }
}

void CatController::feed() {
  // Ignored while hidden; forceRestart replans the pose's clips even when the pose is unchanged.
  if (!visible()) return;
  behavior_.feed(d_.uptime());
  displayPose(true);
}

void CatController::pet() {
  if (!visible()) return;
  behavior_.pet(d_.uptime());
  displayPose(true);
}

void CatController::dragChanged(bool active) {
  // Only the end of a drag clamps the panel and saves the origin; the start of a drag only sets
  // the flag that pauses walking and the chime.
  dragging_ = active;
  if (active) return;
  clampPosition();
  if (panel_) settings_->saveOrigin({panel_->frame().x, panel_->frame().y});
}

}  // namespace pommelbox
