// The cat's heartbeat, the display of its poses and the playback of its
// clip plans; roaming and jumps.

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "Platform/AppKit/Screens.h"
#include "Platform/AppKit/Workspace.h"
#include "Platform/Events/EventSystem.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Power/PowerManagement.h"
#include "PommelboxUI/Cat/CatController.h"
#include "PommelboxUI/Cat/CatSpriteLibrary.h"
#include "PommelboxUI/Cat/PetView.h"

namespace pommelbox {

namespace {

using platform::EventType;

// What counts as the user being active.
constexpr std::array<EventType, 9> activityEvents{
    EventType::keyDown,       EventType::flagsChanged,     EventType::mouseMoved,
    EventType::leftMouseDown, EventType::rightMouseDown,   EventType::otherMouseDown,
    EventType::scrollWheel,   EventType::leftMouseDragged, EventType::rightMouseDragged};

// Roaming speeds in sprite mode for walking and running; vectorSpeed is the vector cat's sideways
// slide.
constexpr double walkingSpeed = 36;  // points per second
constexpr double runningSpeed = 78;
constexpr double vectorSpeed = 27;
constexpr double stepLimit = 0.1;  // the longest time one step may cover
// Horizontal distance to the target below which the cat keeps its facing rather than turning.
constexpr double turnDeadZone = 12;
// Extra height at the middle of a jump, added through the sine term in updateJump.
constexpr double jumpArc = 10;

// substr stops at the end of the text, so a prefix longer than the text simply fails to match.
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// A step's time: a stall, or a clock set back, never makes a leap.
double stepSpan(double dt) { return std::clamp(std::isfinite(dt) ? dt : 0.0, 0.0, stepLimit); }

}  // namespace

bool CatController::reduceMotion() const { return d_.workspace->accessibilityDisplayShouldReduceMotion(); }
bool CatController::lowPower() const { return d_.power->isLowPowerModeEnabled(); }
// Either reduced motion or Low Power Mode freezes sprite playback and stops the vector animation.
bool CatController::motionLimited() const { return reduceMotion() || lowPower(); }

// MARK: Heartbeat

void CatController::tick() {
  if (!visible()) return;
  // Idle time is the shortest age across the nine activity types, starting from neverSeen; a key
  // press 30 s ago and a mouse move 5 s ago give 5.
  double idle = platform::EventSystem::neverSeen;
  for (const EventType type : activityEvents)
    idle = std::min(idle, d_.events->secondsSinceLastEvent(platform::EventSourceStateID::combinedSession, type));
  behavior_.update(d_.uptime(), idle, reduceMotion(), lowPower());
  // Without forceRestart, the clips are replanned only when the pose has changed.
  displayPose(false);
  refreshBadge();
  adjustPointerInterval();
}

void CatController::displayPose(bool forceRestart) {
  if (!petView_) return;
  const double now = d_.uptime();
  const CatPose pose = behavior_.pose();
  // In sprite mode, a pose change or a forced restart replans the clips, starting or ending
  // roaming for walking and running; otherwise, only a change in the frozen state redraws.
  if (library_) {
    const bool wasFrozen = frozen_;
    frozen_ = motionLimited();
    if (jump_) {
      // A heartbeat never replaces the plan of a jump in the air.
      if (frozen_) showFrame();
      return;
    }
    if (!previousPose_ || *previousPose_ != pose || forceRestart) {
      if (pose == CatPose::walking || pose == CatPose::running) {
        if (!roamTarget_ || !panel_) {
          beginRoam();
        } else {
          // An existing target is kept, and only the facing is turned toward it.
          facing_ = CatRoam::facing(roamTarget_->x - panel_->frame().x, facing_, turnDeadZone);
        }
      } else {
        roamTarget_.reset();
      }
      segments_ = CatClipPlanner::plan(pose, previousPose_, facing_);
      segmentsStart_ = now;
      previousPose_ = pose;
      petView_->pose = pose;
      showFrame();
    } else if (frozen_ != wasFrozen) {
      showFrame();
    }
    return;
  }
  // In vector mode, a pose change restarts the drawing phase, and the 24 fps timer runs only while
  // the pose animates and moves and motion is not limited.
  if (petView_->pose != pose || forceRestart) {
    petView_->pose = pose;
    poseStart_ = now;
    petView_->phase = 0;
    petView_->setNeedsDisplay();
  }
  // A pose whose picture stands still needs no frames unless the cat slides.
  const bool moves = pose == CatPose::walking || petView_->changesWithPhase();
  if (animates(pose) && moves && !motionLimited()) {
    if (!animationTimer_) {
      lastFrame_ = now;
      animationTimer_ = repeating(1.0 / 24, 0.005, "frame", &CatController::frame);
    }
  } else if (animationTimer_) {
    animationTimer_->invalidate();
    animationTimer_.reset();
  }
}

void CatController::showFrame() {
  if (frameTimer_) frameTimer_->invalidate();
  frameTimer_.reset();
  if (!library_ || !petView_) return;
  const double now = d_.uptime();
  // A frozen cat holds the plan's start instead of advancing with time.
  const double elapsed = frozen_ ? 0 : now - segmentsStart_;
  const auto position = CatTimeline::position(segments_, elapsed, library_->manifest());
  if (!position) {
    // The view draws the cat in its pose; no frame follows.
    petView_->setSprite(nullptr);
    petView_->mask = nullptr;
    petView_->setNeedsDisplay();
    return;
  }
  // A jump ends when its plan finishes or motion freezes.
  if (jump_ && (frozen_ || position->finished)) {
    finishJump();
    return;
  }
  currentClip_ = std::string(position->clip);
  std::string clip = currentClip_;
  std::int64_t index = position->frame;
  // While idle with a gaze frame, the gaze clip's frame is drawn in place of idle, but only if the
  // library has that clip.
  if (clip == "idle" && gazeFrame_ && !frozen_ && library_->manifest().clip("gaze") != nullptr) {
    clip = "gaze";
    index = *gazeFrame_;
  }
  auto sprite = library_->image(clip, index);
  petView_->mask = sprite ? library_->mask(clip, index) : nullptr;
  petView_->setSprite(std::move(sprite));
  petView_->setNeedsDisplay();

  // The next frame is scheduled from the plan, with delays below 10 ms raised to 10 ms.
  if (!frozen_ && position->untilNextFrame)
    frameTimer_ = once(std::max(0.01, *position->untilNextFrame), "showFrame", &CatController::showFrame);

  // The move timer runs at 30 Hz while a walk_ or run_ clip or a jump is under way and motion is
  // not frozen.
  const bool moving = startsWith(currentClip_, "walk_") || startsWith(currentClip_, "run_") || jump_.has_value();
  if (moving && !frozen_) {
    if (!moveTimer_) {
      lastMove_ = now;
      moveTimer_ = repeating(1.0 / 30, 0.005, "moveStep", &CatController::moveStep);
    }
  } else if (moveTimer_) {
    moveTimer_->invalidate();
    moveTimer_.reset();
  }
}

void CatController::frame() {
  if (!petView_ || !panel_) return;
  const double now = d_.uptime();
  const double dt = now - lastFrame_;
  lastFrame_ = now;
  petView_->phase = now - poseStart_;
  // The vector cat slides only while walking. For example, dt = 1/24 s moves 27/24, or about 1.1
  // points, and any dt above 0.1 s is capped at 2.7 points.
  if (behavior_.pose() == CatPose::walking && !dragging_ && !menuOpen_) {
    std::optional<platform::Screen> screen = panel_->screen();
    if (!screen) screen = mainScreen();
    if (screen) {
      const CatRect frame = panel_->frame();
      double x = frame.x + direction_ * vectorSpeed * stepSpan(dt);
      const double minX = screen->visibleFrame.minX();
      const double maxX = screen->visibleFrame.maxX() - frame.width;
      // Reaching either edge turns direction_ back inward, and the max on maxX keeps the clamp
      // range valid when the panel is wider than the screen.
      if (x <= minX || x >= maxX) direction_ = x >= maxX ? -1 : 1;
      x = std::min(std::max(x, minX), std::max(minX, maxX));
      panel_->setFrameOrigin({x, frame.y});
      petView_->facingRight = direction_ > 0;
    }
  }
  petView_->setNeedsDisplay();
}

void CatController::adjustPointerInterval() {
  // The pointer is polled every 0.5 s while the cat sleeps and every 0.1 s otherwise; the timer is
  // rebuilt only when the interval changes.
  const double interval = behavior_.pose() == CatPose::sleeping ? 0.5 : 0.1;
  if (interval == pointerInterval_) return;
  pointerInterval_ = interval;
  if (pointerTimer_) pointerTimer_->invalidate();
  pointerTimer_ = repeating(interval, 0.3 * interval, "updateHitTesting", &CatController::updateHitTesting);
}

// MARK: Roaming

std::optional<CatRect> CatController::roamArea() const {
  if (!panel_) return std::nullopt;
  std::optional<platform::Screen> screen = panel_->screen();
  if (!screen) screen = mainScreen();
  if (!screen) return std::nullopt;
  const CatRect& vf = screen->visibleFrame;
  const CatRect frame = panel_->frame();
  // The range of panel origins that keeps the whole panel on its screen's visible frame, which is
  // zero-sized when the panel is larger than that frame.
  return CatRect{vf.minX(), vf.minY(), std::max(0.0, vf.width - frame.width), std::max(0.0, vf.height - frame.height)};
}

void CatController::beginRoam() {
  const auto area = roamArea();
  if (!panel_ || !area) {
    roamTarget_.reset();
    return;
  }
  const CatPoint origin{panel_->frame().x, panel_->frame().y};
  const CatPoint target = CatRoam::pickTarget(origin, *area, d_.random);
  roamTarget_ = target;
  // Also on arrival, where no new plan follows: the walk on screen keeps
  // its side until the next plan, which then starts toward the new target
  // without a turn clip. Playing the edge turn for every arrival would stop
  // the cat at each target, and it would seldom get anywhere in the 12 s a
  // walk lasts.
  facing_ = CatRoam::facing(target.x - origin.x, facing_, turnDeadZone);
}

// Each 30 Hz step does one of four things: it advances a jump, starts a jump across a large height
// gap, plays a turn when the target lies behind, or walks toward the target at the pose's speed,
// picking a new target on arrival.
void CatController::moveStep() {
  if (!panel_ || !library_) return;
  const double now = d_.uptime();
  const double dt = now - lastMove_;
  lastMove_ = now;
  if (jump_) {
    updateJump(*jump_, now);
    return;
  }
  // The cat stands still while it is dragged or its menu is open.
  if (dragging_ || menuOpen_) return;
  const auto area = roamArea();
  if (!area) return;
  const CatPoint origin{panel_->frame().x, panel_->frame().y};
  if (!roamTarget_) {
    beginRoam();
    if (!roamTarget_) return;
  }
  CatPoint target = *roamTarget_;
  const double dy = target.y - origin.y;
  if (std::fabs(dy) > CatRoam::jumpThreshold) {
    const bool up = dy > 0;
    if (library_->manifest().clip(up ? "jump_up" : "jump_down") != nullptr) {
      // The jump height is capped at jumpReach; if a gap remains after landing, a later step jumps
      // again toward the same target.
      startJump({up, std::min(std::fabs(dy), CatRoam::jumpReach)}, origin, now);
      return;
    }
    // Without the clip the height is given up and the walk goes on level.
    target = {target.x, origin.y};
    roamTarget_ = target;
  }
  const double dx = target.x - origin.x;
  // For example, a cat facing right with dx = -30 plays the edge turn, flips facing_ and does not
  // move on this step.
  if (std::fabs(dx) >= turnDeadZone &&
      ((dx > 0 && facing_ == CatFacing::left) || (dx <= 0 && facing_ == CatFacing::right))) {
    segments_ = CatClipPlanner::edgeTurn(facing_, behavior_.pose() == CatPose::running);
    segmentsStart_ = now;
    facing_ = facing_ == CatFacing::left ? CatFacing::right : CatFacing::left;
    showFrame();
    return;
  }
  const double speed = behavior_.pose() == CatPose::running ? runningSpeed : walkingSpeed;
  const CatRoam::Step step = CatRoam::step(origin, target, speed, stepSpan(dt));
  panel_->setFrameOrigin(
      {std::clamp(step.point.x, area->minX(), area->maxX()), std::clamp(step.point.y, area->minY(), area->maxY())});
  if (step.arrived) beginRoam();
}

void CatController::startJump(CatRoam::Jump jump, CatPoint from, double time) {
  if (!library_) return;
  const CatSpriteClip* clip = library_->manifest().clip(jump.isUp() ? "jump_up" : "jump_down");
  if (clip == nullptr) return;
  // Records the start time, height and the clip's airborne window; from here on, moveStep routes
  // every step to updateJump until finishJump runs.
  jump_ = JumpState{jump.isUp(), time, from.y, jump.delta(), CatRoam::airborneWindow(clip->durations)};
  segments_ = CatClipPlanner::jump(jump.isUp());
  segmentsStart_ = time;
  showFrame();
}

void CatController::updateJump(const JumpState& state, double time) {
  // While the panel is dragged, it stays where the user puts it.
  if (dragging_) return;
  const auto area = roamArea();
  if (!area) return;
  // Progress p runs from 0 to 1 across the airborne window and is held at 0 before it, with the
  // span floored at 0.01 s. The height follows the smoothstep 3p² − 2p³ of delta plus a sine arc,
  // so p = 0.5 gives startY + delta/2 + 10.
  const double span = std::max(state.window.end - state.window.start, 0.01);
  double p = ((time - state.start) - state.window.start) / span;
  p = p <= 0 ? 0 : std::min(p, 1.0);
  const double y = state.startY + state.delta * (3 - 2 * p) * p * p + jumpArc * std::sin(std::numbers::pi * p);
  panel_->setFrameOrigin({panel_->frame().x, std::clamp(y, area->minY(), area->maxY())});
}

void CatController::finishJump() {
  if (jump_ && panel_) {
    // Places the panel at the full landing height unless it is dragged; clearing previousPose_
    // then makes the forced displayPose replan the current pose from scratch.
    const double landing = jump_->startY + jump_->delta;
    const auto area = roamArea();
    if (area && !dragging_)
      panel_->setFrameOrigin({panel_->frame().x, std::clamp(landing, area->minY(), area->maxY())});
  }
  jump_.reset();
  previousPose_.reset();
  displayPose(true);
}

}  // namespace pommelbox
