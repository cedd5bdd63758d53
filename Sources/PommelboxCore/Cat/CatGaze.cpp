/*
 * Hit testing and gaze for the cat. The alpha mask maps a view point to a cell of the frame's
 * alpha grid, and the hit shape tests two ellipses in a fixed 200 by 195 drawing space. The gaze
 * picks one of nine eye frames from the pointer's direction.
 */
#include "PommelboxCore/Cat/CatGaze.h"

#include <cmath>
#include <limits>

namespace pommelbox {

std::optional<CatAlphaMask> CatAlphaMask::make(std::int64_t width, std::int64_t height,
                                               std::vector<std::uint8_t> alpha) {
  if (width <= 0 || height <= 0) return std::nullopt;
  // A product beyond the integer range cannot equal any list's length.
  if (width > std::numeric_limits<std::int64_t>::max() / height) return std::nullopt;
  if (alpha.size() != static_cast<std::uint64_t>(width * height)) return std::nullopt;
  return CatAlphaMask(width, height, std::move(alpha));
}

bool CatAlphaMask::contains(CatPoint p, CatViewSize size, std::uint8_t threshold) const {
  if (!(size.width > 0) || !(size.height > 0)) return false;
  if (!(p.x >= 0 && p.x < size.width && p.y >= 0 && p.y < size.height)) return false;
  const auto w = static_cast<double>(width_);
  const auto h = static_cast<double>(height_);
  // Both products lie in [0, side), so the conversions cannot overflow.
  const std::int64_t column = std::min(width_ - 1, static_cast<std::int64_t>(w * (p.x / size.width)));
  const std::int64_t row = std::min(height_ - 1, static_cast<std::int64_t>(h * (1 - p.y / size.height)));
  return alpha_[static_cast<std::size_t>(row * width_ + column)] >= threshold;
}

bool CatHitShape::contains(CatPoint p, CatViewSize size) {
  if (!(size.width > 0) || !(size.height > 0)) return false;
  const double x = p.x / size.width * 200;
  const double y = p.y / size.height * 195;
  const auto inside = [&](double cx, double cy, double rx, double ry) {
    const double a = (x - cx) / rx;
    const double b = (y - cy) / ry;
    return a * a + b * b <= 1;
  };
  // A point hits when it lies in either ellipse; centres and radii are in the 200 by 195 space set
  // up above.
  return inside(100, 96, 75, 66) || inside(110, 40, 72, 40);
}

int CatGaze::frame(CatPoint from, CatPoint to, double deadZone) {
  const double dx = to.x - from.x;
  const double dy = to.y - from.y;
  // Offsets shorter than deadZone, or not finite, keep the eyes centered.
  if (!std::isfinite(dx) || !std::isfinite(dy) || std::sqrt(dx * dx + dy * dy) < deadZone) return center;
  // A side counts only when it is over twice the other: dx 10, dy 3 gives row 3 and column 2,
  // frame 5; dx 0, dy 5 (pointer above, y up) gives frame 1.
  const int row = std::fabs(dx) * 0.5 > std::fabs(dy) ? 3 : (dy > 0 ? 0 : 6);
  const int column = std::fabs(dy) * 0.5 > std::fabs(dx) ? 1 : (dx < 0 ? 0 : 2);
  return row + column;
}

double PetGeometry::clamp(double value, double lower, double upper) {
  const double a = value <= lower ? lower : value;
  // An upper below lower becomes lower; a NaN value fails both comparisons and is returned
  // unchanged.
  const double b = lower <= upper ? upper : lower;
  return b < a ? b : a;
}

}  // namespace pommelbox
