#include "Platform/Views/Symbols.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "Platform/Views/RenderedImage.h"
#include "Platform/Views/Views.h"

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

TEST(Symbols, UnknownNamesDrawANeutralPlaceholder) {
  EXPECT_FALSE(symbols::isMapped("no.such.symbol"));
  const auto image =
      renderOffscreen(Image("no.such.symbol"_symbol).font(Font::system(20)), {32, 32}, ColorScheme::dark, 2);
  ASSERT_TRUE(image);
  EXPECT_GT(inkedPixels(*image), 20);
  EXPECT_EQ(image->unknownGlyphs, 0);
}
