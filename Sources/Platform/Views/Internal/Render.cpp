// Drawing the laid-out tree with Cairo and Pango.

#include <cairo.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

#include "Platform/Views/Bitmap.h"
#include "Platform/Views/GraphicsContext.h"
#include "Platform/Views/Internal/Element.h"
#include "Platform/Views/Internal/Scene.h"
#include "Platform/Views/Internal/TextEngine.h"

namespace platform::views::detail {

void setSource(cairo_t* cr, RGBA c) { cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha); }

namespace {
bool finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }
bool finite(Rect r) {
  return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}
}  // namespace

// Checks every element first and appends nothing if any point is non-finite, so a bad path is
// dropped whole rather than left half-built; a Close carries no point and always passes.
void appendPath(cairo_t* cr, const Path& path) {
  // Cairo stops drawing for good once it is handed a non-finite coordinate,
  // so one bad point from a canvas would blank the rest of the image.
  for (const auto& element : path.elements()) {
    const bool ok = std::visit(
        [](const auto& e) {
          using E = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<E, Path::CurveTo>)
            return finite(e.control1) && finite(e.control2) && finite(e.to);
          else if constexpr (std::is_same_v<E, Path::Close>)
            return true;
          else
            return finite(e.to);
        },
        element);
    if (!ok) return;
  }
  // Second pass: the path is known to be finite, so each element maps straight onto its Cairo
  // call.
  for (const auto& element : path.elements()) {
    std::visit(
        [cr](const auto& e) {
          using E = std::decay_t<decltype(e)>;
          if constexpr (std::is_same_v<E, Path::MoveTo>)
            cairo_move_to(cr, e.to.x, e.to.y);
          else if constexpr (std::is_same_v<E, Path::LineTo>)
            cairo_line_to(cr, e.to.x, e.to.y);
          else if constexpr (std::is_same_v<E, Path::CurveTo>)
            cairo_curve_to(cr, e.control1.x, e.control1.y, e.control2.x, e.control2.y, e.to.x, e.to.y);
          else
            cairo_close_path(cr);
        },
        element);
  }
}

// A plain colour is resolved against the environment; any other fill is read as a LinearGradient
// whose start and end points are fractions of `bounds`.
void setSource(cairo_t* cr, const Fill& fill, const Environment& env, Rect bounds) {
  if (const auto* color = std::get_if<Color>(&fill.value())) {
    setSource(cr, env.resolve(*color));
    return;
  }
  const auto& g = std::get<LinearGradient>(fill.value());
  // Unit points are scaled into `bounds`: startPoint (0, 0.5) over bounds {10, 20, 100, 40} gives
  // (10, 40).
  cairo_pattern_t* pattern =
      cairo_pattern_create_linear(bounds.x + g.startPoint.x * bounds.width, bounds.y + g.startPoint.y * bounds.height,
                                  bounds.x + g.endPoint.x * bounds.width, bounds.y + g.endPoint.y * bounds.height);
  for (const auto& stop : g.stops) {
    const RGBA c = env.resolve(stop.color);
    cairo_pattern_add_color_stop_rgba(pattern, stop.location, c.red, c.green, c.blue, c.alpha);
  }
  // Cairo keeps its own reference to the pattern once it is the source, so releasing it here
  // leaves the source in use.
  cairo_set_source(cr, pattern);
  cairo_pattern_destroy(pattern);
}

// ---- Elements -------------------------------------------------------------

void Element::render(Painter& p) const {
  // Hidden, fully transparent or non-finite frames draw nothing, neither themselves nor their
  // children.
  if (hidden || opacity <= 0 || !finite(frame)) return;
  cairo_t* cr = p.cr;
  // Everything set below (rotation, clip, group) is undone by the matching restore, so siblings
  // draw unaffected.
  cairo_save(cr);
  // Rotation is in degrees, turned about the frame's centre by moving the origin there and back.
  if (rotation != 0 && std::isfinite(rotation)) {
    const double cx = frame.x + frame.width / 2;
    const double cy = frame.y + frame.height / 2;
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, rotation * std::numbers::pi / 180);
    cairo_translate(cr, -cx, -cy);
  }
  // The clip is set before the group is pushed, so it also bounds the group's final paint.
  if (clip) {
    appendPath(cr, clip->path(frame));
    cairo_clip(cr);
  }
  // Below full opacity the element and its children are drawn into one group and blended once, so
  // overlapping children do not show through each other.
  const bool group = opacity < 1;
  if (group) cairo_push_group(cr);
  drawSelf(p);
  drawChildren(p);
  if (group) {
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, opacity);
  }
  cairo_restore(cr);
}

// Children draw in stored order, so later ones land on top.
void Element::drawChildren(Painter& p) const {
  for (const auto& c : children) c->render(p);
}

void SemanticElement::drawChildren(Painter& p) const {
  Element::drawChildren(p);
  // The ring is drawn after the children so it sits above them, and only when this element has
  // focus and the environment asks for focus effects.
  if (!focused || !env.focusEffect) return;
  // The focus ring: the accent colour just outside the control.
  setSource(p.cr, env.resolve(Color::accentColor.opacity(0.6)));
  cairo_set_line_width(p.cr, 3);
  // The rectangle is grown by 1.5 on each side and stroked 3 wide, so the ring covers the 3 points
  // just outside the frame and none of the control itself.
  appendPath(p.cr, Path::roundedRect({frame.x - 1.5, frame.y - 1.5, frame.width + 3, frame.height + 3}, 4));
  cairo_stroke(p.cr);
}

void LayerElement::drawChildren(Painter& p) const {
  // Background first, then content, then overlay: the children are stored in
  // that order already.
  for (const auto& c : children) c->render(p);
}

void ScrollElement::drawChildren(Painter& p) const {
  // Children are clipped to the frame; the restore comes before the indicator so that its source
  // and path start fresh.
  cairo_save(p.cr);
  cairo_rectangle(p.cr, frame.x, frame.y, frame.width, frame.height);
  cairo_clip(p.cr);
  for (const auto& c : children) c->render(p);
  cairo_restore(p.cr);
  // Content length and visible room are taken along the scrolling axis only.
  const double length = axis == Axis::vertical ? contentSize.height : contentSize.width;
  const double room = axis == Axis::vertical ? frame.height : frame.width;
  // The indicator shows only when content exceeds the room by more than half a point, so rounding
  // alone never shows one.
  if (showsIndicators && length > room + 0.5 && room > 0) {
    // The knob shrinks as content grows, never below 20: room 200 over length 800 gives 200 * 200
    // / 800 = 50.
    const double knob = std::max(20.0, room * room / length);
    setSource(p.cr, env.resolve(Color::secondaryLabel.opacity(0.5)));
    // The knob is 5 wide, 2 points in from the trailing edge (maxX - 7 to maxX - 2), and starts 2
    // points from the leading edge.
    if (axis == Axis::vertical)
      appendPath(p.cr, Path::roundedRect({frame.maxX() - 7, frame.y + 2, 5, knob - 4}, 2.5));
    else
      appendPath(p.cr, Path::roundedRect({frame.x + 2, frame.maxY() - 7, knob - 4, 5}, 2.5));
    cairo_fill(p.cr);
  }
}

// Measures the cached layout for this element's text and works out the clip that drawSelf uses, in
// points.
TextElement::Drawn TextElement::drawn() const {
  auto& engine = TextEngine::current();
  const TextKey key = textKey(text, env, placedProposal_);
  // The key matches the one drawSelf builds, so both read the same cached layout.
  PangoLayout* layout = engine.layout(key);
  PangoRectangle ink, logical;
  pango_layout_get_extents(layout, &ink, &logical);
  // Pango reports extents in its own units; PANGO_SCALE of them make one point.
  const auto points = [](int units) { return static_cast<double>(units) / PANGO_SCALE; };
  Drawn d;
  // Lines stand at the font's own pitch, whatever faces they draw with.
  d.lines = {points(logical.width), engine.heightOfLines(key, std::numeric_limits<int>::max())};
  // Drawing starts the lines at the frame's left edge (drawSelf).
  d.ink = {points(ink.x - logical.x), points(ink.y), points(ink.width), points(ink.height)};
  d.ellipsized = pango_layout_is_ellipsized(layout) != 0;
  // Frames are whole points or halves of what they share; that rounding
  // loses nothing.
  d.fitsWidth = d.lines.width <= frame.width + 0.5;
  d.fitsHeight = d.lines.height <= frame.height + 0.5;
  d.clip = frame;
  // Along an axis where the text fits, the clip grows to cover glyph ink that overhangs the frame;
  // where it does not fit, the frame edge still cuts the text off. With frame x 10 and width 50
  // and ink from -1 to 52, the clip becomes x 9, width max(60, 62) - 9 = 53.
  if (d.ink.width > 0 && d.ink.height > 0) {
    if (d.fitsWidth) {
      d.clip.x = std::min(frame.x, frame.x + d.ink.x);
      d.clip.width = std::max(frame.maxX(), frame.x + d.ink.maxX()) - d.clip.x;
    }
    if (d.fitsHeight) {
      d.clip.y = std::min(frame.y, frame.y + d.ink.y);
      d.clip.height = std::max(frame.maxY(), frame.y + d.ink.maxY()) - d.clip.y;
    }
  }
  return d;
}

void TextElement::drawSelf(Painter& p) const {
  // Empty text or a frame with no width draws nothing.
  if (text.empty() || frame.width <= 0) return;
  auto& engine = TextEngine::current();
  // The constraints of the measurement that gave this frame, so the cached
  // layout is reused and wraps exactly as measured.
  const TextKey key = textKey(text, env, placedProposal_);
  const Rect cut = drawn().clip;
  PangoLayout* layout = engine.layout(key);
  // Glyphs the fonts cannot show are counted on the painter for the whole drawing.
  p.unknownGlyphs += pango_layout_get_unknown_glyphs_count(layout);
  cairo_save(p.cr);
  cairo_rectangle(p.cr, cut.x, cut.y, cut.width, cut.height);
  cairo_clip(p.cr);
  setSource(p.cr, env.foregroundColor());
  // Lines start at the frame's top-left corner; the ink offsets in drawn() are measured from
  // there.
  engine.draw(p.cr, key, {frame.x, frame.y});
  cairo_restore(p.cr);
}

// Symbols take the environment's foreground colour and fill the whole frame.
void SymbolElement::drawSelf(Painter& p) const { drawSymbol(p, symbol, frame, env.foregroundColor()); }

// Missing, empty or zero-sized bitmaps and frames draw nothing.
void BitmapElement::drawSelf(Painter& p) const {
  const Bitmap* b = data.bitmap.get();
  if (!b || b->pixelWidth <= 0 || b->pixelHeight <= 0 || frame.width <= 0 || frame.height <= 0) return;
  // Pixel data shorter than width times height is refused rather than read past its end.
  if (b->pixels.size() < static_cast<std::size_t>(b->pixelWidth) * static_cast<std::size_t>(b->pixelHeight)) return;
  // Cairo may want rows longer than width * 4 bytes, so each row is copied into its own
  // stride-aligned slot.
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, b->pixelWidth);
  std::vector<unsigned char> rows(static_cast<std::size_t>(stride) * static_cast<std::size_t>(b->pixelHeight));
  for (int y = 0; y < b->pixelHeight; ++y)
    std::copy_n(b->pixels.begin() + static_cast<std::ptrdiff_t>(y) * b->pixelWidth, b->pixelWidth,
                reinterpret_cast<std::uint32_t*>(rows.data() + static_cast<std::ptrdiff_t>(y) * stride));
  // The surface reads `rows` without copying it, so `rows` must outlive the surface and every
  // paint that uses it.
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(rows.data(), CAIRO_FORMAT_ARGB32, b->pixelWidth, b->pixelHeight, stride);
  cairo_t* cr = p.cr;
  cairo_save(cr);
  cairo_rectangle(cr, frame.x, frame.y, frame.width, frame.height);
  cairo_clip(cr);
  cairo_translate(cr, frame.x, frame.y);
  // The bitmap is stretched to the frame: 200 pixels shown in 100 points scale by 0.5.
  cairo_scale(cr, frame.width / b->pixelWidth, frame.height / b->pixelHeight);
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_restore(cr);
  // The restore has already dropped the source that referenced the surface, so the surface is
  // released before `rows` goes away.
  cairo_surface_destroy(surface);
}

void ShapeElement::drawSelf(Painter& p) const {
  cairo_t* cr = p.cr;
  // With no fill given, the shape uses the environment's foreground or, failing that, the label
  // colour.
  const Fill fill = data.fill.value_or(Fill(env.foreground.value_or(Color::label)));
  Rect r = frame;
  // A border stroke is pulled in by half its width so it stays inside the frame: lineWidth 4 on a
  // width of 100 gives a path 96 wide whose stroke covers exactly the 100.
  if (data.mode == ShapeData::Mode::strokeBorder) {
    const double inset = data.lineWidth / 2;
    r = {r.x + inset, r.y + inset, std::max(0.0, r.width - 2 * inset), std::max(0.0, r.height - 2 * inset)};
  }
  appendPath(cr, data.shape.path(r));
  // Gradients are spread over the full frame, not the inset rectangle.
  setSource(cr, fill, env, frame);
  // Both stroke modes reach the stroke branch; only fill fills.
  if (data.mode == ShapeData::Mode::fill) {
    cairo_fill(cr);
  } else {
    cairo_set_line_width(cr, data.lineWidth);
    cairo_stroke(cr);
  }
}

// The divider is a solid block of separator colour over its whole frame.
void DividerElement::drawSelf(Painter& p) const {
  setSource(p.cr, env.resolve(Color::separator));
  cairo_rectangle(p.cr, frame.x, frame.y, frame.width, frame.height);
  cairo_fill(p.cr);
}

void CanvasElement::drawSelf(Painter& p) const {
  // A canvas with no draw callback draws nothing.
  if (!draw) return;
  cairo_save(p.cr);
  cairo_rectangle(p.cr, frame.x, frame.y, frame.width, frame.height);
  cairo_clip(p.cr);
  // The callback draws with its origin at the frame's top-left, clipped to the frame, and is
  // handed the frame's size.
  cairo_translate(p.cr, frame.x, frame.y);
  GraphicsContext g(p, env);
  draw(g, frame.size());
  cairo_restore(p.cr);
}

void ChartElement::drawSelf(Painter& p) const {
  cairo_save(p.cr);
  // Charts draw with the origin moved to the frame's corner but with no clip to the frame.
  cairo_translate(p.cr, frame.x, frame.y);
  GraphicsContext g(p, env);
  drawChart(g, data, frame.size());
  cairo_restore(p.cr);
}

}  // namespace platform::views::detail

namespace platform::views {

using namespace detail;

namespace {
// Fills the current path with the current source at `opacity`.
void fillPath(cairo_t* cr, double opacity) {
  // Cairo fill has no alpha, so a translucent fill clips to the path and paints the source through
  // it; this changes the clip, so it is called only between a save and a restore.
  if (opacity < 1) {
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, opacity);
  } else {
    cairo_fill(cr);
  }
}

// Saves the state and lays `path` with `fill` as the source, a gradient
// spread over the path's extents; the caller paints and restores.
void layPath(cairo_t* cr, const Path& path, const Fill& fill, const Environment& env) {
  // The save here is popped by the caller's restore, which also removes the path, the source and
  // any clip fillPath set.
  cairo_save(cr);
  appendPath(cr, path);
  double x1, y1, x2, y2;
  // Extents are in the current user space, so a gradient stretches over the path as it will be
  // drawn.
  cairo_path_extents(cr, &x1, &y1, &x2, &y2);
  setSource(cr, fill, env, {x1, y1, x2 - x1, y2 - y1});
}
}  // namespace

// Each fill is self-contained: layPath saves and this restore drops the path, source and clip it
// left.
void GraphicsContext::fill(const Path& path, const Fill& f) {
  cairo_t* cr = painter_.cr;
  layPath(cr, path, f, environment_);
  fillPath(cr, opacity_);
  cairo_restore(cr);
}

void GraphicsContext::stroke(const Path& path, const Fill& f, double lineWidth) {
  // Other stroke settings take the StrokeStyle defaults.
  stroke(path, f, StrokeStyle{.lineWidth = lineWidth});
}

namespace {
// Cairo puts the context into an error state for good when handed a dash
// pattern it cannot draw, which would blank the rest of the image.
bool drawableDash(const std::vector<double>& dash) {
  // A pattern is accepted only when all lengths are finite and non-negative and at least one is
  // positive; an empty one fails too, so the stroke stays solid.
  bool anyLength = false;
  for (const double length : dash) {
    if (!std::isfinite(length) || length < 0) return false;
    anyLength = anyLength || length > 0;
  }
  return anyLength;
}

cairo_line_cap_t cairoCap(LineCap cap) {
  // Values outside the enum fall through to round caps.
  switch (cap) {
    case LineCap::butt: return CAIRO_LINE_CAP_BUTT;
    case LineCap::round: return CAIRO_LINE_CAP_ROUND;
    case LineCap::square: return CAIRO_LINE_CAP_SQUARE;
  }
  return CAIRO_LINE_CAP_ROUND;
}

cairo_line_join_t cairoJoin(LineJoin join) {
  // Values outside the enum fall through to round joins.
  switch (join) {
    case LineJoin::miter: return CAIRO_LINE_JOIN_MITER;
    case LineJoin::round: return CAIRO_LINE_JOIN_ROUND;
    case LineJoin::bevel: return CAIRO_LINE_JOIN_BEVEL;
  }
  return CAIRO_LINE_JOIN_ROUND;
}
}  // namespace

void GraphicsContext::stroke(const Path& path, const Fill& f, const StrokeStyle& style) {
  cairo_t* cr = painter_.cr;
  layPath(cr, path, f, environment_);
  // A non-finite or negative line width falls back to 1.
  cairo_set_line_width(cr, std::isfinite(style.lineWidth) && style.lineWidth >= 0 ? style.lineWidth : 1);
  cairo_set_line_cap(cr, cairoCap(style.lineCap));
  cairo_set_line_join(cr, cairoJoin(style.lineJoin));
  // Without a drawable dash no pattern is set, so the line is solid.
  if (drawableDash(style.dash))
    cairo_set_dash(cr, style.dash.data(), static_cast<int>(style.dash.size()),
                   std::isfinite(style.dashPhase) ? style.dashPhase : 0);
  // A translucent stroke goes through a group so parts that cross themselves are blended once, not
  // darkened where they overlap.
  if (opacity_ < 1) {
    cairo_push_group(cr);
    cairo_stroke(cr);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, opacity_);
  } else {
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

void GraphicsContext::drawText(const std::string& text, Point at, Font font, Color color) {
  // A non-finite position or a zero, negative, NaN or infinite font size draws nothing.
  if (!finite(at) || !(font.size > 0) || !std::isfinite(font.size)) return;
  auto& engine = TextEngine::current();
  // Canvas text is keyed only by string and font, so it is laid out without width limits.
  const TextKey key{text, font};
  painter_.unknownGlyphs += pango_layout_get_unknown_glyphs_count(engine.layout(key));
  cairo_t* cr = painter_.cr;
  cairo_save(cr);
  RGBA c = environment_.resolve(color);
  // The context's opacity is folded into the colour's own alpha.
  c.alpha *= opacity_;
  setSource(cr, c);
  // The text's layout starts at `at`.
  engine.draw(cr, key, at);
  cairo_restore(cr);
}

namespace {
// A transform that cannot be inverted (from a zero, huge or non-finite
// number) would put Cairo into an error state for good and blank the rest of
// the image, so such a request changes nothing.
template <class Change>
void transformIfSound(cairo_t* cr, Change change) {
  // The change is tried on a copy of the current matrix and applied only if the result is finite
  // and invertible; otherwise the context keeps its old matrix.
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  change(&m);
  cairo_matrix_t inverse = m;
  const bool finiteMatrix = std::isfinite(m.xx) && std::isfinite(m.yx) && std::isfinite(m.xy) && std::isfinite(m.yy) &&
                            std::isfinite(m.x0) && std::isfinite(m.y0);
  // Inverting a copy leaves `m` untouched; it serves only to test.
  if (finiteMatrix && cairo_matrix_invert(&inverse) == CAIRO_STATUS_SUCCESS) cairo_set_matrix(cr, &m);
}
}  // namespace

void GraphicsContext::translateBy(double x, double y) {
  transformIfSound(painter_.cr, [x, y](cairo_matrix_t* m) { cairo_matrix_translate(m, x, y); });
}
void GraphicsContext::scaleBy(double x, double y) {
  transformIfSound(painter_.cr, [x, y](cairo_matrix_t* m) { cairo_matrix_scale(m, x, y); });
}
void GraphicsContext::rotate(double radians) {
  // Non-finite angles are dropped before any matrix is touched.
  if (std::isfinite(radians))
    transformIfSound(painter_.cr, [radians](cairo_matrix_t* m) { cairo_matrix_rotate(m, radians); });
}
void GraphicsContext::clip(const Path& path) {
  // No save is made, so the clip stays until the caller's restore.
  appendPath(painter_.cr, path);
  cairo_clip(painter_.cr);
}
void GraphicsContext::setCompositingOperation(CompositingOperation operation) {
  compositing_ = operation;
  // Only destinationOut maps to DEST_OUT; every other operation draws with OVER.
  cairo_set_operator(painter_.cr,
                     operation == CompositingOperation::destinationOut ? CAIRO_OPERATOR_DEST_OUT : CAIRO_OPERATOR_OVER);
}
void GraphicsContext::drawSymbol(const SymbolName& symbol, Rect box, Color color) {
  // Empty or non-finite boxes are skipped.
  if (!finite(box) || box.width <= 0 || box.height <= 0) return;
  RGBA c = environment_.resolve(color);
  c.alpha *= opacity_;
  detail::drawSymbol(painter_, symbol, box, c);
}
void GraphicsContext::drawTemplate(RGBA color, const std::function<void(GraphicsContext&)>& draw) {
  cairo_t* cr = painter_.cr;
  const double saved = opacity_;
  const CompositingOperation savedCompositing = compositing_;
  // The callback draws into a group at full opacity, so only the shapes' own alpha ends up in the
  // mask.
  cairo_push_group(cr);
  opacity_ = 1;
  draw(*this);
  // Popping the group restores Cairo's state, which may leave compositing_ apart from the live
  // operator; resetting both keeps them in step.
  cairo_pattern_t* mask = cairo_pop_group(cr);
  opacity_ = saved;
  setCompositingOperation(savedCompositing);
  // The mask's alpha decides where `color` lands, faded by the context's opacity.
  color.alpha *= opacity_;
  cairo_save(cr);
  setSource(cr, color);
  cairo_mask(cr, mask);
  cairo_restore(cr);
  cairo_pattern_destroy(mask);
}
// Cached pixels of a drawing, one surface per quarter-pixel offset, valid while the drawing's key
// stays the same.
struct KeptDrawing::State {
  struct SurfaceRelease {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
  };
  // Pixels for one place within a pixel, in quarters.
  struct Place {
    // The offset within a device pixel, 0 to 3 on each axis.
    int quarterX = 0, quarterY = 0;
    std::unique_ptr<cairo_surface_t, SurfaceRelease> pixels;
    // Row stride times height, summed by keptBytes.
    std::size_t bytes = 0;
  };
  // What every kept place was drawn under; any change draws afresh.
  struct Drawn {
    // The caller's value for the content; a different one discards every kept place.
    std::uint64_t content = 0;
    // Scale and skew terms only; translation is absorbed by the place and whole-pixel origin.
    double xx = 0, yx = 0, xy = 0, yy = 0;
    Rect bounds;
    ColorScheme scheme = ColorScheme::light;
    RGBA accent;
    bool operator==(const Drawn&) const = default;
  };
  Drawn drawn;
  std::vector<Place> places;
};

KeptDrawing::KeptDrawing() = default;
KeptDrawing::~KeptDrawing() = default;
KeptDrawing::KeptDrawing(KeptDrawing&&) noexcept = default;
KeptDrawing& KeptDrawing::operator=(KeptDrawing&&) noexcept = default;
// Drops every surface; the next drawKept draws afresh.
void KeptDrawing::forget() { state_.reset(); }
std::size_t KeptDrawing::keptBytes() const {
  std::size_t bytes = 0;
  if (state_)
    for (const auto& place : state_->places) bytes += place.bytes;
  return bytes;
}

void GraphicsContext::drawKept(KeptDrawing& kept, std::uint64_t content, Rect bounds,
                               const std::function<void(GraphicsContext&)>& draw) {
  cairo_t* cr = painter_.cr;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  // Where the bounds land in device pixels.
  const double xs[2] = {m.xx * bounds.x + m.x0, m.xx * (bounds.x + bounds.width) + m.x0};
  const double ys[2] = {m.yy * bounds.y + m.y0, m.yy * (bounds.y + bounds.height) + m.y0};
  const double left = std::min(xs[0], xs[1]), right = std::max(xs[0], xs[1]);
  const double top = std::min(ys[0], ys[1]), bottom = std::max(ys[0], ys[1]);
  // Pixels are kept only for axis-aligned transforms with normal compositing, finite non-empty
  // bounds and a device footprint under 8192 pixels each way; anything else is drawn directly.
  const bool keepable = m.xy == 0 && m.yx == 0 && compositing_ == CompositingOperation::sourceOver && finite(bounds) &&
                        bounds.width > 0 && bounds.height > 0 && std::isfinite(left) && std::isfinite(right) &&
                        std::isfinite(top) && std::isfinite(bottom) && right - left < 8192 && bottom - top < 8192;
  if (!keepable) {
    drawLayer(draw);
    return;
  }

  // The whole pixel the drawing starts in and its place within it, to the
  // nearest quarter; the drawing moves by at most an eighth of a pixel.
  const auto split = [](double at) {
    // The fraction rounds to a quarter, and a fraction that rounds up to 4 carries into the next
    // whole pixel: 10.3 gives (10, 1), 10.9 gives (11, 0).
    double whole = std::floor(at);
    int quarter = static_cast<int>(std::lround((at - whole) * 4));
    if (quarter == 4) whole += 1, quarter = 0;
    return std::pair{whole, quarter};
  };
  const auto [wholeX, quarterX] = split(left);
  const auto [wholeY, quarterY] = split(top);
  // A pixel of room on every side for the edges' antialiasing.
  const double originX = wholeX - 1, originY = wholeY - 1;
  // The shift moves the drawing onto its quarter, at most an eighth of a pixel: left 10.3 lands on
  // 10.25, a shift of -0.05.
  const double shiftX = wholeX + quarterX / 4.0 - left, shiftY = wholeY + quarterY / 4.0 - top;

  const KeptDrawing::State::Drawn drawn{content,
                                        m.xx,
                                        m.yx,
                                        m.xy,
                                        m.yy,
                                        bounds,
                                        environment_.colorScheme,
                                        environment_.resolve(environment_.accentColor)};
  // Any change in content, scale, bounds, scheme or accent replaces the whole state, so every
  // stored place is dropped at once.
  if (!kept.state_ || !(kept.state_->drawn == drawn)) {
    kept.state_ = std::make_unique<KeptDrawing::State>();
    kept.state_->drawn = drawn;
  }
  auto& places = kept.state_->places;
  // Copies, as clang before 16 captures no structured binding.
  auto place = std::ranges::find_if(
      places, [qx = quarterX, qy = quarterY](const auto& p) { return p.quarterX == qx && p.quarterY == qy; });
  if (place == places.end()) {
    // The surface covers the shifted drawing from the origin plus one spare pixel: right 50.3,
    // shift -0.05, origin 9 gives ceil(41.25) + 1 = 43.
    const int width = static_cast<int>(std::ceil(right + shiftX - originX)) + 1;
    const int height = static_cast<int>(std::ceil(bottom + shiftY - originY)) + 1;
    std::unique_ptr<cairo_surface_t, KeptDrawing::State::SurfaceRelease> pixels(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    // If Cairo cannot make the surface, the drawing goes straight to the context instead.
    if (cairo_surface_status(pixels.get()) != CAIRO_STATUS_SUCCESS) {
      drawLayer(draw);
      return;
    }
    cairo_t* layer = cairo_create(pixels.get());
    cairo_matrix_t at = m;
    // The layer's matrix is the context's, moved so device point (left, top) lands at the shifted
    // spot measured from the origin pixel.
    at.x0 += shiftX - originX;
    at.y0 += shiftY - originY;
    cairo_set_matrix(layer, &at);
    // The layer has its own painter; its unknown-glyph count is added to this one after drawing.
    Painter painter{layer, 0};
    GraphicsContext g(painter, environment_);
    draw(g);
    painter_.unknownGlyphs += painter.unknownGlyphs;
    cairo_destroy(layer);
    // The surface is flushed after drawing so Cairo finishes writing it before it is used as a
    // source.
    cairo_surface_flush(pixels.get());
    const auto bytes =
        static_cast<std::size_t>(cairo_image_surface_get_stride(pixels.get())) * static_cast<std::size_t>(height);
    places.push_back({quarterX, quarterY, std::move(pixels), bytes});
    place = std::prev(places.end());
  }

  // Copied on whole device pixels.
  cairo_save(cr);
  // Under the identity matrix the integer origin places the pixels without resampling, at the same
  // device spot they were drawn for.
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, place->pixels.get(), originX, originY);
  cairo_rectangle(cr, originX, originY, cairo_image_surface_get_width(place->pixels.get()),
                  cairo_image_surface_get_height(place->pixels.get()));
  // Painting through fillPath applies the context's opacity to the whole kept image.
  fillPath(cr, opacity_);
  cairo_restore(cr);
}

void GraphicsContext::save() { cairo_save(painter_.cr); }
void GraphicsContext::restore() { cairo_restore(painter_.cr); }

Size GraphicsContext::measureText(const std::string& text, Font font) const {
  // Measuring needs no painter and draws nothing.
  return TextEngine::current().measure({text, font});
}

namespace detail {

void layoutScene(Scene& scene, Size size) {
  // The root is measured and placed with exactly the window's size proposed.
  const ProposedSize p = ProposedSize::exactly(size);
  const Size root = scene.root->measure(p);
  // The window's content view fills the window; a smaller root sits centred.
  scene.root->place({(size.width - root.width) / 2, (size.height - root.height) / 2, root.width, root.height}, p);
  for (auto& modal : scene.modals) {
    Element& m = *modal.root;
    // Modals keep 20 points from every window edge: a 400 by 300 window leaves room 360 by 260.
    const double margin = 20;
    const Size ideal = m.measure({});
    const Size room{std::max(0.0, size.width - 2 * margin), std::max(0.0, size.height - 2 * margin)};
    // Each modal is measured first unconstrained, then again with its ideal size capped by the
    // room, and placed with that capped proposal.
    const Size s = m.measure({std::min(ideal.width, room.width), std::min(ideal.height, room.height)});
    const double x = (size.width - s.width) / 2;
    // Sheets hang from the top of the window; alerts sit in its middle.
    const double y = modal.isAlert ? (size.height - s.height) / 2 : 0;
    m.place({x, y, s.width, s.height}, {std::min(ideal.width, room.width), std::min(ideal.height, room.height)});
  }
}

namespace {

// The pixel size of a drawing of `size` points at `scale`; none for what
// cannot be drawn.
std::optional<std::pair<int, int>> pixelSize(Size size, double scale) {
  // Negative, non-finite or NaN sizes and scales give none; a zero size is allowed.
  if (!(scale > 0) || !std::isfinite(size.width) || !std::isfinite(size.height) || size.width < 0 || size.height < 0 ||
      !std::isfinite(scale))
    return std::nullopt;
  // Pixel counts round to nearest: 100.4 points at scale 2 give 201.
  const double pw = std::round(size.width * scale), ph = std::round(size.height * scale);
  // Sides above 32767 pixels give none.
  if (pw > 32767 || ph > 32767) return std::nullopt;
  return std::pair{static_cast<int>(pw), static_cast<int>(ph)};
}

// Draws the scene into `surface`, within `clip` when given; answers the
// unknown glyphs met.
int paintScene(cairo_surface_t* surface, const Scene& scene, double scale, ColorScheme scheme, bool windowBackground,
               const std::optional<PixelBox>& clip) {
  // The clip, when given, is in device pixels and set before the scale, so it lines up with whole
  // pixels.
  cairo_t* cr = cairo_create(surface);
  // A surface known to be clear draws its first shape by copying rather
  // than blending, which rounds a little differently; a reused one is made
  // clear the same way, so that every drawing gives the same pixels.
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  // Whole device pixels on the whole picture's origin, so that what lies
  // inside falls on the same pixels as in a drawing of everything.
  if (clip) {
    cairo_rectangle(cr, clip->x, clip->y, clip->width, clip->height);
    cairo_clip(cr);
  }
  // From here on everything is drawn in points.
  cairo_scale(cr, scale, scale);
  // Colours resolve through a fresh environment carrying only the requested scheme.
  Environment env;
  env.colorScheme = scheme;
  if (windowBackground) {
    setSource(cr, env.resolve(Color::windowBackground));
    cairo_paint(cr);
  }
  Painter painter{cr, 0};
  scene.root->render(painter);
  // Any modal dims the scene behind it, more in the dark scheme (0.35) than the light (0.2).
  if (!scene.modals.empty()) {
    setSource(cr, RGBA{0, 0, 0, scheme == ColorScheme::dark ? 0.35 : 0.2});
    cairo_paint(cr);
  }
  for (const auto& modal : scene.modals) {
    const Rect f = modal.root->frame;
    // Each modal gets a rounded panel of window background with a one-point separator outline, and
    // its content is drawn on top.
    const Path chrome = Path::roundedRect(f, modal.isAlert ? 12 : 10);
    appendPath(cr, chrome);
    setSource(cr, env.resolve(Color::windowBackground));
    // The path is kept after filling so the same outline is stroked.
    cairo_fill_preserve(cr);
    setSource(cr, env.resolve(Color::separator));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    modal.root->render(painter);
  }
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  // The count covers the root and every modal, as they share one painter.
  return painter.unknownGlyphs;
}

// An image surface over `pixels`, `width` x `height`; none when Cairo
// cannot make one.
cairo_surface_t* surfaceOver(std::vector<std::uint32_t>& pixels, int width, int height) {
  // The surface draws into `pixels` directly, with rows of width * 4 bytes; the vector must stay
  // alive and unresized until the surface is destroyed.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                                                 CAIRO_FORMAT_ARGB32, width, height, width * 4);
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) return surface;
  cairo_surface_destroy(surface);
  return nullptr;
}

}  // namespace

std::optional<RenderedImage> drawScene(const Scene& scene, Size size, double scale, ColorScheme scheme,
                                       bool windowBackground) {
  const auto pixels = pixelSize(size, scale);
  if (!pixels) return std::nullopt;
  const auto [w, h] = *pixels;
  // Cairo owns this surface's memory; its pixels are copied out below.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return std::nullopt;
  }
  RenderedImage image;
  image.pixelWidth = w;
  image.pixelHeight = h;
  image.scale = scale;
  image.unknownGlyphs = paintScene(surface, scene, scale, scheme, windowBackground, std::nullopt);
  image.pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  // Rows are copied one by one because the surface's stride may be wider than w pixels; the pixels
  // stay premultiplied ARGB.
  for (int y = 0; y < h && data; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    std::copy(row, row + w, image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * w);
  }
  cairo_surface_destroy(surface);
  return image;
}

// Updates `image` in place, redrawing only the pixels under `changed`, given in points, when
// possible; returns false only when drawing cannot be done.
bool redrawScene(const Scene& scene, Size size, double scale, ColorScheme scheme, bool windowBackground,
                 std::optional<Rect> changed, RenderedImage& image, std::vector<std::uint32_t>& scratch) {
  const auto pixels = pixelSize(size, scale);
  if (!pixels) return false;
  const auto [w, h] = *pixels;
  const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  // Any change of size or scale restarts the image cleared and forces a full redraw.
  if (image.pixelWidth != w || image.pixelHeight != h || image.scale != scale || image.pixels.size() != count) {
    image.pixelWidth = w;
    image.pixelHeight = h;
    image.scale = scale;
    image.pixels.assign(count, 0);
    changed.reset();
  }
  // An empty picture needs no drawing.
  if (w == 0 || h == 0) return true;
  // No changed rectangle, or a non-finite one, redraws everything into the image directly.
  if (!changed || !finite(*changed)) {
    cairo_surface_t* surface = surfaceOver(image.pixels, w, h);
    if (!surface) return false;
    image.unknownGlyphs = paintScene(surface, scene, scale, scheme, windowBackground, std::nullopt);
    cairo_surface_destroy(surface);
    return true;
  }
  // Whole pixels around what changed: a pixel partly inside is drawn whole,
  // exactly as a drawing of everything draws it.
  const double x0 = std::clamp(std::floor(changed->x * scale), 0.0, static_cast<double>(w));
  const double y0 = std::clamp(std::floor(changed->y * scale), 0.0, static_cast<double>(h));
  const double x1 = std::clamp(std::ceil(changed->maxX() * scale), x0, static_cast<double>(w));
  const double y1 = std::clamp(std::ceil(changed->maxY() * scale), y0, static_cast<double>(h));
  const PixelBox box{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
  // A change outside the picture leaves it as it is.
  if (box.width == 0 || box.height == 0) return true;
  // Drawn on a clear surface of its own, as a fresh picture starts, then
  // put in place.
  scratch.resize(count);
  cairo_surface_t* surface = surfaceOver(scratch, w, h);
  if (!surface) return false;
  // The partial redraw leaves image.unknownGlyphs as it was.
  paintScene(surface, scene, scale, scheme, windowBackground, box);
  cairo_surface_destroy(surface);
  // Only the box's rows are copied back; pixels outside it keep their earlier values.
  for (int y = box.y; y < box.y + box.height; ++y) {
    const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(y) * w + box.x;
    std::copy_n(scratch.begin() + row, box.width, image.pixels.begin() + row);
  }
  return true;
}

}  // namespace detail

// Reads a pixel as straight colour; outside the picture, or where alpha is zero, it is fully
// transparent.
RGBA RenderedImage::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= pixelWidth || y >= pixelHeight) return {0, 0, 0, 0};
  const std::uint32_t v =
      pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(pixelWidth) + static_cast<std::size_t>(x)];
  const double a = ((v >> 24) & 0xff) / 255.0;
  if (a == 0) return {0, 0, 0, 0};
  // The stored channels are premultiplied, so each is divided by alpha: 0x80400000 gives alpha
  // about 0.5 and red about 0.5.
  return {((v >> 16) & 0xff) / 255.0 / a, ((v >> 8) & 0xff) / 255.0 / a, (v & 0xff) / 255.0 / a, a};
}

namespace {
// Where a PNG stream read has reached within the byte vector.
struct ByteReader {
  const std::vector<std::uint8_t>* bytes;
  std::size_t at = 0;
};
cairo_status_t readBytes(void* closure, unsigned char* data, unsigned int length) {
  auto* r = static_cast<ByteReader*>(closure);
  // The read offset never passes the vector's size, so this subtraction cannot wrap; a short read
  // reports an error and stops decoding.
  if (r->bytes->size() - r->at < length) return CAIRO_STATUS_READ_ERROR;
  std::copy_n(r->bytes->begin() + static_cast<std::ptrdiff_t>(r->at), length, data);
  r->at += length;
  return CAIRO_STATUS_SUCCESS;
}
}  // namespace

// Decodes a PNG into premultiplied ARGB pixels; a bad scale, unreadable data or an unexpected
// pixel format gives none.
std::optional<Bitmap> Bitmap::decodePng(const std::vector<std::uint8_t>& bytes, double scale) {
  if (!(scale > 0) || !std::isfinite(scale)) return std::nullopt;
  ByteReader reader{&bytes};
  cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(readBytes, &reader);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return std::nullopt;
  }
  cairo_surface_flush(surface);
  const cairo_format_t format = cairo_image_surface_get_format(surface);
  Bitmap b;
  b.pixelWidth = cairo_image_surface_get_width(surface);
  b.pixelHeight = cairo_image_surface_get_height(surface);
  b.scale = scale;
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  // Only 32-bit formats are copied; other formats are refused.
  if (!data || (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)) {
    cairo_surface_destroy(surface);
    return std::nullopt;
  }
  b.pixels.resize(static_cast<std::size_t>(b.pixelWidth) * static_cast<std::size_t>(b.pixelHeight));
  // Rows are copied without their stride padding, giving a tightly packed width by height array.
  for (int y = 0; y < b.pixelHeight; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < b.pixelWidth; ++x)
      b.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(b.pixelWidth) + static_cast<std::size_t>(x)] =
          format == CAIRO_FORMAT_RGB24 ? (row[x] | 0xff000000u) : row[x];
  }
  cairo_surface_destroy(surface);
  return b;
}

std::optional<std::vector<std::uint8_t>> RenderedImage::png() const {
  if (pixelWidth <= 0 || pixelHeight <= 0) return std::nullopt;
  const std::size_t count = static_cast<std::size_t>(pixelWidth) * static_cast<std::size_t>(pixelHeight);
  // A size of zero or too few pixels gives no PNG.
  if (pixels.size() < count) return std::nullopt;
  // An opaque picture is stored without its alpha, as most of what is drawn
  // here lies on a window's ground; the others unpremultiplied, rounding to
  // nearest.
  const bool opaque = std::all_of(pixels.begin(), pixels.begin() + static_cast<std::ptrdiff_t>(count),
                                  [](std::uint32_t p) { return (p >> 24) == 0xff; });
  const std::size_t channels = opaque ? 3 : 4;
  std::vector<std::uint8_t> straight(count * channels);
  std::uint8_t* to = straight.data();
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t p = pixels[i];
    const std::uint32_t alpha = p >> 24;
    const std::uint32_t rgb[3] = {(p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff};
    // Premultiplied channels are divided by alpha with rounding, capped at 255: c 64 at alpha 128
    // gives (16320 + 64) / 128 = 128; zero alpha gives black.
    for (const std::uint32_t c : rgb)
      *to++ = static_cast<std::uint8_t>(opaque || alpha == 0xff ? c
                                        : alpha == 0            ? 0
                                                                : std::min(255u, (c * 255 + alpha / 2) / alpha));
    if (!opaque) *to++ = static_cast<std::uint8_t>(alpha);
  }

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(pixelWidth);
  image.height = static_cast<png_uint_32>(pixelHeight);
  image.format = opaque ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
  // No row filter and light compression: a few times faster than the
  // encoder's adaptive filtering, for files a little larger; the pixels are
  // the same.
  image.flags = PNG_IMAGE_FLAG_FAST;
  // The buffer is sized for the worst case, and the write narrows `size` to the bytes actually
  // used.
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
  std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[size]);
  // A row stride of 0 has libpng work the rows out from width and format, matching the packed
  // `straight` buffer.
  const int done = png_image_write_to_memory(&image, buffer.get(), &size, 0, straight.data(), 0, nullptr);
  png_image_free(&image);
  // A failed write or an empty result gives none; otherwise only the written bytes are returned.
  if (!done || size == 0) return std::nullopt;
  return std::vector<std::uint8_t>(buffer.get(), buffer.get() + size);
}

}  // namespace platform::views
