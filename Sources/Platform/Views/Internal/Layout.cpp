// Layout by proposal: a parent proposes, a child answers with its size, the
// parent places it.

#include <algorithm>
#include <cmath>
#include <numeric>

#include "Platform/Views/Internal/Element.h"
#include "Platform/Views/Internal/TextEngine.h"

namespace platform::views::detail {
namespace {

// Stacks are written once for both axes: along takes the component on the stack's axis and across
// the other one.
double along(Axis a, Size s) { return a == Axis::horizontal ? s.width : s.height; }
double across(Axis a, Size s) { return a == Axis::horizontal ? s.height : s.width; }
std::optional<double> along(Axis a, ProposedSize p) { return a == Axis::horizontal ? p.width : p.height; }
std::optional<double> across(Axis a, ProposedSize p) { return a == Axis::horizontal ? p.height : p.width; }
// Builds a proposal or a size from along and across values, swapping them for a vertical axis.
ProposedSize proposal(Axis a, std::optional<double> alongValue, std::optional<double> acrossValue) {
  return a == Axis::horizontal ? ProposedSize{alongValue, acrossValue} : ProposedSize{acrossValue, alongValue};
}
Size makeSize(Axis a, double alongValue, double acrossValue) {
  return a == Axis::horizontal ? Size{alongValue, acrossValue} : Size{acrossValue, alongValue};
}

// The offset that places `used` within `room`: room 100 and used 40 give 30 for centre. When used
// exceeds room the offset turns negative, so centred content overhangs both sides equally.
double alignOffset(HAlign a, double room, double used) {
  switch (a) {
    case HAlign::leading: return 0;
    case HAlign::center: return (room - used) / 2;
    case HAlign::trailing: return room - used;
  }
  // Reached only for a value outside the listed cases.
  return 0;
}
double alignOffset(VAlign a, double room, double used) {
  switch (a) {
    case VAlign::top: return 0;
    case VAlign::center: return (room - used) / 2;
    case VAlign::bottom: return room - used;
  }
  return 0;
}
Rect aligned(Rect within, Size size, Alignment a) {
  return {within.x + alignOffset(a.horizontal, within.width, size.width),
          within.y + alignOffset(a.vertical, within.height, size.height), size.width, size.height};
}

// An unspecified proposal stays unspecified; a given one is reduced but never below zero.
std::optional<double> shrink(std::optional<double> v, double by) {
  if (!v) return v;
  return std::max(0.0, *v - by);
}

// Treats an unspecified proposal and an infinite one alike, falling back in both cases.
double finiteOr(std::optional<double> v, double fallback) { return v && std::isfinite(*v) ? *v : fallback; }

}  // namespace

// ---- Element --------------------------------------------------------------

Size Element::measure(ProposedSize p) {
  // Up to six answers are kept, each keyed by its proposal and searched linearly. When full, the
  // oldest is dropped. Stacks ask each child at zero, at infinity and at its share, and ask again
  // when placing, so most of these calls are answered from here. Nothing here clears the cache.
  for (const auto& m : cache_)
    if (m.proposal == p) return m.size;
  const Size s = sizeThatFits(p);
  if (cache_.size() >= 6) cache_.erase(cache_.begin());
  cache_.push_back({p, s});
  return s;
}

// The offset shifts the stored frame before the children are placed, so they move with it.
void Element::place(Rect r, ProposedSize p) {
  r.x += offset.x;
  r.y += offset.y;
  frame = r;
  placedProposal_ = p;
  placeChildren(r, p);
}

// By default every child gets the same frame and the same proposal.
void Element::placeChildren(Rect r, ProposedSize p) {
  for (auto& c : children) c->place(r, p);
}

// Takes the first child's size, or zero when there are no children.
Size PassElement::sizeThatFits(ProposedSize p) { return children.empty() ? Size{} : children.front()->measure(p); }

// ---- Leaves ---------------------------------------------------------------

Size TextElement::sizeThatFits(ProposedSize p) {
  auto& engine = TextEngine::current();
  const TextKey key = textKey(text, env, p);
  const Size natural = engine.measure(key);
  // With a line limit and a key width below zero, the width stays natural and the height is capped
  // at the first lineLimit lines.
  if (key.width < 0 && env.lineLimit && *env.lineLimit > 0) {
    // No width to wrap to: at most the first lines of the text, as tall as
    // they are.
    return {natural.width, std::min(natural.height, engine.heightOfLines(key, *env.lineLimit))};
  }
  return natural;
}

Size SymbolElement::sizeThatFits(ProposedSize) {
  // A symbol is a square 1.2 times the font size, rounded: a size of 13 gives 15.6, which rounds
  // to 16.
  const double side = std::round(env.font.size * 1.2);
  return {side, side};
}

Size BitmapElement::sizeThatFits(ProposedSize p) {
  const Size natural = data.bitmap ? data.bitmap->size() : Size{};
  // A fixed bitmap ignores the proposal. A resizable one takes each proposed dimension, infinite
  // ones included, and keeps its natural size only where none is given.
  if (!data.resizable) return natural;
  return {p.width.value_or(natural.width), p.height.value_or(natural.height)};
}

// Shapes and canvases fill whatever is proposed, and are 10 on an axis with no proposal.
Size ShapeElement::sizeThatFits(ProposedSize p) { return {p.width.value_or(10), p.height.value_or(10)}; }

Size CanvasElement::sizeThatFits(ProposedSize p) { return {p.width.value_or(10), p.height.value_or(10)}; }

// Charts fill the proposal, or are 300 by 160 when none is given.
Size ChartElement::sizeThatFits(ProposedSize p) { return {p.width.value_or(300), p.height.value_or(160)}; }

Size SpacerElement::sizeThatFits(ProposedSize p) {
  // With no enclosing stack, a spacer grows on both axes. In a stack it grows only along the
  // stack's axis and is zero across it, so it never widens the stack. Its length is never below
  // its minimum, which defaults to defaultSpacing.
  const double minimum = minLength.value_or(defaultSpacing);
  if (!axis) return {std::max(minimum, p.width.value_or(0)), std::max(minimum, p.height.value_or(0))};
  // Proposed 0 along the axis, it answers its minimum; proposed infinity, it answers infinity,
  // which makes its flexibility infinite and sorts it last in distribute.
  const double a = std::max(minimum, along(*axis, p).value_or(minimum));
  return makeSize(*axis, a, 0);
}

Size DividerElement::sizeThatFits(ProposedSize p) {
  // A divider is one point thick across the stack's axis. In a horizontal stack it is a vertical
  // line whose height is the proposal, or 0 when that is unspecified or infinite.
  if (axis == Axis::horizontal) return {1, finiteOr(p.height, 0)};
  return {finiteOr(p.width, 0), 1};
}

// ---- Stacks ---------------------------------------------------------------

std::vector<StackElement::Share> StackElement::distribute(ProposedSize p) {
  const std::size_t n = children.size();
  std::vector<Share> sizes(n);
  // An empty stack gets no shares.
  if (n == 0) return sizes;
  const auto alongProposal = along(axis, p);
  const auto acrossProposal = across(axis, p);
  // With no finite length to share, every child gets the same proposal and answers its own size.
  if (!alongProposal || !std::isfinite(*alongProposal)) {
    for (std::size_t i = 0; i < n; ++i) {
      sizes[i].proposal = proposal(axis, alongProposal, acrossProposal);
      sizes[i].size = children[i]->measure(sizes[i].proposal);
    }
    return sizes;
  }
  // The length left after the gaps: 300 with three children and spacing 8 leaves 284.
  double remaining = *alongProposal - spacing * static_cast<double>(n - 1);

  std::vector<double> minimum(n), flexibility(n);
  for (std::size_t i = 0; i < n; ++i) {
    // A child's minimum is its length at a zero proposal. Its flexibility is how much more it
    // takes when offered infinity.
    minimum[i] = along(axis, children[i]->measure(proposal(axis, 0.0, acrossProposal)));
    flexibility[i] = along(axis, children[i]->measure(proposal(axis, infinity, acrossProposal))) - minimum[i];
    // Infinity minus infinity is NaN; a child infinite even at zero counts as infinitely flexible.
    if (std::isnan(flexibility[i])) flexibility[i] = infinity;
  }
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  // Higher priority first; within a priority the least flexible first, so
  // what they leave over goes to the flexible ones.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (children[a]->layoutPriority != children[b]->layoutPriority)
      return children[a]->layoutPriority > children[b]->layoutPriority;
    return flexibility[a] < flexibility[b];
  });
  // Each pass of this loop serves one group of equal priority, taking the groups from highest
  // priority down.
  std::size_t start = 0;
  while (start < n) {
    const double priority = children[order[start]]->layoutPriority;
    std::size_t end = start + 1;
    while (end < n && children[order[end]]->layoutPriority == priority) ++end;
    double reserved = 0;
    // The minimums of lower-priority groups are held back from this group's room.
    for (std::size_t j = end; j < n; ++j) reserved += minimum[order[j]];
    // Views that would take any room (spacers, frames to infinity) come last
    // in the group's order and only keep their minimum while the others are
    // served, so a text beside a spacer gets its full width.
    std::size_t greedy = end;
    while (greedy > start && std::isinf(flexibility[order[greedy - 1]])) --greedy;
    // The trailing, infinitely flexible members of the group start at `greedy`. Their minimums are
    // kept out of `available` until they are served.
    double greedyMinimum = 0;
    for (std::size_t j = greedy; j < end; ++j) greedyMinimum += minimum[order[j]];
    // Floored at zero, so a stack whose minimums exceed its proposal offers nothing extra rather
    // than a negative share.
    double available = std::max(0.0, remaining - reserved - greedyMinimum);
    // What the views still to be served in this round need at least: a
    // share never eats into it, so a stack only outgrows its proposal when
    // its views' minimums do.
    double laterMinimum = 0;
    // The minimums of the non-greedy views after the first in the group.
    for (std::size_t j = start + 1; j < greedy; ++j) laterMinimum += minimum[order[j]];
    for (std::size_t j = start; j < end; ++j) {
      const std::size_t i = order[j];
      // On reaching the first greedy view, the greedy minimums return to available, and
      // laterMinimum now covers the greedy views after it.
      if (j == greedy) {
        available = std::max(0.0, available + greedyMinimum);
        laterMinimum = 0;
        for (std::size_t k = greedy + 1; k < end; ++k) laterMinimum += minimum[order[k]];
      } else if (j > start) {
        // A later non-greedy view's own minimum stops being reserved now that it is served.
        laterMinimum -= minimum[i];
      }
      // The count of views still sharing the room. Before the greedy part, only the non-greedy
      // ones count, so they split all of `available`.
      const std::size_t left = (j < greedy ? greedy : end) - j;
      // An even split that never cuts into later minimums. With available 200, two views left and
      // a second view whose minimum is 150, the even split is 100 but the share is 50.
      const double share = std::max(0.0, std::min(available / static_cast<double>(left), available - laterMinimum));
      sizes[i].proposal = proposal(axis, share, acrossProposal);
      sizes[i].size = children[i]->measure(sizes[i].proposal);
      // The child's actual length is subtracted, which may be more or less than its share. What it
      // leaves flows to the views after it, and `remaining` carries the shortfall into the lower
      // groups.
      available -= along(axis, sizes[i].size);
      remaining -= along(axis, sizes[i].size);
    }
    start = end;
  }
  return sizes;
}

// Lengths along the axis add up with the gaps between them; across the axis the widest child sets
// the size.
Size StackElement::sizeThatFits(ProposedSize p) {
  const auto sizes = distribute(p);
  double a = 0, c = 0;
  for (const auto& s : sizes) {
    a += along(axis, s.size);
    c = std::max(c, across(axis, s.size));
  }
  if (!sizes.empty()) a += spacing * static_cast<double>(sizes.size() - 1);
  return makeSize(axis, a, c);
}

void StackElement::placeChildren(Rect r, ProposedSize p) {
  // Distributing again with the same proposal is answered from the cache, so children land at the
  // sizes they were measured at. Each child is placed under its own share's proposal.
  const auto sizes = distribute(p);
  double position = axis == Axis::horizontal ? r.x : r.y;
  for (std::size_t i = 0; i < children.size(); ++i) {
    const Size s = sizes[i].size;
    if (axis == Axis::horizontal) {
      // Across the axis each child is aligned in the frame. Along it, children follow one another
      // from the leading or top edge, whatever extra length the frame has.
      children[i]->place({position, r.y + alignOffset(vertical, r.height, s.height), s.width, s.height},
                         sizes[i].proposal);
      position += s.width + spacing;
    } else {
      children[i]->place({r.x + alignOffset(horizontal, r.width, s.width), position, s.width, s.height},
                         sizes[i].proposal);
      position += s.height + spacing;
    }
  }
}

// Width and height are each the largest among the children, taken independently.
Size ZStackElement::sizeThatFits(ProposedSize p) {
  Size result;
  for (auto& c : children) {
    const Size s = c->measure(p);
    result.width = std::max(result.width, s.width);
    result.height = std::max(result.height, s.height);
  }
  return result;
}

void ZStackElement::placeChildren(Rect r, ProposedSize p) {
  // Each child is aligned in the frame at its own size and is given the stack's proposal.
  for (auto& c : children) c->place(aligned(r, c->measure(p), alignment), p);
}

void GridElement::columnsAndRows(ProposedSize p, std::vector<double>& widths, std::vector<double>& heights,
                                 ProposedSize& cellProposal) {
  widths.clear();
  heights.clear();
  cellProposal = {};
  // Flexible grids have equal columns: the proposed width less the gaps, split evenly and never
  // below minimumWidth. A width of 320 with 3 columns and spacing 10 gives 100. With no finite
  // width, the column is as wide as the widest child's ideal width.
  if (flexible) {
    const auto count = static_cast<double>(flexible->columns);
    double column = flexible->minimumWidth;
    if (p.width && std::isfinite(*p.width)) {
      column = std::max(column, (*p.width - horizontalSpacing * (count - 1)) / count);
    } else {
      for (auto& c : children) column = std::max(column, c->measure({}).width);
    }
    widths.assign(flexible->columns, column);
    // Cells are offered the column's width and no height.
    cellProposal.width = column;
  }
  std::size_t index = 0;
  for (const std::size_t length : rowLengths) {
    double rowHeight = 0;
    // Children are taken in row order, one per cell, so there must be at least as many as the sum
    // of rowLengths.
    for (std::size_t column = 0; column < length; ++column, ++index) {
      const Size s = children[index]->measure(cellProposal);
      // The widths vector grows to match the longest row; shorter rows leave its last columns
      // empty.
      if (widths.size() <= column) widths.push_back(0);
      // A column in a non-flexible grid is as wide as its widest cell.
      if (!flexible) widths[column] = std::max(widths[column], s.width);
      rowHeight = std::max(rowHeight, s.height);
    }
    heights.push_back(rowHeight);
  }
}

Size GridElement::sizeThatFits(ProposedSize p) {
  std::vector<double> widths, heights;
  ProposedSize cell;
  columnsAndRows(p, widths, heights, cell);
  double w = std::accumulate(widths.begin(), widths.end(), 0.0);
  double h = std::accumulate(heights.begin(), heights.end(), 0.0);
  // The gaps go only between columns and between rows, none at the outer edges.
  if (!widths.empty()) w += horizontalSpacing * static_cast<double>(widths.size() - 1);
  if (!heights.empty()) h += verticalSpacing * static_cast<double>(heights.size() - 1);
  return {w, h};
}

void GridElement::placeChildren(Rect r, ProposedSize p) {
  std::vector<double> widths, heights;
  ProposedSize cellProposal;
  columnsAndRows(p, widths, heights, cellProposal);
  std::size_t index = 0;
  double y = r.y;
  for (std::size_t row = 0; row < rowLengths.size(); ++row) {
    double x = r.x;
    for (std::size_t column = 0; column < rowLengths[row]; ++column, ++index) {
      const Rect cell{x, y, widths[column], heights[row]};
      // Each cell is aligned inside its column's width and its row's height.
      children[index]->place(aligned(cell, children[index]->measure(cellProposal), alignment), cellProposal);
      x += widths[column] + horizontalSpacing;
    }
    y += heights[row] + verticalSpacing;
  }
}

// ---- Modifiers ------------------------------------------------------------

Size PaddingElement::sizeThatFits(ProposedSize p) {
  const double h = insets.leading + insets.trailing, v = insets.top + insets.bottom;
  // The child is offered the proposal less the insets, and the insets are added back to its
  // answer.
  const Size s = children.front()->measure({shrink(p.width, h), shrink(p.height, v)});
  return {s.width + h, s.height + v};
}

void PaddingElement::placeChildren(Rect r, ProposedSize p) {
  const double h = insets.leading + insets.trailing, v = insets.top + insets.bottom;
  // The child's frame is inset on each side, with width and height floored at zero.
  children.front()->place(
      {r.x + insets.leading, r.y + insets.top, std::max(0.0, r.width - h), std::max(0.0, r.height - v)},
      {shrink(p.width, h), shrink(p.height, v)});
}

namespace {
// The minimum is applied after the maximum, so when lo exceeds hi, lo wins.
std::optional<double> clampTo(std::optional<double> v, std::optional<double> lo, std::optional<double> hi) {
  if (!v) return v;
  double x = *v;
  if (hi) x = std::min(x, *hi);
  if (lo) x = std::max(x, *lo);
  return x;
}
// A flexible frame's answer on one axis: at least `lo` and at most the
// proposal when a minimum is given, at most `hi` and at least the proposal
// when a maximum is given, the child's size otherwise.
double flexAnswer(double child, std::optional<double> proposed, std::optional<double> lo, std::optional<double> hi) {
  // For example, child 50, proposed 200 and lo 100 give 100 after the first step; a hi of infinity
  // then raises it to 200, so a frame with maxWidth infinity fills its proposal.
  double r = child;
  if (lo) r = std::max(*lo, proposed ? std::min(r, *proposed) : r);
  if (hi) r = std::min(*hi, proposed ? std::max(r, *proposed) : r);
  return r;
}
}  // namespace

namespace {
struct AxisLimits {
  std::optional<double> fixed, lo, ideal, hi;
  bool flexible() const { return lo || ideal || hi; }
  std::optional<double> childProposal(std::optional<double> p) const {
    // A fixed length overrides everything. A flexible axis with no proposal falls back to the
    // ideal, and then to the limits.
    if (fixed) return fixed;
    if (!flexible()) return p;
    return clampTo(p ? p : ideal, lo, hi);
  }
  double answer(double child, std::optional<double> p) const {
    if (fixed) return *fixed;
    if (!flexible()) return child;
    // The answer is worked out against the clamped proposal that the child was actually given.
    return flexAnswer(child, childProposal(p), lo, hi);
  }
};
AxisLimits horizontalLimits(const Frame& f) { return {f.width, f.minWidth, f.idealWidth, f.maxWidth}; }
AxisLimits verticalLimits(const Frame& f) { return {f.height, f.minHeight, f.idealHeight, f.maxHeight}; }
}  // namespace

ProposedSize FrameElement::childProposal(ProposedSize p) const {
  return {horizontalLimits(limits).childProposal(p.width), verticalLimits(limits).childProposal(p.height)};
}

Size FrameElement::sizeThatFits(ProposedSize p) {
  const Size child = children.front()->measure(childProposal(p));
  return {horizontalLimits(limits).answer(child.width, p.width), verticalLimits(limits).answer(child.height, p.height)};
}

void FrameElement::placeChildren(Rect r, ProposedSize p) {
  const ProposedSize cp = childProposal(p);
  // The child is aligned in the frame at the size it answered for the frame's proposal.
  children.front()->place(aligned(r, children.front()->measure(cp), limits.alignment), cp);
}

ProposedSize FixedSizeElement::childProposal(ProposedSize p) const {
  // Dropping the proposal on a chosen axis makes the child answer its ideal size there; the result
  // is centred in the frame.
  return {horizontal ? std::nullopt : p.width, vertical ? std::nullopt : p.height};
}

Size FixedSizeElement::sizeThatFits(ProposedSize p) { return children.front()->measure(childProposal(p)); }

void FixedSizeElement::placeChildren(Rect r, ProposedSize p) {
  const ProposedSize cp = childProposal(p);
  children.front()->place(aligned(r, children.front()->measure(cp), Alignment::center), cp);
}

// When `behind` is true, children[1] is the content and children[0] the layer. Only the content
// decides the size.
Size LayerElement::sizeThatFits(ProposedSize p) { return children[behind ? 1 : 0]->measure(p); }

void LayerElement::placeChildren(Rect r, ProposedSize p) {
  Element& content = *children[behind ? 1 : 0];
  Element& layer = *children[behind ? 0 : 1];
  content.place(r, p);
  // The layer is offered exactly the content's frame, then aligned in it.
  const ProposedSize lp = ProposedSize::exactly(r.size());
  layer.place(aligned(r, layer.measure(lp), alignment), lp);
}

// ---- Lazy stacks ----------------------------------------------------------

double LazyStackElement::height() const {
  // All rows and the gaps between them, built or not: 10 rows of 20 with spacing 4 give 236.
  if (count == 0) return 0;
  return static_cast<double>(count) * rowHeight + static_cast<double>(count - 1) * spacing;
}

std::pair<std::size_t, std::size_t> LazyStackElement::rowsIn(double from, double to) const {
  const auto rows = static_cast<double>(count);
  // Row i takes [i * pitch, i * pitch + rowHeight) of the stack.
  const double first = std::clamp(std::floor((from - rowHeight) / pitch()) + 1, 0.0, rows);
  const double end = std::clamp(std::ceil(to / pitch()), first, rows);
  return {static_cast<std::size_t>(first), static_cast<std::size_t>(end)};
}

Size LazyStackElement::sizeThatFits(ProposedSize p) {
  // As wide as offered; asked for its ideal width, as wide as its widest
  // built row.
  double width = 0;
  // The height is always that of every row, so a scroll view's content keeps its full length even
  // when few rows are built.
  if (p.width && std::isfinite(*p.width)) {
    width = *p.width;
  } else {
    for (auto& c : children) width = std::max(width, c->measure({p.width, rowHeight}).width);
  }
  return {width, height()};
}

void LazyStackElement::placeChildren(Rect r, ProposedSize) {
  const ProposedSize rowProposal{r.width, rowHeight};
  for (std::size_t i = 0; i < children.size(); ++i) {
    // Each built row sits at its absolute index times pitch, so rows appear where they would if
    // all rows existed.
    const double y = r.y + static_cast<double>(firstBuilt + i) * pitch();
    children[i]->place({r.x, y, r.width, rowHeight}, rowProposal);
  }
}

// ---- Scroll views ---------------------------------------------------------

Size ScrollElement::sizeThatFits(ProposedSize p) {
  // Content is offered no length along the scroll axis, so it answers its whole length.
  const Size content = children.front()->measure(axis == Axis::vertical ? ProposedSize{p.width, std::nullopt}
                                                                        : ProposedSize{std::nullopt, p.height});
  // A scroll view takes all the room it is offered, so its indicator sits at
  // its edge and narrower content in its middle; asked for its ideal size it
  // is as large as its content.
  return {finiteOr(p.width, content.width), finiteOr(p.height, content.height)};
}

namespace {
// A text editor as a scroll view's document, as a text view in its scroll
// view: never shorter than the view, so the whole box is the editor.
bool fillsScrollView(const Element& content) {
  // Only a multiline text field counts.
  const auto* control = dynamic_cast<const SemanticElement*>(&content);
  const auto* field = control ? std::get_if<TextFieldData>(&control->data) : nullptr;
  return field && field->multiline;
}
}  // namespace

bool ScrollElement::bringsTargetIn() const {
  if (!scrolledTo) return false;
  // With no memory kept across rebuilds, every layout brings the target in.
  if (!remembered) return true;
  return remembered->targetWaiting || remembered->scrollKey != scrollKey();
}

void ScrollElement::placeChildren(Rect r, ProposedSize) {
  Element& content = *children.front();
  const double room = axis == Axis::vertical ? r.height : r.width;
  ProposedSize cp = axis == Axis::vertical ? ProposedSize{r.width, std::nullopt} : ProposedSize{std::nullopt, r.height};
  contentSize = content.measure(cp);
  // A multiline editor shorter than the view is measured again, proposed the view's full length.
  if (fillsScrollView(content) && along(axis, contentSize) < room) {
    cp = axis == Axis::vertical ? ProposedSize{r.width, room} : ProposedSize{room, r.height};
    contentSize = content.measure(cp);
  }
  // Content narrower than the view across the axis sits in the middle; along
  // the axis it starts at the top (or leading edge), scrolled to its start.
  auto placeAt = [&](double scrolled) {
    if (axis == Axis::vertical)
      content.place({r.x + std::max(0.0, (r.width - contentSize.width) / 2), r.y - scrolled, contentSize.width,
                     contentSize.height},
                    cp);
    else
      content.place({r.x - scrolled, r.y + std::max(0.0, (r.height - contentSize.height) / 2), contentSize.width,
                     contentSize.height},
                    cp);
  };
  const double total = axis == Axis::vertical ? contentSize.height : contentSize.width;
  const double limit = std::max(0.0, total - room);
  // The remembered offset is clamped to this layout's limit, since the content may have shrunk
  // since then.
  double scrolled = remembered ? bounded(remembered->offset, 0, limit) : 0;
  // The content is placed first at the remembered offset, so the target's frame can be read
  // afterwards.
  placeAt(scrolled);
  const bool bringIn = bringsTargetIn();
  const Element* target = bringIn ? scrollTarget() : nullptr;
  if (remembered) {
    remembered->scrollKey = scrollKey();
    // A row still to come (a lazy one not built yet) is brought in once it is.
    remembered->targetWaiting = bringIn && !target;
  }
  if (target) {
    // The least scrolling from where the view was left that shows the
    // target, as far as the content allows.
    const double start = (axis == Axis::vertical ? target->frame.y - r.y : target->frame.x - r.x) + scrolled;
    const double length = axis == Axis::vertical ? target->frame.height : target->frame.width;
    double wanted = scrolled;
    // Room 100, scrolled 0, and a target at 150 that is 30 long give 80. A target above the view,
    // or longer than the room, is scrolled to its start.
    if (start + length > wanted + room) wanted = start + length - room;
    if (start < wanted) wanted = start;
    wanted = bounded(wanted, 0, limit);
    // The content is placed again only when the offset moved.
    if (wanted != scrolled) placeAt(wanted);
    scrolled = wanted;
  }
  if (remembered) remembered->offset = scrolled;
  rememberLazyStacks(room);
}

const Element* ScrollElement::scrollTarget() const {
  if (!scrolledTo) return nullptr;
  // Depth first, parent before children: the first element whose path ends in "#" followed by the
  // name is the target.
  const std::string mark = "#" + *scrolledTo;
  const Element* target = nullptr;
  auto search = [&](const Element& e, auto&& self) -> void {
    if (target) return;
    if (e.path.size() >= mark.size() && e.path.compare(e.path.size() - mark.size(), mark.size(), mark) == 0) {
      target = &e;
      return;
    }
    for (const auto& c : e.children) self(*c, self);
  };
  search(*children.front(), search);
  return target;
}

void ScrollElement::rememberLazyStacks(double room) {
  if (!remembered) return;
  remembered->viewport = room;
  remembered->hostSize = hostSize;
  // Stacks are recorded afresh at each layout. A horizontal scroll view records only its viewport
  // and host size. rowsMissing is only ever set here, never cleared.
  remembered->lazyStacks.clear();
  if (axis != Axis::vertical) return;
  const Element& content = *children.front();
  // The shown span is in the host's coordinates, from the scroll view's top down by its room.
  const double shownFrom = frame.y, shownTo = frame.y + room;
  auto visit = [&](const Element& e, auto&& self) -> void {
    if (dynamic_cast<const ScrollElement*>(&e)) return;  // its own scroll view keeps track of what is inside
    if (const auto* lazy = dynamic_cast<const LazyStackElement*>(&e)) {
      // Top is measured from the content's start; `after` is the content below the stack, never
      // negative.
      const double top = lazy->frame.y - content.frame.y;
      remembered->lazyStacks[lazy->path] = {top, std::max(0.0, contentSize.height - top - lazy->frame.height)};
      // The rows this view shows, against those that were built.
      if (lazy->count == 0 || lazy->pitch() <= 0) return;
      // The shown span is moved into the stack's own coordinates and cut to the stack's extent.
      const double from = std::max(shownFrom, lazy->frame.y) - lazy->frame.y;
      const double to = std::min(shownTo, lazy->frame.maxY()) - lazy->frame.y;
      if (!(from < to)) return;
      const auto [first, end] = lazy->rowsIn(from, to);
      // Rows are missing when any shown row lies outside the built range, which runs from
      // firstBuilt to firstBuilt plus the number of children.
      if (first < end && (first < lazy->firstBuilt || end > lazy->firstBuilt + lazy->children.size()))
        remembered->rowsMissing = true;
      return;
    }
    for (const auto& c : e.children) self(*c, self);
  };
  visit(content, visit);
}

}  // namespace platform::views::detail
