/*
 * Roaming math for the cat, with no state kept between calls. pickTarget draws candidate points
 * from the caller's random source, and step moves toward a target at a speed. facing and nextJump
 * decide turning and jumping from offsets, while airborneWindow and ease time a jump.
 */
#include "PommelboxCore/Cat/CatRoam.h"

#include <cmath>
#include <numeric>

namespace pommelbox::CatRoam {

namespace {

double unit(double v) {
  // Random values outside 0...1 are pinned to an edge, so the candidate never leaves the area.
  if (!(v > 0)) return 0;  // also NaN
  return v > 1 ? 1 : v;
}

}  // namespace

CatPoint pickTarget(CatPoint from, CatRect area, const std::function<double()>& random) {
  // A negative side reaches back from the origin, as in any standardised
  // rectangle; only a side of no length (or NaN) leaves nothing to roam in.
  const double width = std::fabs(area.width);
  const double height = std::fabs(area.height);
  if (!(width > 0) || !(height > 0)) return from;
  const double minX = area.width < 0 ? area.x + area.width : area.x;
  const double minY = area.height < 0 ? area.y + area.height : area.y;
  CatPoint candidate = from;
  for (int i = 0; i < 8; ++i) {
    const double u = unit(random());
    const double v = unit(random());
    candidate = {minX + width * u, minY + height * v};
    // Only the first seven candidates are tested against minTravel; the eighth is returned
    // whatever its distance.
    if (i < 7 && std::hypot(candidate.x - from.x, candidate.y - from.y) >= minTravel) return candidate;
  }
  return candidate;
}

Step step(CatPoint from, CatPoint to, double speed, double dt) {
  const double dx = to.x - from.x;
  const double dy = to.y - from.y;
  const double distance = std::hypot(dx, dy);
  if (!(speed >= 0)) speed = 0;
  if (!(dt >= 0)) dt = 0;
  if (distance <= arrival) return {to, true};
  const double travel = speed * dt;
  // Moves by travel along the line: from (0,0) to (30,40), distance 50, speed 100, dt 0.1 gives
  // travel 10 and the point (6,8). Once travel covers the distance, the target is returned as
  // reached.
  if (distance > travel) return {{from.x + dx * travel / distance, from.y + dy * travel / distance}, false};
  return {to, true};
}

CatFacing facing(double toward, CatFacing current, double deadZone) {
  // Offsets within deadZone keep the current facing, so small movements do not flip the cat.
  if (std::fabs(toward) >= deadZone) return toward > 0 ? CatFacing::right : CatFacing::left;
  return current;
}

std::optional<Jump> nextJump(CatPoint from, CatPoint to) {
  const double dy = to.y - from.y;
  if (std::isnan(dy) || std::fabs(dy) <= jumpThreshold) return std::nullopt;
  // The height is capped at jumpReach: dy 200 gives an up jump of 110, while dy -50 gives none
  // because 50 does not exceed 70.
  return Jump{dy > 0, std::min(std::fabs(dy), jumpReach)};
}

Window airborneWindow(std::span<const double> durations) {
  const std::size_t n = durations.size();
  if (n == 0) return {0, 0};
  if (n == 1) return {0, durations[0]};
  if (n == 2) return {0, durations[0] + durations[1]};
  const double total = std::accumulate(durations.begin(), durations.end(), 0.0);
  // The cat is in the air from the end of the first frame to the start of the last: durations 0.1,
  // 0.2, 0.3 give 0.1...0.3.
  return {durations[0], total - durations[n - 1]};
}

double ease(double t) {
  if (!(t > 0))
    t = 0;
  else if (t > 1)
    t = 1;
  // Smoothstep: t 0.5 gives 0.5, t 0.25 gives 0.15625; NaN counts as 0.
  return t * t * (3 - 2 * t);
}

}  // namespace pommelbox::CatRoam
