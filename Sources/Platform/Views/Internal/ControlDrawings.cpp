/*
 * Builds the painted parts of the standard controls as Drawing closures. Each factory captures its
 * state (on or off, or a fraction) by value and returns a lambda that draws into a GraphicsContext
 * at whatever Size it is handed. Every coordinate is scaled from that size, so one drawing serves
 * any frame. Fills are laid down first and strokes over them, and no state is shared between
 * drawings or between calls.
 */
#include "Platform/Views/Internal/ControlDrawings.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::views::detail::drawings {

Drawing switchControl(bool on) {
  return [on](GraphicsContext& g, Size s) {
    const Rect track{0, 0, s.width, s.height};
    // A corner radius of half the height gives the track fully round ends, so it draws as a
    // capsule.
    g.fill(Path::roundedRect(track, s.height / 2),
           on ? Fill(Color::accentColor) : Fill(Color::tertiaryLabel.opacity(0.6)));
    // The knob's diameter leaves a 1-point inset above and below it: a height of 22 gives a knob
    // of 20.
    const double d = s.height - 2;
    // When on, the knob's right edge sits 1 point inside the track's right end: width 40 and d 20
    // put it at x 19. When off, it sits 1 point in from the left.
    const Rect knob{on ? s.width - d - 1 : 1, 1, d, d};
    g.fill(Path::ellipse(knob), Color::grayscale(0.98));
    g.stroke(Path::ellipse(knob), Color::black.opacity(0.12), 0.5);
  };
}

Drawing checkbox(bool on) {
  return [on](GraphicsContext& g, Size s) {
    // Insetting by half a point on each side keeps a 1-wide stroke centred on the outline inside
    // the given size.
    const Rect box{0.5, 0.5, s.width - 1, s.height - 1};
    if (on) {
      g.fill(Path::roundedRect(box, 3), Color::accentColor);
      Path tick;
      // The tick's three points are fractions of the size, so the mark scales with the box.
      tick.moveTo({s.width * 0.25, s.height * 0.52})
          .lineTo({s.width * 0.43, s.height * 0.7})
          .lineTo({s.width * 0.76, s.height * 0.3});
      g.stroke(tick, Color::white, 1.8);
    } else {
      g.fill(Path::roundedRect(box, 3), Color::controlBackground);
      g.stroke(Path::roundedRect(box, 3), Color::tertiaryLabel, 1);
    }
  };
}

Drawing radio(bool on) {
  return [on](GraphicsContext& g, Size s) {
    const Rect circle{0.5, 0.5, s.width - 1, s.height - 1};
    if (on) {
      g.fill(Path::ellipse(circle), Color::accentColor);
      // The inner dot is 38% of the width and centred: a width of 16 gives a dot about 6.08
      // across, starting near 4.96.
      const double d = s.width * 0.38;
      g.fill(Path::ellipse({(s.width - d) / 2, (s.height - d) / 2, d, d}), Color::white);
    } else {
      g.fill(Path::ellipse(circle), Color::controlBackground);
      g.stroke(Path::ellipse(circle), Color::tertiaryLabel, 1);
    }
  };
}

Drawing popUpChevrons() {
  return [](GraphicsContext& g, Size s) {
    Path up, down;
    // Each chevron's arms end at x 0.5 and width minus 0.5 so the stroke stays inside. The up
    // chevron peaks at 12% of the height with arms at 40%, and the down one mirrors it at 88% and
    // 60%, which leaves a gap in the middle.
    up.moveTo({0.5, s.height * 0.4}).lineTo({s.width / 2, s.height * 0.12}).lineTo({s.width - 0.5, s.height * 0.4});
    down.moveTo({0.5, s.height * 0.6}).lineTo({s.width / 2, s.height * 0.88}).lineTo({s.width - 0.5, s.height * 0.6});
    g.stroke(up, Color::secondaryLabel, 1.4);
    g.stroke(down, Color::secondaryLabel, 1.4);
  };
}

Drawing stepper() {
  return [](GraphicsContext& g, Size s) {
    const Rect face{0.5, 0.5, s.width - 1, s.height - 1};
    g.fill(Path::roundedRect(face, 4), Color::control);
    g.stroke(Path::roundedRect(face, 4), Color::separator, 1);
    // A separator across the middle, inset 2 points at each end, splits the face into an upper and
    // a lower half for the two arrows.
    g.stroke(Path().moveTo({2, s.height / 2}).lineTo({s.width - 2, s.height / 2}), Color::separator, 1);
    Path up, down;
    up.moveTo({s.width * 0.28, s.height * 0.33})
        .lineTo({s.width / 2, s.height * 0.18})
        .lineTo({s.width * 0.72, s.height * 0.33});
    down.moveTo({s.width * 0.28, s.height * 0.67})
        .lineTo({s.width / 2, s.height * 0.82})
        .lineTo({s.width * 0.72, s.height * 0.67});
    g.stroke(up, Color::label, 1.2);
    g.stroke(down, Color::label, 1.2);
  };
}

Drawing slider(double fraction) {
  return [fraction](GraphicsContext& g, Size s) {
    // The knob is at most 16 across, and never taller than the height.
    const double knob = std::min(16.0, s.height);
    const double y = s.height / 2;
    // The knob's centre runs from knob/2 to width minus knob/2. For width 116, knob 16 and
    // fraction 0.5, usable is 100 and x is 58.
    const double usable = std::max(0.0, s.width - knob);
    const double x = knob / 2 + usable * fraction;
    g.fill(Path::roundedRect({0, y - 2, s.width, 4}, 2), Color::tertiaryLabel.opacity(0.7));
    // The accent fill ends at the knob's centre, so the knob covers where the filled part stops.
    g.fill(Path::roundedRect({0, y - 2, x, 4}, 2), Color::accentColor);
    const Rect k{x - knob / 2, y - knob / 2, knob, knob};
    g.fill(Path::ellipse(k), Color::grayscale(0.98));
    g.stroke(Path::ellipse(k), Color::black.opacity(0.2), 0.5);
  };
}

Drawing progressBar(double fraction) {
  return [fraction](GraphicsContext& g, Size s) {
    g.fill(Path::roundedRect({0, 0, s.width, s.height}, s.height / 2), Color::quaternaryLabel);
    // A fraction of zero or below draws only the track.
    if (fraction > 0)
      g.fill(Path::roundedRect({0, 0, std::max(s.height, s.width * fraction), s.height}, s.height / 2),
             Color::accentColor);
  };
}

Drawing spinner() {
  return [](GraphicsContext& g, Size s) {
    // Half the shorter side is the radius, so the spokes stay inside a size that is not square.
    const double cx = s.width / 2, cy = s.height / 2, r = std::min(s.width, s.height) / 2;
    for (int i = 0; i < 8; ++i) {
      // Eight spokes 45 degrees apart; each runs from 45% to 95% of the radius.
      const double a = i * std::numbers::pi / 4;
      Path spoke;
      spoke.moveTo({cx + std::cos(a) * r * 0.45, cy + std::sin(a) * r * 0.45})
          .lineTo({cx + std::cos(a) * r * 0.95, cy + std::sin(a) * r * 0.95});
      // Opacity rises from 0.25 for the first spoke to 1.0 for the last. Dividing by 7.0 keeps the
      // step in floating point.
      g.stroke(spoke, Color::secondaryLabel.opacity(0.25 + 0.75 * i / 7.0), 1.6);
    }
  };
}

}  // namespace platform::views::detail::drawings
