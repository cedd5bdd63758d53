#pragma once
// How much of its place a drawn symbol fills: for checking that symbols
// shown side by side look alike in size and weight, whatever each depicts.

#include <string>
#include <utility>
#include <vector>

#include "Platform/Views/Geometry.h"
#include "Platform/Views/RenderedImage.h"

namespace testing_support {

struct SymbolInk {
  double width = 0;   // of the inked area, as a share of the place's height
  double height = 0;  // likewise
  double ink = 0;     // the alpha drawn, as a share of the place's area
  double extent() const { return width > height ? width : height; }
};

// The ink inside `place` (in points) of an image drawn without a background.
SymbolInk symbolInk(const platform::views::RenderedImage& image, platform::views::Rect place);

// Of symbols shown side by side, named, what sets one apart: one that fills
// less than 70% of its place, or carries less than half or more than twice
// the median ink. Empty when they match.
std::vector<std::string> unlikeTheirNeighbours(const std::vector<std::pair<std::string, SymbolInk>>& symbols);

}  // namespace testing_support
