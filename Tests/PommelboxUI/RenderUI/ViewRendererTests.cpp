/*
 * Renders views to bitmaps and PNG bytes, then checks the pixels. The gallery page is drawn light
 * and dark at 1x and 2x and written to the build folder. The checks cover corner colours, dimming
 * under an alert, glyph coverage, centring and cropping, colour-scheme propagation, and empty
 * results when no surface can be made. Two helpers read the PNG signature and header size so
 * encoded output can be checked without decoding it.
 */
#include "PommelboxUI/RenderUI/ViewRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "Platform/Views/Views.h"
#include "Support/ViewGallery.h"

using namespace platform::views;
using pommelbox::ViewRenderer;

namespace {

// Reference colours the pixel checks compare against; a channelDistance of 0 means an exact match.
const RGBA lightWindow = Color::windowBackground.resolve(ColorScheme::light, {});
const RGBA darkWindow = Color::windowBackground.resolve(ColorScheme::dark, {});
const RGBA red = Color::sRGB(1, 0, 0).resolve(ColorScheme::light, {});

// Width and height from the PNG's header.
std::pair<std::uint32_t, std::uint32_t> pngSize(const std::vector<std::uint8_t>& png) {
  // Reads four bytes as a big-endian unsigned value, so bytes 00 00 03 AC give 940.
  auto be32 = [&png](std::size_t at) {
    return std::uint32_t(png[at]) << 24 | std::uint32_t(png[at + 1]) << 16 | std::uint32_t(png[at + 2]) << 8 |
           std::uint32_t(png[at + 3]);
  };
  // Past the 8-byte signature come the IHDR chunk's 4-byte length and 4-byte type, so its data
  // starts at 16 with width, then height at 20.
  return {be32(16), be32(20)};
}

bool isPng(const std::vector<std::uint8_t>& bytes) {
  static const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // Requiring more than 24 bytes keeps pngSize's reads, up to index 23, inside the buffer.
  return bytes.size() > 24 && std::equal(std::begin(signature), std::end(signature), bytes.begin());
}

}  // namespace

// Every element drawn light and dark at 1x and 2x, kept under the build folder
// for people to look at; the pixels that matter are checked below.
TEST(ViewRenderer, WritesTheGalleryInBothAppearancesAndScales) {
  gallery::Model model;
  const Size size{940, 720};
  const std::filesystem::path folder = gallery::outputFolder();
  std::filesystem::create_directories(folder);
  for (const bool dark : {false, true}) {
    for (const double scale : {1.0, 2.0}) {
      // The scale multiplies the pixel size, so 940 by 720 points at 2.0 must encode as 1880 by
      // 1440 pixels.
      const auto png = ViewRenderer::png(gallery::page(model), size, dark, scale);
      ASSERT_TRUE(png);
      ASSERT_TRUE(isPng(*png));
      EXPECT_EQ(pngSize(*png), std::pair(std::uint32_t(940 * scale), std::uint32_t(720 * scale)));
      const std::string name = std::string("gallery-") + (dark ? "dark" : "light") + (scale > 1 ? "@2x" : "") + ".png";
      std::ofstream(folder / name, std::ios::binary)
          .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    }
    for (auto [name, view] :
         {std::pair{"alert", gallery::pageWithAlert(model)}, {"sheet", gallery::pageWithSheet(model)}}) {
      // The alert and sheet pages are drawn only at the default scale, once per appearance.
      const auto png = ViewRenderer::png(view, size, dark);
      ASSERT_TRUE(png);
      std::ofstream(folder / (std::string("gallery-") + name + "-" + (dark ? "dark" : "light") + ".png"),
                    std::ios::binary)
          .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    }
  }
}

TEST(ViewRenderer, CornersShowTheWindowBackgroundOfTheAppearance) {
  gallery::Model model;
  for (const double scale : {1.0, 2.0}) {
    const auto light = ViewRenderer::image(gallery::page(model), {940, 720}, false, scale);
    const auto dark = ViewRenderer::image(gallery::page(model), {940, 720}, true, scale);
    ASSERT_TRUE(light && dark);
    // w and h are the last valid pixel indices, used for the four corner samples.
    const int w = light->pixelWidth - 1, h = light->pixelHeight - 1;
    for (auto [x, y] : {std::pair{0, 0}, {w, 0}, {0, h}, {w, h}}) {
      EXPECT_EQ(channelDistance(light->pixel(x, y), lightWindow), 0) << x << "," << y;
      EXPECT_EQ(channelDistance(dark->pixel(x, y), darkWindow), 0) << x << "," << y;
    }
    // The appearances differ where the content is, not only behind it.
    int differing = 0;
    // Samples every 7th pixel in both directions; at 1x that is 135 by 103, about 13,900 samples.
    // At 2x it is 269 by 206, about 55,400. The same threshold of 1000 applies to both.
    for (int y = 0; y <= h; y += 7)
      for (int x = 0; x <= w; x += 7)
        if (channelDistance(light->pixel(x, y), dark->pixel(x, y)) > 60) ++differing;
    EXPECT_GT(differing, 1000);
  }
}

TEST(ViewRenderer, SheetsAndAlertsDimTheirParent) {
  gallery::Model model;
  const auto plain = ViewRenderer::image(gallery::page(model), {940, 720}, false);
  const auto covered = ViewRenderer::image(gallery::pageWithAlert(model), {940, 720}, false);
  ASSERT_TRUE(plain && covered);
  // A corner far from the alert: the window background, dimmed.
  EXPECT_EQ(channelDistance(plain->pixel(2, 2), lightWindow), 0);
  // The dimmed corner's red channel must sit at least 0.1 below the plain window background's.
  EXPECT_LT(covered->pixel(2, 2).red, lightWindow.red - 0.1);
}

TEST(ViewRenderer, KoreanTextDrawsWithoutMissingGlyphs) {
  const View korean = Text("한국어 입력기: 두벌식, 세벌식 390, 세벌식 최종").font(TextStyle::title);
  const auto image = ViewRenderer::image(korean, {500, 60}, false);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->unknownGlyphs, 0);
  // The counter does see a character no installed font has.
  const auto missing = ViewRenderer::image(Text("\xF3\xB0\x80\x80"), {100, 40}, false);  // U+F0000, private use
  ASSERT_TRUE(missing);
  EXPECT_GT(missing->unknownGlyphs, 0);
}

TEST(ViewRenderer, SmallerViewSitsCentredOnTheBackground) {
  for (const double scale : {1.0, 2.0}) {
    // A 40 by 20 block in a 100 by 60 image is offset by (100-40)/2 = 30 and (60-20)/2 = 20. at()
    // takes points, so the same coordinates hold at 2x.
    const auto image = ViewRenderer::image(View(Color::sRGB(1, 0, 0)).frame(40, 20), {100, 60}, false, scale);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth, int(100 * scale));
    EXPECT_EQ(image->pixelHeight, int(60 * scale));
    // The red block covers x 30..70 and y 20..40 in points.
    EXPECT_EQ(channelDistance(image->at({30.5, 20.5}), red), 0);
    EXPECT_EQ(channelDistance(image->at({69.5, 39.5}), red), 0);
    // Each of these four probes lies half a point outside one edge of the block, where only the
    // background may show.
    EXPECT_EQ(channelDistance(image->at({29.5, 30}), lightWindow), 0);
    EXPECT_EQ(channelDistance(image->at({70.5, 30}), lightWindow), 0);
    EXPECT_EQ(channelDistance(image->at({50, 19.5}), lightWindow), 0);
    EXPECT_EQ(channelDistance(image->at({50, 40.5}), lightWindow), 0);
  }
}

TEST(ViewRenderer, LargerViewIsCentredAndCutAtTheEdges) {
  // Left half red, right half blue, 200 wide, in a 100-point image: the
  // middle 100 points show, so the seam lands in the image's middle.
  const View wide =
      HStack(VAlign::center, 0, {View(Color::sRGB(1, 0, 0)).frame(100, 80), View(Color::sRGB(0, 0, 1)).frame(100, 80)});
  // The 200-point content is offset by (100-200)/2 = -50, so content x 50..150 shows and the seam
  // falls at image x 50. The probes at 49 and 51 stay clear of it. Both colours are opaque, so the
  // dark background never shows through.
  const auto image = ViewRenderer::image(wide, {100, 40}, true);
  ASSERT_TRUE(image);
  EXPECT_EQ(channelDistance(image->at({0, 0}), red), 0);
  EXPECT_EQ(channelDistance(image->at({49, 39}), red), 0);
  EXPECT_EQ(channelDistance(image->at({51, 0}), RGBA{0, 0, 1, 1}), 0);
  EXPECT_EQ(channelDistance(image->at({99, 39}), RGBA{0, 0, 1, 1}), 0);
}

TEST(ViewRenderer, ViewsInsideSeeTheColourSchemeOfTheFlag) {
  const View label = View(Color::label).frame(10, 10);
  const auto light = ViewRenderer::image(label, {10, 10}, false);
  const auto dark = ViewRenderer::image(label, {10, 10}, true);
  ASSERT_TRUE(light && dark);
  // The label colour is composited over the window background of the same scheme, so any
  // transparency in it is included in the expected pixel.
  EXPECT_EQ(channelDistance(light->pixel(5, 5), composite(Color::label.resolve(ColorScheme::light, {}), lightWindow)),
            0);
  EXPECT_EQ(channelDistance(dark->pixel(5, 5), composite(Color::label.resolve(ColorScheme::dark, {}), darkWindow)), 0);
}

TEST(ViewRenderer, GivesNothingWhenNoSurfaceCanBeMade) {
  // Each of these inputs must yield no PNG: a width too large for a surface, a negative width, a
  // NaN width, and a zero scale.
  EXPECT_FALSE(ViewRenderer::png(Text("x"), {40000, 10}, false));
  EXPECT_FALSE(ViewRenderer::png(Text("x"), {-1, 10}, false));
  EXPECT_FALSE(ViewRenderer::png(Text("x"), {std::nan(""), 10}, false));
  EXPECT_FALSE(ViewRenderer::png(Text("x"), {10, 10}, false, 0));
  // An empty image has nothing to encode.
  EXPECT_FALSE(ViewRenderer::png(Text("x"), {0, 10}, false));
}
