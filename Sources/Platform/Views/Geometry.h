#pragma once
// Points, sizes and rectangles in points (y grows downwards, origin top-left),
// proposals of the layout model and alignments.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "Platform/Foundation/Geometry.h"

namespace platform::views {

inline constexpr double infinity = std::numeric_limits<double>::infinity();

// `value` kept within [lo, hi]; unlike std::clamp defined for any bounds (lo
// wins when they cross), since bounds come from callers' data.
constexpr double bounded(double value, double lo, double hi) { return std::max(lo, std::min(value, hi)); }

// The tag of a view's space.
struct ViewSpace;

using Point = BasicPoint<ViewSpace>;
using Size = BasicSize<ViewSpace>;
using Rect = BasicRect<ViewSpace>;

struct EdgeInsets {
  double top = 0;
  double leading = 0;
  double bottom = 0;
  double trailing = 0;
  bool operator==(const EdgeInsets&) const = default;
};

// Which edges a padding applies to.
enum class Edges : std::uint8_t {
  top = 1,
  leading = 2,
  bottom = 4,
  trailing = 8,
  horizontal = leading | trailing,
  vertical = top | bottom,
  all = 15,
};
constexpr Edges operator|(Edges a, Edges b) {
  return static_cast<Edges>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr bool contains(Edges set, Edges e) {
  return (static_cast<std::uint8_t>(set) & static_cast<std::uint8_t>(e)) != 0;
}

// What a parent offers a child: a missing dimension asks for the child's ideal
// size, zero for its minimum, infinity for its maximum.
struct ProposedSize {
  std::optional<double> width;
  std::optional<double> height;

  static ProposedSize unspecified() { return {}; }
  static ProposedSize exactly(Size s) { return {s.width, s.height}; }
  bool operator==(const ProposedSize&) const = default;
};

enum class Axis : std::uint8_t { horizontal, vertical };

enum class HAlign : std::uint8_t { leading, center, trailing };
enum class VAlign : std::uint8_t { top, center, bottom };

struct Alignment {
  HAlign horizontal = HAlign::center;
  VAlign vertical = VAlign::center;

  static const Alignment center;
  static const Alignment leading;
  static const Alignment trailing;
  static const Alignment top;
  static const Alignment bottom;
  static const Alignment topLeading;
  static const Alignment topTrailing;
  static const Alignment bottomLeading;
  static const Alignment bottomTrailing;
  bool operator==(const Alignment&) const = default;
};

inline constexpr Alignment Alignment::center{HAlign::center, VAlign::center};
inline constexpr Alignment Alignment::leading{HAlign::leading, VAlign::center};
inline constexpr Alignment Alignment::trailing{HAlign::trailing, VAlign::center};
inline constexpr Alignment Alignment::top{HAlign::center, VAlign::top};
inline constexpr Alignment Alignment::bottom{HAlign::center, VAlign::bottom};
inline constexpr Alignment Alignment::topLeading{HAlign::leading, VAlign::top};
inline constexpr Alignment Alignment::topTrailing{HAlign::trailing, VAlign::top};
inline constexpr Alignment Alignment::bottomLeading{HAlign::leading, VAlign::bottom};
inline constexpr Alignment Alignment::bottomTrailing{HAlign::trailing, VAlign::bottom};

// A point in a rectangle given as fractions of its size (gradients).
struct UnitPoint {
  double x = 0.5;
  double y = 0.5;

  static const UnitPoint topLeading;
  static const UnitPoint top;
  static const UnitPoint topTrailing;
  static const UnitPoint leading;
  static const UnitPoint center;
  static const UnitPoint trailing;
  static const UnitPoint bottomLeading;
  static const UnitPoint bottom;
  static const UnitPoint bottomTrailing;
  bool operator==(const UnitPoint&) const = default;
};

inline constexpr UnitPoint UnitPoint::topLeading{0, 0};
inline constexpr UnitPoint UnitPoint::top{0.5, 0};
inline constexpr UnitPoint UnitPoint::topTrailing{1, 0};
inline constexpr UnitPoint UnitPoint::leading{0, 0.5};
inline constexpr UnitPoint UnitPoint::center{0.5, 0.5};
inline constexpr UnitPoint UnitPoint::trailing{1, 0.5};
inline constexpr UnitPoint UnitPoint::bottomLeading{0, 1};
inline constexpr UnitPoint UnitPoint::bottom{0.5, 1};
inline constexpr UnitPoint UnitPoint::bottomTrailing{1, 1};

}  // namespace platform::views
