#include "LayoutContainment.h"

#include <cstddef>
#include <limits>
#include <sstream>

#include "Platform/Views/ViewHost.h"

namespace layout_checks {

using namespace platform::views;

namespace {

// Frames are placed at fractions of a point; rounding is no fault.
constexpr double tolerance = 0.5;
constexpr std::size_t window = std::numeric_limits<std::size_t>::max();

struct Bounds {
  double minX = -infinity, maxX = infinity, minY = -infinity, maxY = infinity;
  std::size_t by = window;  // the view that set the nearest edge, or the window

  bool holds(const Rect& r) const {
    return r.x >= minX - tolerance && r.maxX() <= maxX + tolerance && r.y >= minY - tolerance &&
           r.maxY() <= maxY + tolerance;
  }
  // Within `r` on the axes asked for, as `view` sets it.
  Bounds narrowed(const Rect& r, std::size_t view, bool inX = true, bool inY = true) const {
    Bounds b = *this;
    if (inX) {
      b.minX = std::max(minX, r.x);
      b.maxX = std::min(maxX, r.maxX());
    }
    if (inY) {
      b.minY = std::max(minY, r.y);
      b.maxY = std::min(maxY, r.maxY());
    }
    b.by = view;
    return b;
  }
};

std::string describe(const Bounds& b, const std::vector<Placement>& all) {
  std::ostringstream out;
  out << "x " << b.minX << "..." << b.maxX << ", y " << b.minY << "..." << b.maxY << " of ";
  if (b.by == window) {
    out << "the window";
  } else {
    out << (all[b.by].scrollAxis ? "scroll view " : all[b.by].isBox ? "box " : "clip ") << all[b.by].node.path;
  }
  return out.str();
}

}  // namespace

std::string describe(const Node& n) {
  std::ostringstream out;
  out << toRaw(n.role) << " " << n.path;
  if (!n.identifier.empty()) out << " [" << n.identifier << "]";
  if (!n.text.empty()) out << " \"" << n.text << "\"";
  out << " {" << n.frame.x << ", " << n.frame.y << ", " << n.frame.width << ", " << n.frame.height << "}";
  return out.str();
}

std::vector<std::string> containmentFaults(ViewHost& host) {
  const std::vector<Placement> all = host.placements();
  const Size size = host.size();
  const Bounds windowBounds = Bounds{}.narrowed({0, 0, size.width, size.height}, window);

  std::vector<std::string> faults;
  // What each view's insides must stay within, and whether it left its own.
  std::vector<Bounds> inner(all.size());
  std::vector<bool> left(all.size(), false);
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Placement& p = all[i];
    const Rect& frame = p.node.frame;
    const bool hidden = p.node.isHidden || p.node.opacity <= 0;
    Bounds outer = p.parent ? inner[*p.parent] : windowBounds;
    const bool parentLeft = p.parent && left[*p.parent];
    // A scroll view's content runs on along its axis as far as it reaches.
    if (p.parent && all[*p.parent].scrollAxis) {
      const bool vertical = *all[*p.parent].scrollAxis == Axis::vertical;
      outer = outer.narrowed(frame, outer.by, !vertical, vertical);
    }
    // Stacks, paddings and frames only place what they hold: what they hold
    // is what shows.
    const bool shown = (p.draws || p.isBox || p.scrollAxis) && !hidden && frame.width > 0 && frame.height > 0;
    if (shown && !outer.holds(frame)) {
      left[i] = true;
      if (!parentLeft) faults.push_back(describe(p.node) + " leaves " + describe(outer, all));
    } else {
      left[i] = parentLeft;
    }
    if (!hidden && p.overflowsFrame) {
      faults.push_back(describe(p.node) + (p.isTruncated ? " loses its ellipsis" : " is cut without an ellipsis"));
    }

    Bounds b = outer;
    if (p.isBox || (p.clips && !p.scrollAxis)) b = b.narrowed(frame, i);
    if (p.scrollAxis) {
      // Across its axis it clips; along it, its content decides (above).
      const bool vertical = *p.scrollAxis == Axis::vertical;
      b = b.narrowed(frame, i, vertical, !vertical);
      if (vertical) {
        b.minY = -infinity;
        b.maxY = infinity;
      } else {
        b.minX = -infinity;
        b.maxX = infinity;
      }
    }
    inner[i] = b;
  }
  return faults;
}

}  // namespace layout_checks
