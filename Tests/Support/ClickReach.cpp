#include "ClickReach.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <sstream>

#include "LayoutContainment.h"
#include "Platform/Views/ViewHost.h"

namespace layout_checks {

using namespace platform::views;

namespace {

// Frames are placed at fractions of a point; a hole thinner than this is
// rounding, not a place a pointer could land.
constexpr double tolerance = 0.5;

bool hasArea(const Rect& r) { return r.width > 0 && r.height > 0; }

std::optional<Rect> intersection(const Rect& a, const Rect& b) {
  const double x = std::max(a.x, b.x);
  const double y = std::max(a.y, b.y);
  const double maxX = std::min(a.maxX(), b.maxX());
  const double maxY = std::min(a.maxY(), b.maxY());
  if (maxX <= x || maxY <= y) return std::nullopt;
  return Rect{x, y, maxX - x, maxY - y};
}

// The end of the views inside `at`: the walk puts each view before the
// views inside it, so they follow it without a gap.
std::size_t subtreeEnd(const std::vector<Placement>& all, std::size_t at) {
  std::size_t end = at + 1;
  while (end < all.size() && all[end].parent && *all[end].parent >= at) ++end;
  return end;
}

void addEdges(std::vector<double>& edges, double low, double high, double from, double to) {
  edges.push_back(std::clamp(low, from, to));
  edges.push_back(std::clamp(high, from, to));
}

// What a click on the view at `at` reaches: the nearest button around it,
// else the view itself.
std::size_t reached(const std::vector<Placement>& all, std::size_t at) {
  for (std::optional<std::size_t> k = at; k; k = all[*k].parent)
    if (all[*k].node.role == Role::button) return *k;
  return at;
}

std::string describe(const Rect& r) {
  std::ostringstream out;
  out << "x " << r.x << "..." << r.maxX() << ", y " << r.y << "..." << r.maxY();
  return out.str();
}

}  // namespace

std::vector<std::string> clickHoles(ViewHost& host) {
  const std::vector<Placement> all = host.placements();
  // Only the front sheet or alert takes clicks while one is up; the tree
  // and each sheet or alert start a walk of their own.
  std::size_t front = 0;
  for (std::size_t i = 0; i < all.size(); ++i)
    if (!all[i].parent) front = i;

  std::vector<std::string> faults;
  for (std::size_t i = front; i < all.size(); ++i) {
    const Placement& button = all[i];
    if (button.node.role != Role::button || button.node.isHidden || !hasArea(button.visibleFrame)) continue;
    const Rect area = button.visibleFrame;
    const std::size_t end = subtreeEnd(all, i);

    // What could take a click somewhere in the button, topmost last. The
    // edges of their frames cut the button into cells over each of which
    // one view is topmost: its centre speaks for the whole cell.
    std::vector<std::size_t> takers;
    std::vector<double> xs{area.x, area.maxX()};
    std::vector<double> ys{area.y, area.maxY()};
    for (std::size_t k = 0; k < all.size(); ++k) {
      if (!all[k].takesClicks) continue;
      const auto overlap = intersection(all[k].visibleFrame, area);
      if (!overlap) continue;
      takers.push_back(k);
      addEdges(xs, overlap->x, overlap->maxX(), area.x, area.maxX());
      addEdges(ys, overlap->y, overlap->maxY(), area.y, area.maxY());
    }
    for (auto* edges : {&xs, &ys}) {
      std::sort(edges->begin(), edges->end());
      edges->erase(std::unique(edges->begin(), edges->end()), edges->end());
    }

    std::optional<Rect> holes;
    std::optional<std::size_t> instead;  // the topmost view that takes a click in a hole
    for (std::size_t a = 0; a + 1 < xs.size(); ++a) {
      for (std::size_t b = 0; b + 1 < ys.size(); ++b) {
        const Rect cell{xs[a], ys[b], xs[a + 1] - xs[a], ys[b + 1] - ys[b]};
        if (cell.width < tolerance || cell.height < tolerance) continue;
        const Point centre{cell.midX(), cell.midY()};
        std::optional<std::size_t> hit;
        for (auto k = takers.rbegin(); k != takers.rend() && !hit; ++k)
          if (all[*k].visibleFrame.contains(centre)) hit = *k;
        if (hit && *hit >= i && *hit < end) continue;
        holes = holes ? holes->united(cell) : cell;
        if (hit && !instead) instead = hit;
      }
    }
    if (!holes) continue;
    faults.push_back(describe(button.node) + " takes no clicks in " + describe(*holes) + ", where " +
                     (instead ? describe(all[reached(all, *instead)].node) + " takes them" : "nothing does"));
  }
  return faults;
}

}  // namespace layout_checks
