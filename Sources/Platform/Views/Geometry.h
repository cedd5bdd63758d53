#pragma once
// Points, sizes and rectangles in points (y grows downwards, origin top-left),
// proposals of the layout model and alignments.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

namespace platform::views {

inline constexpr double infinity = std::numeric_limits<double>::infinity();

struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  double width = 0;
  double height = 0;
  bool operator==(const Size&) const = default;
};

struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  double minX() const { return x; }
  double minY() const { return y; }
  double maxX() const { return x + width; }
  double maxY() const { return y + height; }
  double midX() const { return x + width / 2; }
  double midY() const { return y + height / 2; }
  Size size() const { return {width, height}; }
  bool contains(Point p) const { return p.x >= x && p.x < maxX() && p.y >= y && p.y < maxY(); }
  bool operator==(const Rect&) const = default;
};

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

  static constexpr Alignment center() { return {}; }
  static constexpr Alignment leading() { return {HAlign::leading, VAlign::center}; }
  static constexpr Alignment trailing() { return {HAlign::trailing, VAlign::center}; }
  static constexpr Alignment top() { return {HAlign::center, VAlign::top}; }
  static constexpr Alignment bottom() { return {HAlign::center, VAlign::bottom}; }
  static constexpr Alignment topLeading() { return {HAlign::leading, VAlign::top}; }
  static constexpr Alignment topTrailing() { return {HAlign::trailing, VAlign::top}; }
  static constexpr Alignment bottomLeading() { return {HAlign::leading, VAlign::bottom}; }
  static constexpr Alignment bottomTrailing() { return {HAlign::trailing, VAlign::bottom}; }
  bool operator==(const Alignment&) const = default;
};

// A point in a rectangle given as fractions of its size (gradients).
struct UnitPoint {
  double x = 0.5;
  double y = 0.5;

  static constexpr UnitPoint topLeading() { return {0, 0}; }
  static constexpr UnitPoint top() { return {0.5, 0}; }
  static constexpr UnitPoint topTrailing() { return {1, 0}; }
  static constexpr UnitPoint leading() { return {0, 0.5}; }
  static constexpr UnitPoint center() { return {0.5, 0.5}; }
  static constexpr UnitPoint trailing() { return {1, 0.5}; }
  static constexpr UnitPoint bottomLeading() { return {0, 1}; }
  static constexpr UnitPoint bottom() { return {0.5, 1}; }
  static constexpr UnitPoint bottomTrailing() { return {1, 1}; }
  bool operator==(const UnitPoint&) const = default;
};

}  // namespace platform::views
