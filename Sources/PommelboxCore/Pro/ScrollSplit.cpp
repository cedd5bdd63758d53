/*
 * Negates all six scroll deltas, and refuses when an integer delta is the lowest 64-bit value.
 */
#include "PommelboxCore/Pro/ScrollSplit.h"

#include <limits>

namespace pommelbox {

namespace {

// Both zeros give 0.0, so -0.0 never comes out.
double negatedToPositiveZero(double value) { return value == 0 ? 0.0 : -value; }

}  // namespace

std::optional<ScrollValues> ScrollValues::inverted() const {
  constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
  if (delta1 == lowest || delta2 == lowest || point1 == lowest || point2 == lowest) return std::nullopt;
  return ScrollValues{-delta1, -delta2, -point1, -point2, negatedToPositiveZero(fixed1), negatedToPositiveZero(fixed2)};
}

}  // namespace pommelbox
