// The symbol table: names the panes use, drawn from glyphs of the installed
// fonts (DejaVu Sans carries most arrows, shapes and technical signs) or from
// small vector drawings. Pictures of things (a trash can, a mouse, a plug)
// are drawings: a font's nearest sign rarely reads as the thing, and a glyph
// sits smaller and lighter than the drawings beside it.

#include "Platform/Views/Symbols.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

#include "Platform/Views/Internal/Scene.h"
#include "Platform/Views/Internal/TextEngine.h"

namespace platform::views {
namespace {

enum class Base : std::uint8_t {
  glyph,
  circle,
  triangle,
  roundedSquare,
  shield,
  document,
  folder,
  battery,
  magnifier,
  pin,
  paw,
  chart,
  ladybug,
  stethoscope,
  laptop,
  trash,
  mouse,
  plug,
  cup,
  headphones,
  speaker,
  globe,
  radiowaves,
  bolt,
  boltHorizontal,
  bubbles,
  clockArrow,
  twoArrows,
  tray,
  lockShield,
  photo,
  power,
  sliders,
  sparkles,
  cursor,
  docs,
  clipboard,
  trackpad,
  star,
  moon,
  sun,
  gear,
  split,
  swap
};

struct Recipe {
  std::string_view name;
  Base base;
  bool filled;
  std::string_view glyph;  // drawn alone (Base::glyph) or inside the base
  int level = 0;           // battery charge in percent
};

// Sorted by name.
constexpr std::array recipes = {
    Recipe{"app", Base::roundedSquare, false, "A"},
    Recipe{"arrow.clockwise", Base::glyph, false, "↻"},
    Recipe{"arrow.down.circle.fill", Base::circle, true, "↓"},
    Recipe{"arrow.left.arrow.right", Base::swap, false, ""},
    Recipe{"arrow.right", Base::glyph, false, "→"},
    Recipe{"arrow.triangle.2.circlepath", Base::twoArrows, false, ""},
    Recipe{"arrow.triangle.swap", Base::swap, true, ""},
    Recipe{"arrow.up.arrow.down", Base::glyph, false, "⇅"},
    Recipe{"battery.0", Base::battery, false, "", 0},
    Recipe{"battery.100", Base::battery, false, "", 100},
    Recipe{"battery.25", Base::battery, false, "", 25},
    Recipe{"battery.50", Base::battery, false, "", 50},
    Recipe{"battery.75", Base::battery, false, "", 75},
    Recipe{"bolt.fill", Base::bolt, true, ""},
    Recipe{"bolt.horizontal", Base::boltHorizontal, false, ""},
    Recipe{"bubble.left.and.bubble.right", Base::bubbles, false, ""},
    Recipe{"cable.connector", Base::plug, false, ""},
    Recipe{"chart.xyaxis.line", Base::chart, false, ""},
    Recipe{"checkmark", Base::glyph, false, "✓"},
    Recipe{"checkmark.circle", Base::circle, false, "✓"},
    Recipe{"checkmark.circle.fill", Base::circle, true, "✓"},
    Recipe{"checkmark.shield.fill", Base::shield, true, "✓"},
    Recipe{"chevron.down", Base::glyph, false, "⌄"},
    Recipe{"chevron.left", Base::glyph, false, "‹"},
    Recipe{"chevron.right", Base::glyph, false, "›"},
    Recipe{"chevron.up", Base::glyph, false, "⌃"},
    Recipe{"circle", Base::circle, false, ""},
    Recipe{"circle.fill", Base::circle, true, ""},
    Recipe{"circle.lefthalf.filled", Base::glyph, false, "◐"},
    Recipe{"clock.arrow.circlepath", Base::clockArrow, false, ""},
    Recipe{"command", Base::glyph, false, "⌘"},
    Recipe{"computermouse", Base::mouse, false, ""},
    Recipe{"cup.and.saucer", Base::cup, false, ""},
    Recipe{"cursorarrow.motionlines", Base::cursor, false, ""},
    Recipe{"doc", Base::document, false, ""},
    Recipe{"doc.badge.plus", Base::document, false, "+"},
    Recipe{"doc.on.clipboard", Base::clipboard, false, ""},
    Recipe{"doc.on.doc", Base::docs, false, ""},
    Recipe{"doc.text", Base::document, false, "≡"},
    Recipe{"dot.radiowaves.left.and.right", Base::radiowaves, false, ""},
    Recipe{"ellipsis", Base::glyph, false, "…"},
    Recipe{"exclamationmark.circle", Base::circle, false, "!"},
    Recipe{"exclamationmark.circle.fill", Base::circle, true, "!"},
    Recipe{"exclamationmark.triangle", Base::triangle, false, "!"},
    Recipe{"exclamationmark.triangle.fill", Base::triangle, true, "!"},
    Recipe{"fn", Base::roundedSquare, false, "fn"},
    Recipe{"folder", Base::folder, false, ""},
    Recipe{"folder.badge.plus", Base::folder, false, "+"},
    Recipe{"gearshape", Base::gear, false, ""},
    Recipe{"globe", Base::globe, false, ""},
    Recipe{"headphones", Base::headphones, false, ""},
    Recipe{"info.circle", Base::circle, false, "i"},
    Recipe{"info.circle.fill", Base::circle, true, "i"},
    Recipe{"keyboard", Base::glyph, false, "⌨"},
    Recipe{"ladybug", Base::ladybug, false, ""},
    Recipe{"laptopcomputer", Base::laptop, false, ""},
    Recipe{"largecircle.fill.circle", Base::glyph, false, "◉"},
    Recipe{"lock.shield", Base::lockShield, false, ""},
    Recipe{"magnifyingglass", Base::magnifier, false, ""},
    Recipe{"minus", Base::glyph, false, "−"},
    Recipe{"minus.circle", Base::circle, false, "−"},
    Recipe{"moon", Base::moon, false, ""},
    Recipe{"note.text", Base::document, false, "≡"},
    Recipe{"option", Base::glyph, false, "⌥"},
    Recipe{"pause.circle", Base::circle, false, "‖"},
    Recipe{"pawprint.fill", Base::paw, true, ""},
    Recipe{"photo", Base::photo, false, ""},
    Recipe{"pin.fill", Base::pin, true, ""},
    Recipe{"plus", Base::glyph, false, "+"},
    Recipe{"plus.circle", Base::circle, false, "+"},
    Recipe{"power", Base::power, false, ""},
    Recipe{"questionmark.circle", Base::circle, false, "?"},
    Recipe{"rectangle.and.hand.point.up.left", Base::trackpad, false, ""},
    Recipe{"rectangle.split.2x1", Base::split, false, ""},
    Recipe{"shift", Base::glyph, false, "⇧"},
    Recipe{"slider.horizontal.3", Base::sliders, false, ""},
    Recipe{"sparkles", Base::sparkles, true, ""},
    Recipe{"speaker.wave.2", Base::speaker, false, ""},
    Recipe{"star", Base::star, false, ""},
    Recipe{"star.fill", Base::star, true, ""},
    Recipe{"stethoscope", Base::stethoscope, false, ""},
    Recipe{"sun.max", Base::sun, false, ""},
    Recipe{"terminal", Base::roundedSquare, false, ">_"},
    Recipe{"trash", Base::trash, false, ""},
    Recipe{"tray.full", Base::tray, false, ""},
    Recipe{"xmark", Base::glyph, false, "✕"},
    Recipe{"xmark.circle", Base::circle, false, "×"},
    Recipe{"xmark.circle.fill", Base::circle, true, "×"},
};

static_assert(std::is_sorted(recipes.begin(), recipes.end(),
                             [](const Recipe& a, const Recipe& b) { return a.name < b.name; }));

const Recipe* find(std::string_view name) {
  auto it = std::lower_bound(recipes.begin(), recipes.end(), name,
                             [](const Recipe& r, std::string_view n) { return r.name < n; });
  return it != recipes.end() && it->name == name ? &*it : nullptr;
}

void showGlyph(detail::Painter& p, std::string_view glyph, Rect box, double size, FontWeight weight) {
  PangoLayout* layout = detail::TextEngine::current().layout({std::string(glyph), Font::system(size, weight)});
  p.unknownGlyphs += pango_layout_get_unknown_glyphs_count(layout);
  PangoRectangle ink;
  pango_layout_get_extents(layout, &ink, nullptr);
  const double w = ink.width / double(PANGO_SCALE), h = ink.height / double(PANGO_SCALE);
  const double x = box.midX() - w / 2 - ink.x / double(PANGO_SCALE);
  const double y = box.midY() - h / 2 - ink.y / double(PANGO_SCALE);
  cairo_move_to(p.cr, x, y);
  pango_cairo_show_layout(p.cr, layout);
}

// A drawing's points as fractions of its square, x from the left and y from
// the top; angles in degrees, clockwise from three o'clock.
struct Square {
  cairo_t* cr;
  Rect b;

  double x(double f) const { return b.x + b.width * f; }
  double y(double f) const { return b.y + b.height * f; }
  double length(double f) const { return b.width * f; }
  void move(double fx, double fy) const { cairo_move_to(cr, x(fx), y(fy)); }
  void line(double fx, double fy) const { cairo_line_to(cr, x(fx), y(fy)); }
  void curve(double x1, double y1, double x2, double y2, double x3, double y3) const {
    cairo_curve_to(cr, x(x1), y(y1), x(x2), y(y2), x(x3), y(y3));
  }
  // An open or closed polyline through the points.
  template <class Points>
  void poly(const Points& points, bool closed = false) const {
    bool first = true;
    for (const Point& p : points) {
      if (first)
        move(p.x, p.y);
      else
        line(p.x, p.y);
      first = false;
    }
    if (closed) cairo_close_path(cr);
  }
  void poly(std::initializer_list<Point> points, bool closed = false) const { poly<>(points, closed); }
  void arc(double fx, double fy, double fr, double from, double to) const {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x(fx), y(fy), length(fr), from * M_PI / 180, to * M_PI / 180);
  }
  void circle(double fx, double fy, double fr) const { arc(fx, fy, fr, 0, 360); }
  void rounded(double x0, double y0, double x1, double y1, double fr) const {
    detail::appendPath(cr, Path::roundedRect({x(x0), y(y0), length(x1 - x0), length(y1 - y0)}, length(fr)));
  }
  // A filled arrowhead with its tip at (fx, fy), pointing along `angle`.
  void arrowhead(double fx, double fy, double angle, double size) const {
    const double a = angle * M_PI / 180, spread = 0.5;
    const double tx = x(fx), ty = y(fy), l = length(size);
    cairo_move_to(cr, tx, ty);
    cairo_line_to(cr, tx - l * std::cos(a - spread), ty - l * std::sin(a - spread));
    cairo_line_to(cr, tx - l * std::cos(a + spread), ty - l * std::sin(a + spread));
    cairo_close_path(cr);
    cairo_fill(cr);
  }
  void stroke() const { cairo_stroke(cr); }
  void fill() const { cairo_fill(cr); }
  // Clears what lies under the path, and a line's width around it, from the
  // drawing so far: for a part that sits in front of another.
  void clearUnder() const {
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, cairo_get_line_width(cr) * 3);
    cairo_stroke_preserve(cr);
    cairo_restore(cr);
  }
};

// A lightning bolt, top right to bottom left, in the unit square.
constexpr std::array<Point, 6> boltPoints = {
    {{0.64, 0.02}, {0.2, 0.56}, {0.47, 0.56}, {0.36, 0.98}, {0.8, 0.42}, {0.53, 0.42}}};

// A four-pointed star with curved sides.
void sparkle(const Square& s, double cx, double cy, double r) {
  const double k = 0.18;  // how far the sides bow in
  s.move(cx, cy - r);
  s.curve(cx + r * k, cy - r * k, cx + r * k, cy - r * k, cx + r, cy);
  s.curve(cx + r * k, cy + r * k, cx + r * k, cy + r * k, cx, cy + r);
  s.curve(cx - r * k, cy + r * k, cx - r * k, cy + r * k, cx - r, cy);
  s.curve(cx - r * k, cy - r * k, cx - r * k, cy - r * k, cx, cy - r);
  cairo_close_path(s.cr);
}

// A speech bubble: a rounded body with a tail below, at its left or right.
void bubble(const Square& s, double x0, double y0, double x1, double y1, bool tailRight) {
  const double r = (y1 - y0) * 0.3;
  s.rounded(x0, y0, x1, y1, r);
  const double base = tailRight ? x1 - r * 1.6 : x0 + r * 1.6;
  const double tip = tailRight ? x1 - r * 0.3 : x0 + r * 0.3;
  s.poly({{base, y1}, {tip, y1 + (y1 - y0) * 0.28}, {base + (tailRight ? -r : r) * 0.9, y1}});
}

// What the caller does with the path an outline leaves.
enum class Finish : std::uint8_t { asRecipe, fill, done };

Finish outline(cairo_t* cr, Base base, bool filled, Rect b, int level) {
  using detail::appendPath;
  const Square s{cr, b};
  switch (base) {
    case Base::circle: appendPath(cr, Path::ellipse(b)); break;
    case Base::triangle:
      cairo_move_to(cr, b.midX(), b.y + b.height * 0.06);
      cairo_line_to(cr, b.maxX(), b.maxY() - b.height * 0.06);
      cairo_line_to(cr, b.x, b.maxY() - b.height * 0.06);
      cairo_close_path(cr);
      break;
    case Base::roundedSquare: appendPath(cr, Path::roundedRect(b, b.width * 0.2)); break;
    case Base::shield:
      cairo_move_to(cr, b.midX(), b.y);
      cairo_line_to(cr, b.maxX() - b.width * 0.08, b.y + b.height * 0.18);
      cairo_curve_to(cr, b.maxX() - b.width * 0.08, b.y + b.height * 0.65, b.midX() + b.width * 0.2,
                     b.maxY() - b.height * 0.08, b.midX(), b.maxY());
      cairo_curve_to(cr, b.midX() - b.width * 0.2, b.maxY() - b.height * 0.08, b.x + b.width * 0.08,
                     b.y + b.height * 0.65, b.x + b.width * 0.08, b.y + b.height * 0.18);
      cairo_close_path(cr);
      break;
    case Base::document: {
      // A page with its top right corner folded over.
      const double r = 0.1, fold = 0.24;
      s.move(0.15 + r, 0);
      s.line(0.85 - fold, 0);
      s.line(0.85, fold);
      cairo_arc(cr, s.x(0.85 - r), s.y(1 - r), s.length(r), 0, M_PI / 2);
      cairo_arc(cr, s.x(0.15 + r), s.y(1 - r), s.length(r), M_PI / 2, M_PI);
      cairo_arc(cr, s.x(0.15 + r), s.y(r), s.length(r), M_PI, 3 * M_PI / 2);
      cairo_close_path(cr);
      s.poly({{0.85 - fold, 0}, {0.85 - fold, fold}, {0.85, fold}});
      break;
    }
    case Base::folder:
      cairo_move_to(cr, b.x, b.y + b.height * 0.2);
      cairo_line_to(cr, b.x + b.width * 0.4, b.y + b.height * 0.2);
      cairo_line_to(cr, b.x + b.width * 0.5, b.y + b.height * 0.3);
      cairo_line_to(cr, b.maxX(), b.y + b.height * 0.3);
      cairo_line_to(cr, b.maxX(), b.maxY() - b.height * 0.1);
      cairo_line_to(cr, b.x, b.maxY() - b.height * 0.1);
      cairo_close_path(cr);
      break;
    case Base::battery: {
      const Rect body{b.x, b.y + b.height * 0.25, b.width * 0.86, b.height * 0.5};
      appendPath(cr, Path::roundedRect(body, b.height * 0.1));
      cairo_set_line_width(cr, std::max(1.0, b.width * 0.07));
      cairo_stroke(cr);
      cairo_rectangle(cr, body.maxX() + b.width * 0.03, b.midY() - b.height * 0.1, b.width * 0.08, b.height * 0.2);
      const double inset = b.width * 0.09;
      cairo_rectangle(cr, body.x + inset, body.y + inset, (body.width - 2 * inset) * level / 100.0,
                      body.height - 2 * inset);
      return Finish::fill;
    }
    case Base::magnifier: {
      const double r = b.width * 0.3;
      cairo_new_sub_path(cr);
      cairo_arc(cr, b.x + b.width * 0.42, b.y + b.height * 0.42, r, 0, 2 * M_PI);
      cairo_set_line_width(cr, std::max(1.0, b.width * 0.1));
      cairo_stroke(cr);
      cairo_move_to(cr, b.x + b.width * 0.64, b.y + b.height * 0.64);
      cairo_line_to(cr, b.maxX() - b.width * 0.08, b.maxY() - b.height * 0.08);
      break;
    }
    case Base::pin:
      // A push pin standing on its point: head, waist, collar, needle.
      s.rounded(0.28, 0.02, 0.72, 0.16, 0.05);
      s.poly({{0.37, 0.16}, {0.63, 0.16}, {0.67, 0.5}, {0.33, 0.5}}, true);
      s.rounded(0.18, 0.48, 0.82, 0.6, 0.05);
      s.fill();
      s.poly({{0.5, 0.6}, {0.5, 0.98}});
      cairo_set_line_width(cr, cairo_get_line_width(cr) * 1.2);
      cairo_stroke(cr);
      return Finish::done;
    case Base::paw: {
      const std::array<std::array<double, 3>, 5> pads = {
          {{0.5, 0.7, 0.24}, {0.15, 0.42, 0.11}, {0.36, 0.2, 0.11}, {0.64, 0.2, 0.11}, {0.85, 0.42, 0.11}}};
      for (const auto& pad : pads) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, b.x + b.width * pad[0], b.y + b.height * pad[1], b.width * pad[2], 0, 2 * M_PI);
      }
      break;
    }
    case Base::chart:
      cairo_move_to(cr, b.x + b.width * 0.1, b.y + b.height * 0.05);
      cairo_line_to(cr, b.x + b.width * 0.1, b.maxY() - b.height * 0.1);
      cairo_line_to(cr, b.maxX(), b.maxY() - b.height * 0.1);
      cairo_move_to(cr, b.x + b.width * 0.2, b.y + b.height * 0.7);
      cairo_line_to(cr, b.x + b.width * 0.45, b.y + b.height * 0.4);
      cairo_line_to(cr, b.x + b.width * 0.65, b.y + b.height * 0.55);
      cairo_line_to(cr, b.x + b.width * 0.92, b.y + b.height * 0.2);
      break;
    case Base::ladybug: {
      // A round shell split down the middle, a head on top and a spot on
      // each wing.
      const double r = b.width * 0.36;
      const double cx = b.midX(), cy = b.y + b.height * 0.6;
      cairo_new_sub_path(cr);
      cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
      cairo_new_sub_path(cr);
      cairo_arc(cr, cx, cy - r, b.width * 0.16, M_PI, 2 * M_PI);
      cairo_move_to(cr, cx, cy - r);
      cairo_line_to(cr, cx, cy + r);
      for (const double side : {-1.0, 1.0}) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx + side * r * 0.45, cy, b.width * 0.05, 0, 2 * M_PI);
      }
      break;
    }
    case Base::stethoscope: {
      // Two ear tubes meeting in a U, the tube down and round to the right,
      // and the chest piece as a ring at its end.
      const double w = b.width, h = b.height;
      cairo_move_to(cr, b.x + w * 0.14, b.y + h * 0.06);
      cairo_curve_to(cr, b.x + w * 0.04, b.y + h * 0.42, b.x + w * 0.16, b.y + h * 0.58, b.x + w * 0.36,
                     b.y + h * 0.58);
      cairo_curve_to(cr, b.x + w * 0.56, b.y + h * 0.58, b.x + w * 0.68, b.y + h * 0.42, b.x + w * 0.58,
                     b.y + h * 0.06);
      cairo_move_to(cr, b.x + w * 0.36, b.y + h * 0.58);
      cairo_curve_to(cr, b.x + w * 0.36, b.y + h * 0.96, b.x + w * 0.8, b.y + h * 0.96, b.x + w * 0.8, b.y + h * 0.7);
      cairo_new_sub_path(cr);
      cairo_arc(cr, b.x + w * 0.8, b.y + h * 0.58, w * 0.12, 0, 2 * M_PI);
      break;
    }
    case Base::laptop: {
      // The open lid, its screen a rounded rectangle, over a flat base a
      // little wider than the lid.
      const double w = b.width, h = b.height;
      appendPath(cr, Path::roundedRect({b.x + w * 0.14, b.y + h * 0.2, w * 0.72, h * 0.48}, w * 0.05));
      cairo_move_to(cr, b.x + w * 0.02, b.y + h * 0.8);
      cairo_line_to(cr, b.maxX() - w * 0.02, b.y + h * 0.8);
      break;
    }
    case Base::trash:
      // A lid with its handle over a can that narrows to the foot, with two
      // ribs down the can.
      s.poly({{0.38, 0.17}, {0.4, 0.06}, {0.6, 0.06}, {0.62, 0.17}});
      s.poly({{0.1, 0.18}, {0.9, 0.18}});
      s.poly({{0.2, 0.18}, {0.25, 0.9}});
      s.curve(0.26, 0.95, 0.27, 0.96, 0.32, 0.96);
      s.line(0.68, 0.96);
      s.curve(0.73, 0.96, 0.74, 0.95, 0.75, 0.9);
      s.line(0.8, 0.18);
      s.poly({{0.42, 0.33}, {0.43, 0.82}});
      s.poly({{0.58, 0.33}, {0.57, 0.82}});
      break;
    case Base::mouse:
      // Taller than wide, the line between its buttons from the front edge.
      s.rounded(0.24, 0.04, 0.76, 0.96, 0.26);
      s.poly({{0.5, 0.04}, {0.5, 0.36}});
      break;
    case Base::plug:
      // Two prongs, the plug's body, and the cable leaving it below.
      s.poly({{0.38, 0.04}, {0.38, 0.24}});
      s.poly({{0.62, 0.04}, {0.62, 0.24}});
      s.rounded(0.22, 0.24, 0.78, 0.58, 0.06);
      s.poly({{0.3, 0.58}, {0.42, 0.76}, {0.58, 0.76}, {0.7, 0.58}});
      s.poly({{0.5, 0.76}, {0.5, 0.98}});
      break;
    case Base::cup:
      // A cup with a rounded foot and its handle, on a saucer.
      s.move(0.12, 0.3);
      s.line(0.72, 0.3);
      s.line(0.72, 0.5);
      s.curve(0.72, 0.68, 0.6, 0.78, 0.42, 0.78);
      s.curve(0.24, 0.78, 0.12, 0.68, 0.12, 0.5);
      cairo_close_path(cr);
      s.arc(0.74, 0.46, 0.1, -80, 80);
      s.poly({{0.06, 0.9}, {0.84, 0.9}});
      break;
    case Base::headphones:
      // The band over the head and a cup on each side.
      s.move(0.14, 0.66);
      s.line(0.14, 0.5);
      cairo_arc(cr, s.x(0.5), s.y(0.5), s.length(0.36), M_PI, 2 * M_PI);
      s.line(0.86, 0.66);
      s.stroke();
      s.rounded(0.06, 0.54, 0.28, 0.94, 0.07);
      s.rounded(0.72, 0.54, 0.94, 0.94, 0.07);
      return Finish::fill;
    case Base::speaker:
      // A speaker's box and cone, and two sound waves.
      s.poly({{0.04, 0.38}, {0.18, 0.38}, {0.4, 0.16}, {0.4, 0.84}, {0.18, 0.62}, {0.04, 0.62}}, true);
      s.arc(0.42, 0.5, 0.2, -45, 45);
      s.arc(0.42, 0.5, 0.38, -50, 50);
      break;
    case Base::globe:
      // The outline, a meridian, the equator and two parallels.
      s.circle(0.5, 0.5, 0.46);
      cairo_save(cr);
      cairo_translate(cr, s.x(0.5), s.y(0.5));
      cairo_scale(cr, 0.45, 1);
      cairo_new_sub_path(cr);
      cairo_arc(cr, 0, 0, s.length(0.46), 0, 2 * M_PI);
      cairo_restore(cr);
      s.poly({{0.04, 0.5}, {0.96, 0.5}});
      s.poly({{0.5, 0.04}, {0.5, 0.96}});
      s.poly({{0.12, 0.27}, {0.88, 0.27}});
      s.poly({{0.12, 0.73}, {0.88, 0.73}});
      break;
    case Base::radiowaves:
      // A dot sending two waves each way.
      for (const auto& [from, to] : {std::pair{-45.0, 45.0}, {135.0, 225.0}}) {
        s.arc(0.5, 0.5, 0.26, from, to);
        s.arc(0.5, 0.5, 0.44, from - 5, to + 5);
      }
      s.stroke();
      s.circle(0.5, 0.5, 0.1);
      return Finish::fill;
    case Base::bolt:
    case Base::boltHorizontal: {
      std::array<Point, boltPoints.size()> points = boltPoints;
      // On its side, the bolt runs from left to right, flatter.
      if (base == Base::boltHorizontal)
        for (Point& p : points) p = {p.y, 0.22 + (1 - p.x) * 0.56};
      s.poly(points, true);
      break;
    }
    case Base::bubbles:
      // The right-hand bubble in front of the left-hand one.
      cairo_push_group(cr);
      bubble(s, 0.02, 0.08, 0.64, 0.52, false);
      s.stroke();
      bubble(s, 0.36, 0.36, 0.98, 0.76, true);
      s.clearUnder();
      s.stroke();
      cairo_pop_group_to_source(cr);
      cairo_paint(cr);
      return Finish::done;
    case Base::clockArrow:
      // A clock face inside an arrow that runs back round it.
      s.arc(0.52, 0.5, 0.42, -150, 160);
      s.stroke();
      s.arrowhead(0.1, 0.56, 112, 0.26);
      s.poly({{0.52, 0.26}, {0.52, 0.52}, {0.68, 0.62}});
      break;
    case Base::twoArrows:
      // Two arrows chasing each other round a circle.
      s.arc(0.5, 0.5, 0.38, 200, 320);
      s.arc(0.5, 0.5, 0.38, 20, 140);
      s.stroke();
      s.arrowhead(0.5 + 0.38 * std::cos(340 * M_PI / 180), 0.5 + 0.38 * std::sin(340 * M_PI / 180), 70, 0.26);
      s.arrowhead(0.5 + 0.38 * std::cos(160 * M_PI / 180), 0.5 + 0.38 * std::sin(160 * M_PI / 180), 250, 0.26);
      return Finish::done;
    case Base::tray:
      // Papers in a tray: its rim dips where the papers are put in.
      s.poly({{0.26, 0.12}, {0.74, 0.12}});
      s.poly({{0.2, 0.26}, {0.8, 0.26}});
      s.poly({{0.14, 0.4}, {0.86, 0.4}});
      s.poly({{0.04, 0.58}, {0.32, 0.58}, {0.38, 0.72}, {0.62, 0.72}, {0.68, 0.58}, {0.96, 0.58}});
      s.poly({{0.04, 0.58}, {0.04, 0.92}, {0.96, 0.92}, {0.96, 0.58}});
      break;
    case Base::lockShield:
      outline(cr, Base::shield, false, b, level);
      s.stroke();
      s.arc(0.5, 0.44, 0.1, 180, 360);
      s.stroke();
      s.rounded(0.34, 0.44, 0.66, 0.68, 0.04);
      return Finish::fill;
    case Base::photo:
      // A frame round hills under the sun.
      s.rounded(0.02, 0.12, 0.98, 0.88, 0.12);
      s.poly({{0.12, 0.78}, {0.38, 0.46}, {0.56, 0.66}, {0.68, 0.54}, {0.88, 0.78}});
      s.stroke();
      s.circle(0.7, 0.32, 0.08);
      return Finish::fill;
    case Base::power:
      s.arc(0.5, 0.54, 0.4, -55, 235);
      s.poly({{0.5, 0.06}, {0.5, 0.5}});
      break;
    case Base::sliders:
      // Three tracks, each with its knob somewhere else.
      for (const auto& [y, knob] : {std::pair{0.2, 0.66}, {0.5, 0.32}, {0.8, 0.56}}) {
        s.poly({{0.04, y}, {knob - 0.12, y}});
        s.poly({{knob + 0.12, y}, {0.96, y}});
        s.circle(knob, y, 0.12);
      }
      break;
    case Base::sparkles:
      sparkle(s, 0.38, 0.6, 0.38);
      sparkle(s, 0.78, 0.2, 0.18);
      sparkle(s, 0.84, 0.8, 0.12);
      break;
    case Base::cursor:
      // The pointer, with lines trailing behind it.
      s.poly({{0.42, 0.04}, {0.42, 0.8}, {0.58, 0.66}, {0.7, 0.94}, {0.8, 0.9}, {0.68, 0.62}, {0.9, 0.62}}, true);
      s.stroke();
      s.poly({{0.04, 0.34}, {0.26, 0.34}});
      s.poly({{0.1, 0.52}, {0.28, 0.52}});
      s.poly({{0.16, 0.7}, {0.3, 0.7}});
      break;
    case Base::docs:
      // A page lying over another, a little up and to the left of it.
      cairo_push_group(cr);
      s.rounded(0.36, 0.04, 0.86, 0.68, 0.08);
      s.stroke();
      s.rounded(0.14, 0.32, 0.64, 0.96, 0.08);
      s.clearUnder();
      s.stroke();
      cairo_pop_group_to_source(cr);
      cairo_paint(cr);
      return Finish::done;
    case Base::clipboard:
      // A board, its clip at the top, and the lines of the page on it.
      s.rounded(0.14, 0.1, 0.86, 0.98, 0.1);
      s.stroke();
      s.rounded(0.34, 0.02, 0.66, 0.2, 0.05);
      s.fill();
      s.poly({{0.3, 0.4}, {0.7, 0.4}});
      s.poly({{0.3, 0.58}, {0.7, 0.58}});
      s.poly({{0.3, 0.76}, {0.58, 0.76}});
      break;
    case Base::trackpad: {
      // A touch surface with a finger on it, the hand coming from below
      // right.
      cairo_push_group(cr);
      s.rounded(0.02, 0.06, 0.8, 0.62, 0.08);
      s.stroke();
      s.move(0.46, 0.36);
      s.curve(0.5, 0.32, 0.56, 0.32, 0.6, 0.36);
      s.line(0.74, 0.52);
      s.curve(0.92, 0.56, 0.98, 0.7, 0.96, 0.82);
      s.line(0.94, 0.98);
      s.line(0.62, 0.98);
      s.curve(0.6, 0.86, 0.56, 0.78, 0.5, 0.72);
      s.line(0.52, 0.62);
      s.line(0.42, 0.44);
      s.curve(0.41, 0.41, 0.43, 0.38, 0.46, 0.36);
      cairo_close_path(cr);
      s.clearUnder();
      s.stroke();
      cairo_pop_group_to_source(cr);
      cairo_paint(cr);
      return Finish::done;
    }
    case Base::star: {
      // Five points, the inner corners well in.
      std::array<Point, 10> points;
      for (std::size_t i = 0; i < points.size(); ++i) {
        const double angle = (-90 + static_cast<double>(i) * 36) * M_PI / 180, r = i % 2 == 0 ? 0.5 : 0.21;
        points[i] = {0.5 + r * std::cos(angle), 0.55 + r * std::sin(angle)};
      }
      s.poly(points, true);
      break;
    }
    case Base::moon:
      // A crescent: the disc less a disc above and to its right.
      cairo_push_group(cr);
      s.circle(0.46, 0.52, 0.42);
      s.stroke();
      cairo_save(cr);
      cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
      s.circle(0.7, 0.38, 0.36);
      s.fill();
      cairo_restore(cr);
      cairo_save(cr);
      s.circle(0.46, 0.52, 0.42);
      cairo_clip(cr);
      s.circle(0.7, 0.38, 0.36);
      s.stroke();
      cairo_restore(cr);
      cairo_pop_group_to_source(cr);
      cairo_paint(cr);
      return Finish::done;
    case Base::sun:
      s.circle(0.5, 0.5, 0.2);
      for (int i = 0; i < 8; ++i) {
        const double angle = i * M_PI / 4, c = std::cos(angle), d = std::sin(angle);
        s.poly({{0.5 + 0.32 * c, 0.5 + 0.32 * d}, {0.5 + 0.47 * c, 0.5 + 0.47 * d}});
      }
      break;
    case Base::gear: {
      // Eight teeth round a hole.
      constexpr int teeth = 8;
      const double step = 2 * M_PI / teeth;
      std::vector<Point> points;
      for (int i = 0; i < teeth; ++i)
        // Each tooth from the root before it to the root after it, in
        // fractions of the pitch.
        for (const auto& [offset, radius] : {std::pair{-0.48, 0.34}, {-0.26, 0.48}, {0.26, 0.48}, {0.48, 0.34}}) {
          const double a = (i + offset) * step;
          points.push_back({0.5 + radius * std::cos(a), 0.5 + radius * std::sin(a)});
        }
      s.poly(points, true);
      s.circle(0.5, 0.5, 0.14);
      break;
    }
    case Base::split:
      s.rounded(0.04, 0.14, 0.96, 0.86, 0.1);
      s.poly({{0.5, 0.14}, {0.5, 0.86}});
      break;
    case Base::swap:
      // One arrow to the right over one to the left; open heads, or solid
      // ones for the triangle variant (`filled`).
      s.poly({{0.04, 0.3}, {filled ? 0.76 : 0.94, 0.3}});
      s.poly({{0.96, 0.7}, {filled ? 0.24 : 0.06, 0.7}});
      if (filled) {
        s.stroke();
        s.arrowhead(0.98, 0.3, 0, 0.3);
        s.arrowhead(0.02, 0.7, 180, 0.3);
        return Finish::done;
      }
      s.poly({{0.76, 0.12}, {0.95, 0.3}, {0.76, 0.48}});
      s.poly({{0.24, 0.52}, {0.05, 0.7}, {0.24, 0.88}});
      break;
    case Base::glyph: break;
  }
  return Finish::asRecipe;
}

}  // namespace

namespace symbols {

bool isMapped(std::string_view name) { return find(name) != nullptr; }

std::vector<std::string> mappedNames() {
  std::vector<std::string> names;
  for (const auto& r : recipes) names.emplace_back(r.name);
  return names;
}

std::string glyphText(std::string_view name) {
  const Recipe* r = find(name);
  return r ? std::string(r->glyph) : std::string();
}

}  // namespace symbols

namespace detail {

void drawSymbol(Painter& p, const SymbolName& symbol, Rect box, RGBA color) {
  cairo_t* cr = p.cr;
  cairo_save(cr);
  setSource(cr, color);
  const double side = std::min(box.width, box.height) * 0.86;
  const Rect b{box.midX() - side / 2, box.midY() - side / 2, side, side};
  const Recipe* r = find(symbol.name);
  if (!r) {
    // A neutral placeholder: a dashed rounded square.
    const double dash = std::max(1.0, side / 8);
    cairo_set_dash(cr, &dash, 1, 0);
    cairo_set_line_width(cr, std::max(1.0, side / 12));
    appendPath(cr, Path::roundedRect(b, side * 0.2));
    cairo_stroke(cr);
    cairo_restore(cr);
    return;
  }
  if (r->base == Base::glyph) {
    showGlyph(p, r->glyph, box, box.height * 0.8, FontWeight::regular);
    cairo_restore(cr);
    return;
  }
  const double line = std::max(1.0, side * 0.08);
  cairo_set_line_width(cr, line);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  if (r->filled && !r->glyph.empty()) {
    // The inner sign is cut out of the filled shape, as the platform draws it.
    cairo_push_group(cr);
    setSource(cr, color);
    outline(cr, r->base, r->filled, b, r->level);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    const Rect inner = r->base == Base::triangle ? Rect{b.x, b.y + side * 0.12, side, side} : b;
    showGlyph(p, r->glyph, inner, side * 0.62, FontWeight::bold);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
  } else {
    switch (outline(cr, r->base, r->filled, b, r->level)) {
      case Finish::asRecipe:
        if (r->filled)
          cairo_fill(cr);
        else
          cairo_stroke(cr);
        break;
      case Finish::fill: cairo_fill(cr); break;
      case Finish::done: cairo_new_path(cr); break;
    }
    if (!r->glyph.empty()) {
      const Rect inner = r->base == Base::triangle ? Rect{b.x, b.y + side * 0.12, side, side} : b;
      showGlyph(p, r->glyph, inner, side * 0.55, FontWeight::bold);
    }
  }
  cairo_restore(cr);
}

}  // namespace detail
}  // namespace platform::views
