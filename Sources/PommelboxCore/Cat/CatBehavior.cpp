/*
 * Drives the cat's pose machine. Configuration brings its timing fields back into range through
 * clamp after construction and after each setter. update derives the pose from idle time and the
 * clock, but a timed transient pose (waking, feeding, affection) wins until its end passes. feed
 * and pet start such transients, and reset drops them. Pose raw names come from a table indexed by
 * the enum value.
 */
#include "PommelboxCore/Cat/CatBehavior.h"

#include <cmath>

namespace pommelbox {

namespace {

// Must list names in the same order as CatPose's enumerators, since toRaw indexes this array by
// the enum value.
constexpr std::array<std::string_view, 9> kBehaviorRaw{"sitting",  "walking", "running", "lounging", "drowsy",
                                                       "sleeping", "waking",  "feeding", "affection"};

// A NaN fails the comparison and takes the floor, as it should.
double atLeast(double v, double floor) { return v >= floor ? v : floor; }

}  // namespace

std::string_view toRaw(CatPose pose) { return kBehaviorRaw[static_cast<std::size_t>(pose)]; }

template <>
std::optional<CatPose> fromRaw<CatPose>(std::string_view raw) {
  return fromRawAmong(allCatPoses, raw);
}

CatBehavior::Configuration::Configuration(double drowsyAfter, double sleepAfter, double activeWindow, double walkEvery,
                                          double walkFor, double loungeAfter, std::int64_t runEvery)
    : drowsyAfter_(drowsyAfter),
      sleepAfter_(sleepAfter),
      activeWindow_(activeWindow),
      walkEvery_(walkEvery),
      walkFor_(walkFor),
      loungeAfter_(loungeAfter),
      runEvery_(runEvery) {
  clamp();
}

void CatBehavior::Configuration::clamp() {
  drowsyAfter_ = atLeast(drowsyAfter_, 1);
  // drowsyAfter is clamped first so this floor uses its clamped value, e.g. drowsyAfter 0 and
  // sleepAfter 0.5 become 1 and 2.
  sleepAfter_ = atLeast(sleepAfter_, drowsyAfter_ + 1);
  activeWindow_ = atLeast(activeWindow_, 0);
  walkEvery_ = atLeast(walkEvery_, 1);
  walkFor_ = atLeast(walkFor_, 0);
  // Runs after walkEvery is clamped, so the walk never lasts longer than its period.
  if (walkFor_ > walkEvery_) walkFor_ = walkEvery_;
  loungeAfter_ = atLeast(loungeAfter_, 1);
  if (runEvery_ < 1) runEvery_ = 1;
}

void CatBehavior::Configuration::setDrowsyAfter(double v) {
  drowsyAfter_ = v;
  clamp();
}
void CatBehavior::Configuration::setSleepAfter(double v) {
  sleepAfter_ = v;
  clamp();
}
void CatBehavior::Configuration::setActiveWindow(double v) {
  activeWindow_ = v;
  clamp();
}
void CatBehavior::Configuration::setWalkEvery(double v) {
  walkEvery_ = v;
  clamp();
}
void CatBehavior::Configuration::setWalkFor(double v) {
  walkFor_ = v;
  clamp();
}
void CatBehavior::Configuration::setLoungeAfter(double v) {
  loungeAfter_ = v;
  clamp();
}
void CatBehavior::Configuration::setRunEvery(std::int64_t v) {
  runEvery_ = v;
  clamp();
}

CatPose CatBehavior::update(double now, double idleSeconds, bool reduceMotion, bool lowPower) {
  // A negative, infinite or NaN idle time counts as 0, i.e. the user is active.
  const double idle = std::isfinite(idleSeconds) && idleSeconds >= 0 ? idleSeconds : 0;
  // A transient that has not ended overrides every rule below; it ends once now reaches its end.
  if (transient_ && transient_->end > now) return pose_ = transient_->pose;
  transient_.reset();
  // Activity wakes a sleeping cat through a 2 s waking transient, which the check above then
  // returns until it expires.
  if (pose_ == CatPose::sleeping && idle < 2) {
    transient_ = Transient{CatPose::waking, now + 2};
    return pose_ = CatPose::waking;
  }
  const Configuration& c = configuration_;
  if (idle >= c.sleepAfter()) return pose_ = CatPose::sleeping;
  if (idle >= c.drowsyAfter()) return pose_ = CatPose::drowsy;
  if (!reduceMotion && !lowPower && idle < c.activeWindow()) {
    const double phase = std::fmod(now, c.walkEvery());
    if (phase < c.walkFor()) {
      // Period arithmetic stays in doubles: floor() of a double is exact and
      // fmod is exact, so no clock value can overflow an integer conversion.
      const double period = std::floor(std::max(now, 0.0) / c.walkEvery());
      const auto runEvery = static_cast<double>(c.runEvery());
      // The last period of every runEvery is a run. With walkEvery 10 and runEvery 3, now 25 gives
      // period 2 and fmod 2 == 2, so running; now 15 gives period 1, so walking. With runEvery 1
      // every walk is a run.
      const bool run = std::fmod(period, runEvery) == runEvery - 1;
      return pose_ = run ? CatPose::running : CatPose::walking;
    }
  }
  // Also reached when motion is reduced, on low power, or outside the walk window of the period.
  return pose_ = idle >= c.loungeAfter() ? CatPose::lounging : CatPose::sitting;
}

void CatBehavior::feed(double now) {
  transient_ = Transient{CatPose::feeding, now + 4};
  pose_ = CatPose::feeding;
}

void CatBehavior::pet(double now) {
  transient_ = Transient{CatPose::affection, now + 2};
  pose_ = CatPose::affection;
}

void CatBehavior::reset() {
  pose_ = CatPose::sitting;
  transient_.reset();
}

}  // namespace pommelbox
