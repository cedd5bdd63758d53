#pragma once
// Pointer geometry of the cat: which eye frame looks toward the pointer,
// whether a point hits the cat (by its body shape or by the alpha of the
// shown frame), and a clamp. Pure, allocation-free functions.

#include <cstdint>
#include <optional>
#include <vector>

#include "PommelboxCore/Cat/CatGeometry.h"

namespace pommelbox {

class CatAlphaMask {
 public:
  // None unless both sides are positive and there is exactly one value per cell.
  static std::optional<CatAlphaMask> make(std::int64_t width, std::int64_t height, std::vector<std::uint8_t> alpha);

  std::int64_t width() const { return width_; }
  std::int64_t height() const { return height_; }
  const std::vector<std::uint8_t>& alpha() const { return alpha_; }  // row-major, row 0 at the top

  // Whether `p`, measured in a frame of `size` with y growing upward, falls
  // on a cell at least as opaque as `threshold`.
  bool contains(CatPoint p, CatViewSize size, std::uint8_t threshold) const;

  bool operator==(const CatAlphaMask&) const = default;

 private:
  CatAlphaMask(std::int64_t width, std::int64_t height, std::vector<std::uint8_t> alpha)
      : width_(width), height_(height), alpha_(std::move(alpha)) {}
  std::int64_t width_;
  std::int64_t height_;
  std::vector<std::uint8_t> alpha_;
};

namespace CatHitShape {
// Whether `p` lies on the cat's body drawn in a frame of `size`.
bool contains(CatPoint p, CatViewSize size);
}  // namespace CatHitShape

namespace CatGaze {
inline constexpr int center = 4;  // looking straight ahead
// One of nine eye frames, row by row: 0 1 2 looking up, 3 4 5 level,
// 6 7 8 looking down, left to right.
int frame(CatPoint from, CatPoint to, double deadZone);
}  // namespace CatGaze

namespace PetGeometry {
// `value` within lower...upper; an upper bound below the lower counts as the
// lower; a NaN value passes through.
double clamp(double value, double lower, double upper);
}  // namespace PetGeometry

}  // namespace pommelbox
