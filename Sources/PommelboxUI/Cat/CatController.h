#pragma once
// The desktop cat: a small click-through panel floating over the desktop,
// the pose state machine that picks what the cat does from the user's
// activity, and the timers and system observers that drive both.
//
//   start      observers of sleep, display sleep, the session, the screen
//              lock, the clock and zone, the screens and the motion option;
//              then the cat is shown when the visibility rule allows
//   shown      enabled, and none of: system or displays asleep, session
//              inactive, screen locked, hidden during focus dimming
//   heartbeat  once a second: idle time → pose → clip plan or drawn pose;
//              the badge; the pointer-poll rate
//   stop       the position is saved, every timer and observer stops, the
//              panel closes
//
// Two display modes, fixed for the controller's life: with a sprite library
// the pose becomes a clip plan played frame by frame, and walking or running
// roams the screen with turns and jumps; without one the view draws the
// vector cat, which only slides sideways while walking.
//
// Every time of the cat is seconds of uptime; the only wall-clock value is
// the hour the chime is aimed at. All timers run on the main loop in the
// common modes, so nothing stops while a menu is tracked, and none runs
// while the cat is hidden. Timers and observers hold the controller weakly;
// the destructor stops them.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/AppKit/Window.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Passkey.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Subscription.h"
#include "PommelboxCore/Cat/CatBehavior.h"
#include "PommelboxCore/Cat/CatGeometry.h"
#include "PommelboxCore/Cat/CatRoam.h"
#include "PommelboxCore/Cat/CatTimeline.h"
#include "PommelboxUI/Cat/CatControlling.h"

namespace platform {
class Calendar;
class EventMonitors;
class EventSystem;
class NotificationCenter;
class PowerManagement;
class Screens;
class Timer;
class WindowServer;
class Workspace;
struct Screen;
}  // namespace platform

namespace pommelbox {

class CatSettings;
class CatSpriteLibrary;
class PetView;

class CatController final : public CatControlling, public std::enable_shared_from_this<CatController> {
 public:
  struct Dependencies {
    std::shared_ptr<CatSettings> settings;
    // None: the vector cat.
    std::shared_ptr<CatSpriteLibrary> library;
    std::shared_ptr<platform::WindowServer> windows;
    std::shared_ptr<platform::Screens> screens;
    // Sleep, display sleep, the session and the screen lock; reduce motion.
    std::shared_ptr<platform::Workspace> workspace;
    // The program's own centre: clock and time-zone changes.
    std::shared_ptr<platform::NotificationCenter> notifications;
    // The ages of the user's last events.
    std::shared_ptr<platform::EventSystem> events;
    // The pointer and the pressed buttons.
    std::shared_ptr<platform::EventMonitors> pointer;
    // Low Power Mode.
    std::shared_ptr<platform::PowerManagement> power;
    platform::WeakRunLoop mainRunLoop;
    platform::WeakDispatchQueue mainQueue;
    platform::UptimeClock uptime;
    platform::WallClock now;
    // The user's calendar, asked at each chime; none: the current one.
    std::function<platform::Calendar()> calendar;
    // The chime's hour label; empty: the current locale.
    std::string locale;
    // Uniform in 0...1, for the targets of roaming; none: a seeded source.
    std::function<double()> random;
    // Told the name of each timer that fires ("tick", "updateHitTesting",
    // "showFrame", "moveStep", "frame", "chime"); none: nobody.
    std::function<void(std::string_view)> timerFired;
  };

  static std::shared_ptr<CatController> create(Dependencies dependencies);
  CatController(platform::Passkey<CatController>, Dependencies dependencies);
  ~CatController() override;
  CatController(const CatController&) = delete;
  CatController& operator=(const CatController&) = delete;

  const CatActions& actions() const override { return actions_; }
  void setActions(CatActions actions) override { actions_ = std::move(actions); }
  void start() override;
  void stop() override;
  void settingsChanged() override;
  void setFocusActive(bool active) override;
  void setKeepingAwake(bool awake) override;
  void updateInputLanguage(const std::string& label) override;
  void resetPosition() override;

  // What the cat shows now, for the app's windows list and tests.
  const std::shared_ptr<platform::Window>& panel() const { return panel_; }
  const std::shared_ptr<PetView>& petView() const { return petView_; }
  CatPose pose() const { return behavior_.pose(); }
  const std::string& currentClip() const { return currentClip_; }
  CatFacing facing() const { return facing_; }
  std::optional<int> gazeFrame() const { return gazeFrame_; }
  bool isShown() const;
  // The system asks for reduced motion or saves power: the cat holds still.
  bool motionLimited() const;

 private:
  struct JumpState {
    bool up = true;
    double start = 0;
    double startY = 0;
    double delta = 0;
    CatRoam::Window window;
  };

  // Lifecycle and placement.
  void observe(platform::NotificationCenter& center, const char* name, std::function<void(CatController&)> action);
  bool visible() const;
  void updateVisibility();
  void stopTimers();
  void createWindow();
  void clampPosition();
  double panelHeight(double points) const;
  std::optional<platform::Screen> mainScreen() const;
  void feed();
  void pet();
  void dragChanged(bool active);
  std::shared_ptr<platform::Timer> repeating(double interval, double tolerance, const char* name,
                                             void (CatController::*action)());
  std::shared_ptr<platform::Timer> once(double interval, const char* name, void (CatController::*action)());

  // Heartbeat, poses and playback.
  void tick();
  void displayPose(bool forceRestart);
  void showFrame();
  void frame();
  void adjustPointerInterval();
  bool reduceMotion() const;
  bool lowPower() const;

  // Roaming and jumps.
  std::optional<CatRect> roamArea() const;
  void beginRoam();
  void moveStep();
  void startJump(CatRoam::Jump jump, CatPoint from, double time);
  void updateJump(const JumpState& state, double time);
  void finishJump();

  // Pointer.
  void updateHitTesting();
  void updateGaze();

  // Badges and the chime.
  void refreshBadge();
  void showBadge(const std::string& text);
  void scheduleChime();
  void replanChime();
  void chimeFired();

  // Menu and size.
  void showMenu(const platform::Window::MouseEvent& event);
  void menuSize(std::int64_t tag);
  void menuHide();
  void applySize();

  Dependencies d_;
  CatActions actions_;
  bool keepingAwake_ = false;
  bool focusActive_ = false;
  std::shared_ptr<CatSettings> settings_;
  CatBehavior behavior_;
  std::shared_ptr<platform::Window> panel_;
  std::shared_ptr<PetView> petView_;
  std::vector<platform::Subscription> observers_;
  std::shared_ptr<platform::Timer> heartbeat_;
  std::shared_ptr<platform::Timer> animationTimer_;
  std::shared_ptr<platform::Timer> pointerTimer_;
  double pointerInterval_ = 0.1;
  bool started_ = false;
  bool systemAsleep_ = false;
  bool displayAsleep_ = false;
  bool sessionInactive_ = false;
  bool screenLocked_ = false;
  bool dragging_ = false;
  bool menuOpen_ = false;
  double direction_ = 1;
  double poseStart_ = 0;
  double lastFrame_ = 0;
  double badgeUntil_ = 0;
  std::string inputBadge_;
  bool badgeVisible_ = false;
  std::string timeBadge_;
  double timeBadgeUntil_ = 0;
  std::shared_ptr<platform::Timer> chimeTimer_;
  double chimeTarget_ = 0;  // seconds since 1970
  std::shared_ptr<CatSpriteLibrary> library_;
  std::vector<CatSegment> segments_;
  double segmentsStart_ = 0;
  std::optional<CatPose> previousPose_;
  CatFacing facing_ = CatFacing::right;
  std::string currentClip_;
  std::shared_ptr<platform::Timer> frameTimer_;
  std::shared_ptr<platform::Timer> moveTimer_;
  double lastMove_ = 0;
  bool frozen_ = false;
  std::optional<int> gazeFrame_;
  std::optional<CatPoint> roamTarget_;
  std::optional<JumpState> jump_;
};

}  // namespace pommelbox
