#include "Platform/Views/Symbols.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Views/RenderedImage.h"
#include "Platform/Views/Views.h"
#include "Support/SymbolInk.h"
#include "Support/ViewGallery.h"

using namespace platform::views;

namespace {

// Every symbol name written as a literal in the product's sources ("name"_symbol
// or SymbolName{"name"}), with where it is.
std::map<std::string, std::string> symbolNamesInSources() {
  std::map<std::string, std::string> found;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(std::filesystem::path(POMMELBOX_SOURCE_DIR) / "Sources")) {
    const auto ext = entry.path().extension();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string content = text.str();
    const std::string suffix = "\"_symbol";
    for (auto at = content.find(suffix); at != std::string::npos; at = content.find(suffix, at + 1)) {
      const auto open = content.rfind('"', at - 1);
      if (open == std::string::npos) continue;
      const std::string name = content.substr(open + 1, at - open - 1);
      // Symbol names are dotted words; anything else is not a literal (the
      // operator's own declaration, a quote further back).
      const bool plausible = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
      });
      if (plausible) found.emplace(name, entry.path().lexically_relative(POMMELBOX_SOURCE_DIR).string());
    }
    // A literal spelled out as SymbolName{"..."} counts as well.
    const std::string spelled = "SymbolName{\"";
    for (auto at = content.find(spelled); at != std::string::npos; at = content.find(spelled, at + 1)) {
      const auto open = at + spelled.size();
      const auto close = content.find('"', open);
      if (close == std::string::npos) continue;
      found.emplace(content.substr(open, close - open), entry.path().lexically_relative(POMMELBOX_SOURCE_DIR).string());
    }
  }
  return found;
}

int inkedPixels(const RenderedImage& image) {
  int n = 0;
  for (int y = 0; y < image.pixelHeight; ++y)
    for (int x = 0; x < image.pixelWidth; ++x)
      if (image.pixel(x, y).alpha > 0.3) ++n;
  return n;
}

}  // namespace

TEST(Symbols, EveryNameUsedInSourcesHasADrawing) {
  const auto used = symbolNamesInSources();
  EXPECT_FALSE(used.empty());  // the view layer itself uses some
  std::vector<std::string> unmapped;
  for (const auto& [name, file] : used)
    if (!symbols::isMapped(name)) unmapped.push_back(name + " (" + file + ")");
  EXPECT_TRUE(unmapped.empty()) << "symbols without a drawing:\n" << ::testing::PrintToString(unmapped);
}

TEST(Symbols, EveryMappedSymbolDrawsWithInstalledFonts) {
  for (const auto& name : symbols::mappedNames()) {
    SCOPED_TRACE(name);
    const auto image = renderOffscreen(Image(SymbolName{name}).font(Font::system(20)), {32, 32}, ColorScheme::light, 2);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->unknownGlyphs, 0) << "glyph " << symbols::glyphText(name);
    EXPECT_GT(inkedPixels(*image), 20);
  }
}

// Symbols the app shows side by side, each group in one place: each fills
// its square as a symbol does (not a small glyph lost in it) and carries
// about as much ink as its neighbours.
TEST(Symbols, NeighboursMatchInSizeAndWeight) {
  const std::vector<std::vector<std::string>> groups = {
      {"star", "star.fill", "trash"},  // a rule row's buttons
      {"computermouse", "headphones", "keyboard", "laptopcomputer",
       "rectangle.and.hand.point.up.left"},                                     // battery kinds
      {"cable.connector", "bolt.horizontal", "dot.radiowaves.left.and.right"},  // device buses
      {"folder.badge.plus", "doc.badge.plus", "doc.on.doc", "terminal"},        // the Finder menu
  };
  for (const auto& group : groups) {
    std::vector<std::pair<std::string, testing_support::SymbolInk>> measured;
    for (const auto& name : group) {
      const auto image =
          renderOffscreen(Image(SymbolName{name}).font(Font::system(13)), {16, 16}, ColorScheme::light, 4);
      ASSERT_TRUE(image);
      measured.emplace_back(name, testing_support::symbolInk(*image, {0, 0, 16, 16}));
    }
    EXPECT_EQ(testing_support::unlikeTheirNeighbours(measured), std::vector<std::string>{});
  }
}

// The rule row's delete button: a can under a lid that overhangs it, not a
// cross in a box.
TEST(Symbols, TheTrashIsACanUnderItsLid) {
  const auto image = renderOffscreen(Image("trash"_symbol).font(Font::system(20)), {24, 24}, ColorScheme::light, 4);
  ASSERT_TRUE(image);
  // The inked width of each pixel row, and the rows with ink.
  std::vector<int> widths;
  for (int y = 0; y < image->pixelHeight; ++y) {
    int left = image->pixelWidth, right = -1;
    for (int x = 0; x < image->pixelWidth; ++x)
      if (image->pixel(x, y).alpha > 0.5) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
    if (right >= left) widths.push_back(right - left + 1);
  }
  ASSERT_GT(widths.size(), 20u);
  const auto quarter = static_cast<std::ptrdiff_t>(widths.size() / 4);
  const int lid = *std::max_element(widths.begin(), widths.begin() + quarter);
  const int foot = *std::max_element(widths.end() - quarter / 2, widths.end());
  const int middle = widths[widths.size() / 2];
  EXPECT_GT(lid, middle) << "the lid overhangs the can";
  EXPECT_GT(middle, foot) << "the can narrows to its foot";
}

TEST(Symbols, UnknownNamesDrawANeutralPlaceholder) {
  EXPECT_FALSE(symbols::isMapped("no.such.symbol"));
  const auto image =
      renderOffscreen(Image("no.such.symbol"_symbol).font(Font::system(20)), {32, 32}, ColorScheme::dark, 2);
  ASSERT_TRUE(image);
  EXPECT_GT(inkedPixels(*image), 20);
  EXPECT_EQ(image->unknownGlyphs, 0);
}

// The whole table on one page, light and dark, for a reviewer to check at a
// glance that each symbol reads as itself beside text of its size.
TEST(Symbols, WritesTheSymbolTableLightAndDark) {
  const auto folder = gallery::outputFolder();
  std::filesystem::create_directories(folder);
  for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
    const auto image = renderOffscreen(gallery::symbolTable(), gallery::symbolTableSize(), scheme, 2);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->unknownGlyphs, 0);
    const auto png = image->png();
    ASSERT_TRUE(png);
    const std::string name = scheme == ColorScheme::dark ? "symbols-dark.png" : "symbols-light.png";
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
  }
}
