/*
 * Measures how much of its place a drawn symbol fills, and flags symbols in a row whose size or
 * ink stands apart from the rest.
 */
#include "SymbolInk.h"

#include <algorithm>
#include <cmath>

namespace testing_support {

SymbolInk symbolInk(const platform::views::RenderedImage& image, platform::views::Rect place) {
  const int left = std::max(0, static_cast<int>(std::floor(place.x * image.scale)));
  const int top = std::max(0, static_cast<int>(std::floor(place.y * image.scale)));
  const int right = std::min(image.pixelWidth, static_cast<int>(std::ceil(place.maxX() * image.scale)));
  const int bottom = std::min(image.pixelHeight, static_cast<int>(std::ceil(place.maxY() * image.scale)));
  // The box starts inverted, so a place with no pixel above 0.3 alpha leaves x1 < x0 and yields
  // all zeros.
  int x0 = right, y0 = bottom, x1 = left - 1, y1 = top - 1;
  double ink = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      const double alpha = image.pixel(x, y).alpha;
      ink += alpha;
      if (alpha > 0.3) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
      }
    }
  // Both extents are shares of the place's height in pixels. A 16-point place at scale 2 gives
  // side 32, so a 24-pixel-wide box gives width 0.75.
  const double side = place.height * image.scale;
  if (x1 < x0 || side <= 0) return {};
  return {(x1 - x0 + 1) / side, (y1 - y0 + 1) / side, ink / (side * place.width * image.scale)};
}

std::vector<std::string> unlikeTheirNeighbours(const std::vector<std::pair<std::string, SymbolInk>>& symbols) {
  if (symbols.empty()) return {};
  std::vector<double> inks;
  for (const auto& [name, ink] : symbols) inks.push_back(ink.ink);
  std::sort(inks.begin(), inks.end());
  // With an even count this is the upper middle value: inks 0.1, 0.2, 0.3, 0.4 give 0.3, so below
  // 0.15 is faint and above 0.6 is heavy.
  const double median = inks[inks.size() / 2];
  std::vector<std::string> found;
  for (const auto& [name, ink] : symbols) {
    if (ink.extent() < 0.7) found.push_back(name + " is small beside its neighbours");
    if (ink.ink < median / 2) found.push_back(name + " is faint beside its neighbours");
    if (ink.ink > median * 2) found.push_back(name + " is heavy beside its neighbours");
  }
  return found;
}

}  // namespace testing_support
