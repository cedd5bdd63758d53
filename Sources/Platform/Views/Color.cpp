/*
 * Resolves the views' colours to concrete RGBA values, and compares and prints them.
 * Color::resolve takes its base from the stored value, the caller's accent or a per-scheme table
 * of semantic colours, then scales its alpha by the colour's opacity; composite, channelDistance
 * and describe work on resolved values with channels from 0 to 1.
 */
#include "Platform/Views/Color.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace platform::views {
namespace {

// Channels are given on a 0–255 scale and alpha on 0–1: rgb255(255, 149, 0) is {1, 0.584…, 0, 1}.
constexpr RGBA rgb255(int r, int g, int b, double a = 1) { return {r / 255.0, g / 255.0, b / 255.0, a}; }

// Values measured from the platform's Aqua and Dark Aqua appearances.
RGBA semanticValue(SemanticColor c, bool dark) {
  switch (c) {
    // Never used for these two, since resolve handles fixed and accent without consulting the
    // table.
    case SemanticColor::fixed: return {};
    case SemanticColor::windowBackground: return dark ? rgb255(50, 50, 50) : rgb255(236, 236, 236);
    case SemanticColor::controlBackground: return dark ? rgb255(30, 30, 30) : rgb255(255, 255, 255);
    case SemanticColor::textBackground: return dark ? rgb255(30, 30, 30) : rgb255(255, 255, 255);
    case SemanticColor::control: return dark ? rgb255(101, 101, 101) : rgb255(255, 255, 255);
    case SemanticColor::label: return dark ? rgb255(255, 255, 255, 0.85) : rgb255(0, 0, 0, 0.85);
    case SemanticColor::secondaryLabel: return dark ? rgb255(255, 255, 255, 0.55) : rgb255(0, 0, 0, 0.5);
    case SemanticColor::tertiaryLabel: return dark ? rgb255(255, 255, 255, 0.25) : rgb255(0, 0, 0, 0.26);
    case SemanticColor::quaternaryLabel: return dark ? rgb255(255, 255, 255, 0.1) : rgb255(0, 0, 0, 0.1);
    case SemanticColor::separator: return dark ? rgb255(255, 255, 255, 0.1) : rgb255(0, 0, 0, 0.1);
    case SemanticColor::accent: return {};
    case SemanticColor::systemBlue: return dark ? rgb255(10, 132, 255) : rgb255(0, 122, 255);
    case SemanticColor::systemGreen: return dark ? rgb255(50, 215, 75) : rgb255(40, 205, 65);
    case SemanticColor::systemOrange: return dark ? rgb255(255, 159, 10) : rgb255(255, 149, 0);
    case SemanticColor::systemRed: return dark ? rgb255(255, 69, 58) : rgb255(255, 59, 48);
    case SemanticColor::systemYellow: return dark ? rgb255(255, 214, 10) : rgb255(255, 204, 0);
    case SemanticColor::systemGray: return dark ? rgb255(152, 152, 157) : rgb255(142, 142, 147);
    case SemanticColor::systemPurple: return dark ? rgb255(191, 90, 242) : rgb255(175, 82, 222);
    case SemanticColor::systemPink: return dark ? rgb255(255, 55, 95) : rgb255(255, 45, 85);
    case SemanticColor::white: return {1, 1, 1, 1};
    case SemanticColor::black: return {0, 0, 0, 1};
    case SemanticColor::clear: return {0, 0, 0, 0};
    case SemanticColor::systemBrown: return dark ? rgb255(172, 142, 104) : rgb255(162, 132, 94);
  }
  // Reached only for a value outside the listed cases, which yields the default RGBA.
  return {};
}

}  // namespace

RGBA Color::resolve(ColorScheme scheme, RGBA accent) const {
  RGBA base = semantic_ == SemanticColor::fixed    ? rgba_
              : semantic_ == SemanticColor::accent ? accent
                                                   : semanticValue(semantic_, scheme == ColorScheme::dark);
  // A light label's alpha of 0.85 at opacity 0.5 resolves to 0.425; the clamp keeps an opacity
  // above 1 from pushing alpha past 1.
  base.alpha = std::clamp(base.alpha * opacity_, 0.0, 1.0);
  return base;
}

RGBA composite(RGBA a, RGBA b) {
  const double k = a.alpha;
  return {a.red * k + b.red * (1 - k), a.green * k + b.green * (1 - k), a.blue * k + b.blue * (1 - k), 1};
}

// The largest red, green or blue difference in 0–255 steps, alpha ignored: (0, 122, 255) against
// (10, 132, 255) is 10.
int channelDistance(RGBA a, RGBA b) {
  const double d = std::max({std::fabs(a.red - b.red), std::fabs(a.green - b.green), std::fabs(a.blue - b.blue)});
  return static_cast<int>(std::lround(d * 255));
}

// The light system blue prints as rgba(0, 122, 255, 1.000): channels are rounded to 0–255, and
// alpha is kept to three decimals.
std::string describe(RGBA c) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "rgba(%d, %d, %d, %.3f)", static_cast<int>(std::lround(c.red * 255)),
                static_cast<int>(std::lround(c.green * 255)), static_cast<int>(std::lround(c.blue * 255)), c.alpha);
  return buffer;
}

}  // namespace platform::views
