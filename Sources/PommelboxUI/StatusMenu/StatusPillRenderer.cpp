/*
 * Builds menu-bar images as DrawnImage values whose draw closures capture the badge or symbol
 * name, the tint and the focus, and paint later into a graphics context. Geometry is given
 * bottom-up and flipped by fromBottom against the 22-point height. A Pill draws either a filled
 * rounded rectangle with one label, or an outlined capsule split into halves with the current half
 * filled. drawUnderline adds the focus bar below either kind of image.
 */
#include "PommelboxUI/StatusMenu/StatusPillRenderer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Platform/Views/GraphicsContext.h"
#include "Platform/Views/Symbols.h"

namespace pommelbox::StatusPillRenderer {

using namespace platform::views;

namespace {

constexpr double imageHeight = 22;
constexpr double symbolSide = 16;  // a menu-bar symbol's size
const Color black = Color::sRGB(0, 0, 0);
const Color white = Color::sRGB(1, 1, 1);

// The drawing is laid out bottom-up, as the menu bar's images are; the
// canvas counts from the top.
Rect fromBottom(double x, double y, double width, double height) {
  // Example: fromBottom(0, 4, 22, 16) gives y = 22 - 4 - 16 = 2, so the pill spans y 2 to 18 from
  // the top.
  return {x, imageHeight - y - height, width, height};
}

struct Pill {
  GraphicsContext& g;
  bool tinted;
  // An untinted image is a template, so black here is recoloured by the menu bar.
  Color pillColor() const { return tinted ? tintColor : black; }

  void label(const std::string& text, Rect in, bool onFill) {
    // A label on the fill is white over the tint, or black in cut-out mode on an untinted pill. A
    // label off the fill takes the pill's colour.
    const Color color = onFill ? (tinted ? white : black) : pillColor();
    const Font font = Font::system(11, FontWeight::bold);
    // On an untinted pill the active label is cut out of the fill, so the
    // menu bar shows through its letters.
    g.setCompositingOperation(onFill && !tinted ? CompositingOperation::destinationOut
                                                : CompositingOperation::sourceOver);
    const Size measured = g.measureText(text, font);
    g.drawText(text, {in.midX() - measured.width / 2, in.midY() - measured.height / 2}, font, color);
    // Restores normal compositing so later drawing is not cut out.
    g.setCompositingOperation(CompositingOperation::sourceOver);
  }

  void draw(const StatusBadge& badge, Rect bounds) {
    // Insets by half the 1.5-point stroke so the outline stays inside bounds.
    const Rect r{bounds.x + 0.75, bounds.y + 0.75, bounds.width - 1.5, bounds.height - 1.5};
    // Two labels make a capsule, with a radius of half the height; one label uses a 4-point
    // corner.
    const Path path = Path::roundedRect(r, badge.second ? r.height / 2 : 4);
    if (!badge.second) {
      g.fill(path, pillColor());
      label(badge.first, bounds, true);
      return;
    }
    g.stroke(path, pillColor(), StrokeStyle{.lineWidth = 1.5, .lineCap = LineCap::butt});
    const Rect left{r.x, r.y, r.width / 2, r.height};
    const Rect right{r.x + r.width / 2, r.y, r.width / 2, r.height};
    // The layer clips the half fill to the pill's path so its square corners do not poke past the
    // rounded ends.
    g.drawLayer([&](GraphicsContext& layer) {
      layer.clip(path);
      layer.fill(Path::rect(badge.firstIsCurrent ? left : right), pillColor());
    });
    label(badge.first, left, badge.firstIsCurrent);
    label(*badge.second, right, !badge.firstIsCurrent);
  }
};

void drawUnderline(GraphicsContext& g, const StatusIndicators::Focus& focus, double pillWidth, bool tinted) {
  // A value that is not finite becomes 0, and the rest is clamped to 0 through 1: 1.7 draws 1 and
  // -0.2 draws 0.
  const double fraction = std::isfinite(focus.fill) ? std::clamp(focus.fill, 0.0, 1.0) : 0.0;
  // Gives y = 22 - 1 - 2 = 19, so the bar spans 19 to 21. On a 22-wide image the bar is 16 points
  // long, starting at x 3.
  const Rect bar = fromBottom(3, 1, pillWidth - 6, 2);
  // A tinted image is drawn as it is, so its bar takes the label colour of
  // the menu bar's appearance.
  const Color base = tinted ? Color::label : black;
  g.fill(Path::roundedRect(bar, 1), base.opacity(0.3));
  const Rect part{bar.x, bar.y, bar.width * fraction, bar.height};
  // An applied focus fills its part solid. Otherwise a dashed line (2 on, 1.5 off) runs along the
  // part's middle, and nothing more is drawn when the part has no width.
  if (focus.applied) {
    g.fill(Path::roundedRect(part, 1), base);
    return;
  }
  if (part.width <= 0) return;
  Path line;
  line.moveTo({part.minX(), part.midY()});
  line.lineTo({part.maxX(), part.midY()});
  g.stroke(line, base, StrokeStyle{.lineWidth = 1, .lineCap = LineCap::butt, .dash = {2, 1.5}, .dashPhase = 0});
}

}  // namespace

DrawnImage image(const StatusBadge& badge, bool tinted, const std::optional<StatusIndicators::Focus>& focus) {
  const double width = badge.second ? 40 : 22;
  return {
      .size = {width, imageHeight},
      .isTemplate = !tinted,
      .accessibilityDescription = {},
      .draw =
          [badge, tinted, focus, width](GraphicsContext& g, Size) {
            // The pill sits 4 points up from the bottom and is 16 high, which matches the symbol's
            // box in symbolImage.
            Pill{g, tinted}.draw(badge, fromBottom(0, 4, width, 16));
            if (focus) drawUnderline(g, *focus, width, tinted);
          },
  };
}

std::optional<DrawnImage> symbolImage(std::string_view name, bool tinted,
                                      const std::optional<StatusIndicators::Focus>& focus) {
  // An unmapped name yields no image, so the caller can fall back.
  if (!symbols::isMapped(name)) return std::nullopt;
  // max(16, 22) gives an image 22 points wide.
  const double width = std::max(symbolSide, imageHeight);
  return DrawnImage{
      .size = {width, imageHeight},
      .isTemplate = !tinted,
      .accessibilityDescription = "Pommelbox",
      .draw =
          [symbol = SymbolName{std::string(name)}, tinted, focus, width](GraphicsContext& g, Size) {
            // x = (22 - 16) / 2 = 3, and y from the bottom = 0 + 4, which flips to a top of 22 - 4
            // - 16 = 2: the same band as the pill.
            const Rect box = fromBottom((width - symbolSide) / 2, (16 - symbolSide) / 2 + 4, symbolSide, symbolSide);
            g.drawSymbol(symbol, box, tinted ? tintColor : black);
            if (focus) drawUnderline(g, *focus, width, tinted);
          },
  };
}

}  // namespace pommelbox::StatusPillRenderer
