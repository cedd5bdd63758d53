#pragma once
// Geometry of the cat's roaming over the screen and the tops of windows:
// targets, steps, facing, jumps and their timing. Pure functions; randomness
// comes from the caller.

#include <functional>
#include <span>
#include <utility>

#include "PommelboxCore/Cat/CatBehavior.h"
#include "PommelboxCore/Cat/CatGeometry.h"

namespace pommelbox::CatRoam {

inline constexpr double jumpThreshold = 70;  // a height difference above this needs a jump
inline constexpr double jumpReach = 110;     // the highest jump
inline constexpr double arrival = 8;         // a target this close counts as reached
inline constexpr double minTravel = 140;     // wanted least distance of a new target

struct Jump {
  bool up = true;
  double height = 0;  // not negative
  bool isUp() const { return up; }
  double delta() const { return up ? height : -height; }
  bool operator==(const Jump&) const = default;
};

struct Step {
  CatPoint point;
  bool arrived = false;
  bool operator==(const Step&) const = default;
};

struct Window {
  double start = 0;
  double end = 0;
  bool operator==(const Window&) const = default;
};

// A point inside `area` at least minTravel from `from` when one of seven
// random candidates is; else the eighth candidate. `from` when the area has
// a side that is not positive.
CatPoint pickTarget(CatPoint from, CatRect area, const std::function<double()>& random);
Step step(CatPoint from, CatPoint to, double speed, double dt);
CatFacing facing(double toward, CatFacing current, double deadZone);
std::optional<Jump> nextJump(CatPoint from, CatPoint to);
// When the cat is in the air during a jump clip with these frame durations.
Window airborneWindow(std::span<const double> durations);
// Smoothstep of t clamped into 0...1.
double ease(double t);

}  // namespace pommelbox::CatRoam
