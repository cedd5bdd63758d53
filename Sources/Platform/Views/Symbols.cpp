// The symbol table: names the panes use, drawn from glyphs of the installed
// fonts (DejaVu Sans carries most arrows, shapes and technical signs) or from
// small vector drawings built on a base outline.

#include "Platform/Views/Symbols.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>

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
  laptop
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
    Recipe{"arrow.left.arrow.right", Base::glyph, false, "⇄"},
    Recipe{"arrow.right", Base::glyph, false, "→"},
    Recipe{"arrow.triangle.2.circlepath", Base::glyph, false, "⟳"},
    Recipe{"arrow.triangle.swap", Base::glyph, false, "⇄"},
    Recipe{"arrow.up.arrow.down", Base::glyph, false, "⇅"},
    Recipe{"battery.0", Base::battery, false, "", 0},
    Recipe{"battery.100", Base::battery, false, "", 100},
    Recipe{"battery.25", Base::battery, false, "", 25},
    Recipe{"battery.50", Base::battery, false, "", 50},
    Recipe{"battery.75", Base::battery, false, "", 75},
    Recipe{"bolt.fill", Base::glyph, false, "⚡"},
    Recipe{"bolt.horizontal", Base::glyph, false, "⌁"},
    Recipe{"bubble.left.and.bubble.right", Base::roundedSquare, false, "…"},
    Recipe{"cable.connector", Base::glyph, false, "⏚"},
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
    Recipe{"clock.arrow.circlepath", Base::glyph, false, "⟲"},
    Recipe{"command", Base::glyph, false, "⌘"},
    Recipe{"computermouse", Base::glyph, false, "⍝"},
    Recipe{"cup.and.saucer", Base::glyph, false, "☕"},
    Recipe{"cursorarrow.motionlines", Base::glyph, false, "➚"},
    Recipe{"doc", Base::document, false, ""},
    Recipe{"doc.badge.plus", Base::document, false, "+"},
    Recipe{"doc.on.clipboard", Base::document, false, "≡"},
    Recipe{"doc.on.doc", Base::glyph, false, "❐"},
    Recipe{"doc.text", Base::document, false, "≡"},
    Recipe{"dot.radiowaves.left.and.right", Base::glyph, false, "◉"},
    Recipe{"ellipsis", Base::glyph, false, "…"},
    Recipe{"exclamationmark.circle", Base::circle, false, "!"},
    Recipe{"exclamationmark.circle.fill", Base::circle, true, "!"},
    Recipe{"exclamationmark.triangle", Base::triangle, false, "!"},
    Recipe{"exclamationmark.triangle.fill", Base::triangle, true, "!"},
    Recipe{"fn", Base::roundedSquare, false, "fn"},
    Recipe{"folder", Base::folder, false, ""},
    Recipe{"folder.badge.plus", Base::folder, false, "+"},
    Recipe{"gearshape", Base::glyph, false, "⚙"},
    Recipe{"globe", Base::circle, false, "≋"},
    Recipe{"headphones", Base::glyph, false, "Ω"},
    Recipe{"info.circle", Base::circle, false, "i"},
    Recipe{"info.circle.fill", Base::circle, true, "i"},
    Recipe{"keyboard", Base::glyph, false, "⌨"},
    Recipe{"ladybug", Base::ladybug, false, ""},
    Recipe{"laptopcomputer", Base::laptop, false, ""},
    Recipe{"largecircle.fill.circle", Base::glyph, false, "◉"},
    Recipe{"lock.shield", Base::shield, false, "•"},
    Recipe{"magnifyingglass", Base::magnifier, false, ""},
    Recipe{"minus", Base::glyph, false, "−"},
    Recipe{"minus.circle", Base::circle, false, "−"},
    Recipe{"moon", Base::glyph, false, "☾"},
    Recipe{"note.text", Base::document, false, "≡"},
    Recipe{"option", Base::glyph, false, "⌥"},
    Recipe{"pause.circle", Base::circle, false, "‖"},
    Recipe{"pawprint.fill", Base::paw, true, ""},
    Recipe{"photo", Base::roundedSquare, false, "▲"},
    Recipe{"pin.fill", Base::pin, false, ""},
    Recipe{"plus", Base::glyph, false, "+"},
    Recipe{"plus.circle", Base::circle, false, "+"},
    Recipe{"power", Base::circle, false, "|"},
    Recipe{"questionmark.circle", Base::circle, false, "?"},
    Recipe{"rectangle.and.hand.point.up.left", Base::glyph, false, "☝"},
    Recipe{"rectangle.split.2x1", Base::glyph, false, "◫"},
    Recipe{"shift", Base::glyph, false, "⇧"},
    Recipe{"slider.horizontal.3", Base::glyph, false, "☰"},
    Recipe{"sparkles", Base::glyph, false, "✦"},
    Recipe{"speaker.wave.2", Base::glyph, false, "♫"},
    Recipe{"star", Base::glyph, false, "☆"},
    Recipe{"star.fill", Base::glyph, false, "★"},
    Recipe{"stethoscope", Base::stethoscope, false, ""},
    Recipe{"sun.max", Base::glyph, false, "☀"},
    Recipe{"terminal", Base::roundedSquare, false, ">_"},
    Recipe{"trash", Base::roundedSquare, false, "×"},
    Recipe{"tray.full", Base::roundedSquare, false, "≡"},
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

void outline(cairo_t* cr, Base base, Rect b, int level) {
  using detail::appendPath;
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
    case Base::document:
      appendPath(cr, Path::roundedRect({b.x + b.width * 0.15, b.y, b.width * 0.7, b.height}, b.width * 0.1));
      break;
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
      break;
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
      cairo_new_sub_path(cr);
      cairo_arc(cr, b.midX(), b.y + b.height * 0.3, b.width * 0.25, 0, 2 * M_PI);
      cairo_fill(cr);
      cairo_move_to(cr, b.midX(), b.y + b.height * 0.5);
      cairo_line_to(cr, b.midX(), b.maxY());
      break;
    case Base::paw: {
      const std::array<std::array<double, 3>, 5> pads = {
          {{0.5, 0.68, 0.22}, {0.2, 0.42, 0.1}, {0.38, 0.24, 0.1}, {0.62, 0.24, 0.1}, {0.8, 0.42, 0.1}}};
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
    case Base::glyph: break;
  }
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
    outline(cr, r->base, b, r->level);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    const Rect inner = r->base == Base::triangle ? Rect{b.x, b.y + side * 0.12, side, side} : b;
    showGlyph(p, r->glyph, inner, side * 0.62, FontWeight::bold);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
  } else {
    outline(cr, r->base, b, r->level);
    if (r->filled || r->base == Base::battery)
      cairo_fill(cr);
    else
      cairo_stroke(cr);
    if (!r->glyph.empty()) {
      const Rect inner = r->base == Base::triangle ? Rect{b.x, b.y + side * 0.12, side, side} : b;
      showGlyph(p, r->glyph, inner, side * 0.55, FontWeight::bold);
    }
  }
  cairo_restore(cr);
}

}  // namespace detail
}  // namespace platform::views
