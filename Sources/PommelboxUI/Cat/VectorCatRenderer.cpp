#include "PommelboxUI/Cat/VectorCatRenderer.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "Platform/Views/GraphicsContext.h"

namespace pommelbox {

namespace {

using platform::views::Color;
using platform::views::Font;
using platform::views::FontWeight;
using platform::views::GraphicsContext;
using platform::views::Path;
using platform::views::Point;
using platform::views::Rect;
using platform::views::StrokeStyle;

constexpr Color ink = Color::sRGB(0.22, 0.15, 0.36);
constexpr Color fur = Color::sRGB(1.0, 0.98, 0.99);
constexpr Color shade = Color::sRGB(0.89, 0.84, 0.96);
constexpr Color pink = Color::sRGB(1.0, 0.5, 0.67);
constexpr Color bowl = Color::sRGB(0.7, 0.55, 0.9);

// What changes from pose to pose.
struct PoseLook {
  Point bodyOffset;
  double tailSway = 0;
  double rimHeight = 70;
  double furHeight = 69;
  bool eyesClosed = false;
};

PoseLook look(CatPose pose, double t) {
  PoseLook l;
  switch (pose) {
    case CatPose::walking:
    case CatPose::running:
      l.bodyOffset = {0, 2 * std::sin(12 * t)};
      l.tailSway = 9 * std::sin(6 * t);
      break;
    case CatPose::drowsy:
    case CatPose::sleeping: l.eyesClosed = true; break;
    case CatPose::waking:
      l.rimHeight = 51;
      l.furHeight = 50;
      break;
    case CatPose::feeding: l.bodyOffset = {0, 3 * std::sin(7 * t)}; break;
    case CatPose::sitting:
    case CatPose::lounging:
    case CatPose::affection: break;
  }
  return l;
}

void ellipse(GraphicsContext& c, double x, double y, double w, double h, Color color) {
  c.fill(Path::ellipse({x, y, w, h}), color);
}

void line(GraphicsContext& c, const std::vector<Point>& points, Color color, double width) {
  if (points.empty()) return;
  Path path;
  path.moveTo(points.front());
  for (std::size_t i = 1; i < points.size(); ++i) path.lineTo(points[i]);
  c.stroke(path, color, StrokeStyle{.lineWidth = width});
}

// Points in the order the drawing is written down: the end point first,
// then its two control points.
void curve(GraphicsContext& c, Point from, Point to, Point control1, Point control2, Color color, double width) {
  c.stroke(Path().moveTo(from).curveTo(control1, control2, to), color, StrokeStyle{.lineWidth = width});
}

void ear(GraphicsContext& c, double x) {
  c.fill(Path().moveTo({x, 102}).quadTo({x - 4, 166}, {x + 3, 158}).quadTo({x + 18, 153}, {x + 43, 125}).close(), fur);
  c.fill(Path().moveTo({x + 8, 116}).lineTo({x + 10, 146}).lineTo({x + 32, 125}).close(), pink);
}

// Text in the design space stands upright: its origin is the lower-left
// corner of its line, as the platform draws a string at a point.
void mark(GraphicsContext& c, const std::string& text, Point origin, Font font, Color color) {
  c.drawLayer([&](GraphicsContext& g) {
    g.translateBy(origin.x, origin.y);
    g.scaleBy(1, -1);
    g.drawText(text, {0, -g.measureText(text, font).height}, font, color);
  });
}

void shadow(GraphicsContext& g) { ellipse(g, 34, 4, 140, 12, shade.opacity(0.25)); }

void tail(GraphicsContext& g, double sway) {
  curve(g, {139, 42}, {168, 103 + sway}, {187, 44}, {195, 108 + sway}, shade, 20);
  curve(g, {138, 44}, {166, 104 + sway}, {182, 45}, {190, 108 + sway}, fur, 16);
}

void body(GraphicsContext& g, const PoseLook& l) {
  ellipse(g, 58, 18, 88, l.rimHeight, shade);
  ellipse(g, 59, 21, 85, l.furHeight, fur);
}

// A paw at x = 0 on the ground: its rim, then its fur.
void paw(GraphicsContext& g) {
  ellipse(g, 0, 10, 23, 22, shade);
  ellipse(g, 0, 13, 22, 21, fur);
}

// The ears and the face, under the pose's head transform.
void head(GraphicsContext& g, CatPose pose, const PoseLook& l, double t) {
  g.drawLayer([&](GraphicsContext& h) {
    switch (pose) {
      case CatPose::sleeping:
        h.translateBy(2, -13);
        h.translateBy(95, 65);
        h.rotate(-0.12);
        h.translateBy(-95, -65);
        h.scaleBy(1, 0.68);
        break;
      case CatPose::waking: h.translateBy(8, 2 * std::sin(2 * t) - 15); break;
      case CatPose::affection:
        h.translateBy(100, 88);
        h.rotate(0.12 * std::sin(5 * t));
        h.translateBy(-100, -88);
        break;
      default: break;
    }
    ear(h, 32);
    ear(h, 123);
    ellipse(h, 29, 47, 141, 94, shade);
    ellipse(h, 30, 50, 139, 94, fur);
    ellipse(h, 43, 72, 24, 11, pink.opacity(0.23));
    ellipse(h, 131, 72, 24, 11, pink.opacity(0.23));
    const double y0 = l.eyesClosed ? 87 : 90;
    const double yc = l.eyesClosed ? 81 : 104;
    curve(h, {58, y0}, {81, y0}, {65, yc}, {75, yc}, ink, 5);
    curve(h, {118, y0}, {141, y0}, {125, yc}, {135, yc}, ink, 5);
    h.fill(Path().moveTo({94, 80}).quadTo({100, 84}, {106, 80}).lineTo({100, 73}).close(), pink);
    curve(h, {84, 69}, {100, 73}, {88, 60}, {98, 61}, ink, 3.5);
    curve(h, {100, 73}, {116, 69}, {102, 61}, {112, 60}, ink, 3.5);
    line(h, {{28, 85}, {47, 82}}, ink, 4);
    line(h, {{30, 72}, {46, 75}}, ink, 4);
    line(h, {{153, 82}, {173, 85}}, ink, 4);
    line(h, {{154, 75}, {171, 72}}, ink, 4);
  });
}

constexpr double pawX[4] = {54, 76, 101, 123};

// Where everything a kept layer draws can put ink, with room for the
// strokes, in the design space.
constexpr Rect shadowBounds{34, 4, 140, 12};
constexpr Rect pawBounds{0, 10, 23, 24};
// The body and the head: the whiskers reach from 26 to 175, the ears up to 166.
constexpr Rect figureBounds{24, 16, 153, 154};

}  // namespace

// A walking or running cat is drawn at every frame, 24 a second: only the
// tail changes its shape, so the shadow, the body with the head, and the paw
// are kept as pixels and moved. The paws never reach the head (they rise to
// 41 at most, the head starts at 47), so they can go over the pair.
void VectorCatRenderer::drawWalking(GraphicsContext& g, double t) {
  const PoseLook l = look(CatPose::walking, t);
  g.drawKept(layers_.shadow, 0, shadowBounds, shadow);
  g.translateBy(l.bodyOffset.x, l.bodyOffset.y);
  tail(g, l.tailSway);
  g.drawKept(layers_.figure, 0, figureBounds, [&l, t](GraphicsContext& f) {
    body(f, l);
    head(f, CatPose::walking, l, t);
  });
  for (int k = 0; k < 4; ++k) {
    // Paws 0 and 2 step together, 1 and 3 against them; a paw rises while
    // it reaches back.
    const double d = 7 * std::sin(10 * t + k * std::numbers::pi);
    g.drawLayer([&](GraphicsContext& p) {
      p.translateBy(pawX[k] + d, std::max(0.0, -d));
      p.drawKept(layers_.paw, 0, pawBounds, paw);
    });
  }
}

std::size_t VectorCatRenderer::keptBytes() const {
  return layers_.shadow.keptBytes() + layers_.figure.keptBytes() + layers_.paw.keptBytes();
}

bool VectorCatRenderer::changesWithPhase(CatPose pose) const {
  switch (pose) {
    case CatPose::walking:
    case CatPose::running:
    case CatPose::waking:
    case CatPose::feeding:
    case CatPose::affection: return true;
    case CatPose::sitting:
    case CatPose::lounging:
    case CatPose::drowsy:
    case CatPose::sleeping: return false;
  }
  return true;
}

std::optional<Rect> VectorCatRenderer::bounds(CatPose pose, bool facingRight, Rect rect) const {
  // The marks are text, as wide as the font makes them.
  if (pose == CatPose::sleeping || pose == CatPose::affection) return std::nullopt;
  // In the design space, with room for the strokes: the whiskers reach left
  // to 26, the swaying tail right past the edge, the ground shadow down to 4
  // and the bobbing ears up to 169.
  constexpr double left = 24, right = 208, bottom = 1, top = 172;
  const double sx = rect.width / designWidth, sy = rect.height / designHeight;
  const double x0 = facingRight ? left : designWidth - right;
  return Rect{rect.x + x0 * sx, rect.y + rect.height - top * sy, (right - left) * sx, (top - bottom) * sy};
}

void VectorCatRenderer::draw(GraphicsContext& c, CatPose pose, double t, bool facingRight, Rect rect) {
  c.drawLayer([&](GraphicsContext& g) {
    // The design space is y up; the canvas is y down.
    g.translateBy(rect.x, rect.y + rect.height);
    g.scaleBy(rect.width / designWidth, -rect.height / designHeight);
    if (!facingRight) {
      g.translateBy(designWidth, 0);
      g.scaleBy(-1, 1);
    }
    if (pose == CatPose::walking || pose == CatPose::running) {
      drawWalking(g, t);
      return;
    }
    layers_ = {};
    const PoseLook l = look(pose, t);

    shadow(g);
    g.translateBy(l.bodyOffset.x, l.bodyOffset.y);

    if (pose == CatPose::sleeping) {
      ellipse(g, 43, 12, 122, 63, shade);
      ellipse(g, 45, 15, 118, 62, fur);
    } else {
      tail(g, l.tailSway);
      body(g, l);
      for (const double x : pawX) {
        ellipse(g, x, 10, 23, 22, shade);
        ellipse(g, x, 13, 22, 21, fur);
      }
    }
    head(g, pose, l, t);

    switch (pose) {
      case CatPose::sleeping:
        curve(g, {157, 40}, {107, 21}, {190, 6}, {105, 5}, shade, 20);
        curve(g, {157, 42}, {110, 23}, {188, 11}, {108, 10}, fur, 15);
        mark(g, "z Z", {125, 96}, Font::system(18, FontWeight::medium), ink.opacity(0.6));
        break;
      case CatPose::feeding: {
        g.fill(Path::rect({63, 4, 76, 20}), bowl);
        ellipse(g, 63, 17, 76, 14, shade);
        constexpr Point kibbles[7] = {{70, 20}, {79, 23}, {88, 20}, {97, 23}, {106, 20}, {115, 23}, {124, 20}};
        for (const Point k : kibbles) ellipse(g, k.x, k.y, 9, 7, Color::brown);
        break;
      }
      case CatPose::affection: mark(g, "\u2665", {156, 121 + 5 * std::sin(4 * t)}, Font::system(24), pink); break;
      default: break;
    }
  });
}

}  // namespace pommelbox
