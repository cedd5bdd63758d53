#pragma once
// The desktop cat's pose state machine. It owns no clock: every call is told
// the time (seconds on a monotonic clock) and the user's idle time.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "PommelboxCore/Text/RawValue.h"

namespace pommelbox {

enum class CatPose : std::uint8_t { sitting, walking, running, lounging, drowsy, sleeping, waking, feeding, affection };

inline constexpr std::array<CatPose, 9> allCatPoses{CatPose::sitting,  CatPose::walking, CatPose::running,
                                                    CatPose::lounging, CatPose::drowsy,  CatPose::sleeping,
                                                    CatPose::waking,   CatPose::feeding, CatPose::affection};

std::string_view toRaw(CatPose pose);
template <>
std::optional<CatPose> fromRaw<CatPose>(std::string_view raw);

// Whether the pose plays a moving animation.
constexpr bool animates(CatPose pose) {
  return pose != CatPose::sitting && pose != CatPose::drowsy && pose != CatPose::sleeping;
}

enum class CatFacing : std::uint8_t { left, right };

class CatBehavior {
 public:
  // Timing of the behaviour. Every value is kept in range on construction
  // and on every later change, so the machine never divides by zero or
  // walks a period shorter than a second.
  class Configuration {
   public:
    Configuration(double drowsyAfter, double sleepAfter, double activeWindow, double walkEvery, double walkFor,
                  double loungeAfter, std::int64_t runEvery);

    double drowsyAfter() const { return drowsyAfter_; }    // at least 1
    double sleepAfter() const { return sleepAfter_; }      // at least drowsyAfter + 1
    double activeWindow() const { return activeWindow_; }  // at least 0
    double walkEvery() const { return walkEvery_; }        // at least 1
    double walkFor() const { return walkFor_; }            // 0...walkEvery
    double loungeAfter() const { return loungeAfter_; }    // at least 1
    std::int64_t runEvery() const { return runEvery_; }    // at least 1

    // Each setter stores the value and brings every field back into range
    // in the same order as the constructor.
    void setDrowsyAfter(double v);
    void setSleepAfter(double v);
    void setActiveWindow(double v);
    void setWalkEvery(double v);
    void setWalkFor(double v);
    void setLoungeAfter(double v);
    void setRunEvery(std::int64_t v);

    bool operator==(const Configuration&) const = default;

   private:
    void clamp();
    double drowsyAfter_, sleepAfter_, activeWindow_, walkEvery_, walkFor_, loungeAfter_;
    std::int64_t runEvery_;
  };

  struct Transient {
    CatPose pose;
    double end;
    bool operator==(const Transient&) const = default;
  };

  explicit CatBehavior(Configuration configuration) : configuration_(configuration) {}

  Configuration& configuration() { return configuration_; }
  const Configuration& configuration() const { return configuration_; }
  CatPose pose() const { return pose_; }
  const std::optional<Transient>& transient() const { return transient_; }

  // Works out the pose for this moment, stores and returns it.
  CatPose update(double now, double idleSeconds, bool reduceMotion, bool lowPower);
  void feed(double now);  // feeding for 4 s
  void pet(double now);   // affection for 2 s
  void reset();

  bool operator==(const CatBehavior&) const = default;

 private:
  Configuration configuration_;
  CatPose pose_ = CatPose::sitting;
  std::optional<Transient> transient_;
};

}  // namespace pommelbox
