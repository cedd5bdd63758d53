/*
 * Checks the menu bar images from StatusPillRenderer by reading their pixels. An image is drawn
 * from a badge with one or two labels, a tint flag and an optional focus bar, and symbolImage()
 * draws from a symbol name instead. The helpers render a DrawnImage at a scale and colour scheme,
 * then count pixels in one row or in one box by opacity and colour. Positions are given in points
 * and multiplied by the scale, and most checks run at both 1x and 2x. The last test blends each
 * kind of image onto a light and a dark menu bar colour and writes the results as PNG files to the
 * gallery folder.
 */
#include "PommelboxUI/StatusMenu/StatusPillRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "Platform/Views/Views.h"
#include "Support/ViewGallery.h"

namespace pommelbox {
namespace {

using namespace platform::views;
using Focus = StatusIndicators::Focus;

// The colour that tinted images are expected to fill with, compared within a channelDistance
// tolerance.
const RGBA tint{1.0, 0.27, 0.23, 1};
const double scales[] = {1, 2};

// A failed render is reported through EXPECT_TRUE and replaced by a default image, so the test
// goes on instead of dereferencing an empty result.
RenderedImage draw(const DrawnImage& image, double scale, ColorScheme scheme = ColorScheme::light) {
  auto drawn = image.render(scale, scheme);
  EXPECT_TRUE(drawn);
  return drawn ? std::move(*drawn) : RenderedImage{};
}

// Pixels of one row (a y in points) whose opacity lies within [low, high].
int countInRow(const RenderedImage& image, double y, double low, double high) {
  int count = 0;
  // A point y becomes a pixel row by multiplying by the scale and truncating: y 19.5 gives row 19
  // at 1x and row 39 at 2x.
  const int row = static_cast<int>(y * image.scale);
  for (int x = 0; x < image.pixelWidth; ++x) {
    const double a = image.pixel(x, row).alpha;
    // The comparison adds 1 exactly when the opacity lies in the inclusive range.
    count += a >= low && a <= high;
  }
  return count;
}

// Pixels of a box (in points) that are clear, and that are mostly opaque in `color`.
struct BoxCount {
  int clear = 0;
  int colored = 0;
};
BoxCount countInBox(const RenderedImage& image, Rect box, RGBA color) {
  BoxCount n;
  // Each bound is multiplied by the scale and truncated, and the upper bounds are excluded: the
  // box {7, 5, 8, 10} at 2x covers pixel columns 14 to 29 and rows 10 to 29.
  for (int y = static_cast<int>(box.minY() * image.scale); y < static_cast<int>(box.maxY() * image.scale); ++y)
    for (int x = static_cast<int>(box.minX() * image.scale); x < static_cast<int>(box.maxX() * image.scale); ++x) {
      const RGBA p = image.pixel(x, y);
      // A pixel may count as neither clear nor coloured, for example a half-transparent edge or an
      // opaque pixel of another colour.
      n.clear += p.alpha < 0.1;
      n.colored += p.alpha > 0.5 && channelDistance(p, color) <= 3;
    }
  return n;
}

TEST(StatusPillRenderer, OneLabelIsAFilledPillWithTheLabelCutOutUnlessTinted) {
  const StatusBadge badge = StatusBadge::single("A");
  // The arguments are the badge, the tint flag and the optional focus indicator.
  const DrawnImage plain = StatusPillRenderer::image(badge, false, std::nullopt);
  const DrawnImage tinted = StatusPillRenderer::image(badge, true, std::nullopt);
  EXPECT_EQ(plain.size, (Size{22, 22}));
  // The untinted image is a template, so the menu bar colours it; the tinted image keeps its own
  // colours.
  EXPECT_TRUE(plain.isTemplate);
  EXPECT_FALSE(tinted.isTemplate);
  const Rect labelBox{7, 5, 8, 10};
  for (const double scale : scales) {
    SCOPED_TRACE(scale);
    const RenderedImage p = draw(plain, scale);
    EXPECT_EQ(p.pixelWidth, 22 * scale);
    // Point (3, 10) lies inside the filled pill, left of the label.
    EXPECT_EQ(p.at({3, 10}), (RGBA{0, 0, 0, 1}));
    EXPECT_EQ(p.at({6, 16.5}).alpha, 1);
    // Outside the pill: above it, below it and in its rounded corner (radius 4).
    EXPECT_EQ(p.at({11, 1}).alpha, 0);
    EXPECT_EQ(p.at({11, 19}).alpha, 0);
    EXPECT_LT(p.at({1, 3}).alpha, 0.2);
    // The letter shows the menu bar through the fill.
    EXPECT_GT(countInBox(p, labelBox, {0, 0, 0, 1}).clear, 8 * scale * scale);

    const RenderedImage t = draw(tinted, scale);
    EXPECT_LE(channelDistance(t.at({3, 10}), tint), 1);
    // In the tinted image the label is drawn rather than cut out: no pixel of its box is clear,
    // and many are white.
    EXPECT_EQ(countInBox(t, labelBox, tint).clear, 0);
    EXPECT_GT(countInBox(t, labelBox, RGBA{1, 1, 1, 1}).colored, 4 * scale * scale);
  }
}

TEST(StatusPillRenderer, TwoLabelsAreACapsuleWithTheActiveHalfFilled) {
  for (const bool firstIsCurrent : {true, false}) {
    SCOPED_TRACE(firstIsCurrent);
    // The badge takes the first label, the second label, and whether the first one is current.
    const StatusBadge badge{"한", "A", firstIsCurrent};
    const DrawnImage image = StatusPillRenderer::image(badge, false, std::nullopt);
    EXPECT_EQ(image.size, (Size{40, 22}));
    // One box around each label: the left one starts at x 6 and the right one at x 24, inside a
    // capsule 40 points wide.
    const Rect left{6, 4, 10, 12}, right{24, 4, 10, 12};
    const Rect& active = firstIsCurrent ? left : right;
    const Rect& other = firstIsCurrent ? right : left;
    for (const double scale : scales) {
      const RenderedImage p = draw(image, scale);
      // The active half is filled to the capsule's end; its label is cut out.
      EXPECT_EQ(p.at({firstIsCurrent ? 3.0 : 37.0, 10}), (RGBA{0, 0, 0, 1}));
      EXPECT_GT(countInBox(p, active, {0, 0, 0, 1}).clear, 6 * scale * scale);
      // The other half is open, with its outline and its label in black.
      EXPECT_EQ(p.at({firstIsCurrent ? 36.0 : 4.0, 10}).alpha, 0);
      // x 39.5 and x 0.5 fall on the outline at the far end of the open half.
      EXPECT_GT(p.at({firstIsCurrent ? 39.5 : 0.5, 10}).alpha, 0.9);
      EXPECT_GT(countInBox(p, other, {0, 0, 0, 1}).colored, 3 * scale * scale);
    }
    // Tinted: the active label is white on the tint, the other in the tint.
    const RenderedImage t = draw(StatusPillRenderer::image(badge, true, std::nullopt), 2);
    EXPECT_GT(countInBox(t, active, {1, 1, 1, 1}).colored, 8);
    EXPECT_GT(countInBox(t, other, tint).colored, 8);
    EXPECT_EQ(countInBox(t, active, tint).clear, 0);
  }
}

// The bar runs from x 3 to 19 under a 22-point image: its track faint, the
// filled part opaque.
TEST(StatusPillRenderer, TheFocusBarFillsItsShareOfTheTrack) {
  // The solid length is the fill times the 16-point track: 0.5 gives 8 points, which is 16 pixels
  // at 2x. Values above 1 give the full track, and zero, negative, NaN and infinite fills give no
  // solid part.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double fill;
    double solidPoints;
  } cases[] = {{0.5, 8}, {1, 16},   {1.3, 16}, {0.25, 4},
               {0, 0},   {-0.2, 0}, {nan, 0},  {std::numeric_limits<double>::infinity(), 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fill);
    const DrawnImage image = StatusPillRenderer::image(StatusBadge::single("A"), false, Focus{c.fill, true});
    for (const double scale : scales) {
      const RenderedImage p = draw(image, scale);
      // The whole 16-point track is visible in the row at y 19.5, while the rows at y 18.5 and y
      // 21.5 are empty.
      EXPECT_EQ(countInRow(p, 19.5, 0.1, 1), 16 * scale);
      EXPECT_EQ(countInRow(p, 19.5, 0.65, 1), c.solidPoints * scale);
      EXPECT_EQ(countInRow(p, 18.5, 0.01, 1), 0);
      EXPECT_EQ(countInRow(p, 21.5, 0.01, 1), 0);
    }
  }
}

TEST(StatusPillRenderer, WhileDimmingDoesNotTakeEffectThePartIsDashed) {
  // The second Focus field is false, which is the case this test expects to be drawn dashed.
  const DrawnImage image = StatusPillRenderer::image(StatusBadge::single("A"), false, Focus{0.5, false});
  const RenderedImage p = draw(image, 2);
  // Dashes of 2 and gaps of 1.5 from x 3 to 11, along y 20.
  for (const double x : {3.25, 4.75, 6.75, 8.25, 10.25, 10.75}) EXPECT_GT(p.at({x, 19.75}).alpha, 0.9) << x;
  for (const double x : {5.25, 6.25, 8.75, 9.75, 11.25, 17.75}) EXPECT_NEAR(p.at({x, 19.75}).alpha, 0.3, 0.02) << x;
  // Gaps still show the faint track, so all 16 points of the track (32 pixels at 2x) pass the 0.1
  // opacity floor.
  EXPECT_EQ(countInRow(p, 19.75, 0.1, 1), 32);
}

TEST(StatusPillRenderer, ATintedImagesBarTakesTheLabelColourOfTheAppearance) {
  // A fill of 1 makes x 10 solid, so the sample there shows the bar's colour in each scheme.
  const DrawnImage image = StatusPillRenderer::image(StatusBadge::single("A"), true, Focus{1, true});
  EXPECT_LE(
      channelDistance(draw(image, 2, ColorScheme::light).at({10, 19.75}), Color::label.resolve(ColorScheme::light, {})),
      2);
  EXPECT_LE(
      channelDistance(draw(image, 2, ColorScheme::dark).at({10, 19.75}), Color::label.resolve(ColorScheme::dark, {})),
      2);
}

TEST(StatusPillRenderer, SymbolsAreCentredAndUnknownNamesGiveNoImage) {
  // An unknown symbol name gives an empty result instead of an image.
  EXPECT_FALSE(StatusPillRenderer::symbolImage("no.such.symbol", false, std::nullopt));
  const auto plain = StatusPillRenderer::symbolImage("keyboard", false, Focus{0.5, true});
  const auto tinted = StatusPillRenderer::symbolImage("keyboard", true, std::nullopt);
  ASSERT_TRUE(plain && tinted);
  EXPECT_EQ(plain->size, (Size{22, 22}));
  EXPECT_TRUE(plain->isTemplate);
  EXPECT_FALSE(tinted->isTemplate);
  EXPECT_EQ(plain->accessibilityDescription, "Pommelbox");
  for (const double scale : scales) {
    const RenderedImage p = draw(*plain, scale);
    EXPECT_GT(countInBox(p, {3, 2, 16, 16}, {0, 0, 0, 1}).colored, 20 * scale * scale);
    // The top band of 22 by 2 points is fully clear, which is 44 pixels at 1x and 176 at 2x.
    EXPECT_EQ(countInBox(p, {0, 0, 22, 2}, {0, 0, 0, 1}).clear, 44 * scale * scale);
    // A focus fill of 0.5 gives 8 solid points, while the tinted symbol has no focus and so its
    // bar row is empty.
    EXPECT_EQ(countInRow(p, 19.5, 0.65, 1), 8 * scale);
    const RenderedImage t = draw(*tinted, scale);
    EXPECT_GT(countInBox(t, {3, 2, 16, 16}, tint).colored, 20 * scale * scale);
    EXPECT_EQ(countInRow(t, 19.5, 0.01, 1), 0);
  }
}

// The menu bar draws a template image in its own text colour over its
// background, and any other image as it is.
RenderedImage onMenuBar(const DrawnImage& image, double scale, ColorScheme scheme) {
  // A template image takes the ink colour, with its opacity multiplied by the ink's. Each pixel is
  // then blended over the opaque bar colour and stored as 0xFF in the top byte followed by the
  // red, green and blue bytes.
  const RenderedImage drawn = draw(image, scale, scheme);
  const bool dark = scheme == ColorScheme::dark;
  const RGBA bar = dark ? RGBA{0.16, 0.16, 0.17, 1} : RGBA{0.93, 0.93, 0.94, 1};
  const RGBA ink = dark ? RGBA{1, 1, 1, 1} : RGBA{0, 0, 0, 0.85};
  RenderedImage out = drawn;
  for (int y = 0; y < drawn.pixelHeight; ++y)
    for (int x = 0; x < drawn.pixelWidth; ++x) {
      const RGBA p = drawn.pixel(x, y);
      const RGBA source = image.isTemplate ? RGBA{ink.red, ink.green, ink.blue, p.alpha * ink.alpha} : p;
      const auto channel = [&](double s, double b) {
        // Each channel is source times alpha plus bar times one minus alpha, scaled to 0 to 255
        // and rounded. For example, an opaque template pixel on the light bar has alpha 0.85, so
        // red is 0.93 × 0.15 = 0.1395, and 0.1395 × 255 = 35.6, which rounds to 36.
        return static_cast<std::uint32_t>(std::lround((s * source.alpha + b * (1 - source.alpha)) * 255));
      };
      // The pixels are stored row by row, and the index is computed in size_t.
      out.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(drawn.pixelWidth) +
                 static_cast<std::size_t>(x)] = 0xFF000000u | channel(source.red, bar.red) << 16 |
                                                channel(source.green, bar.green) << 8 | channel(source.blue, bar.blue);
    }
  return out;
}

// Every kind of menu-bar image, on a light and a dark menu bar at 1x and
// 2x, kept under the build folder for people to look at.
TEST(StatusPillRenderer, WritesItsImagesOnLightAndDarkMenuBars) {
  const std::filesystem::path folder = gallery::outputFolder() / "StatusPill";
  std::filesystem::create_directories(folder);
  const std::pair<const char*, DrawnImage> images[] = {
      {"one", StatusPillRenderer::image(StatusBadge::single("A"), false, std::nullopt)},
      {"one-tinted", StatusPillRenderer::image(StatusBadge::single("한"), true, std::nullopt)},
      {"two", StatusPillRenderer::image({"한", "A", true}, false, std::nullopt)},
      {"two-tinted", StatusPillRenderer::image({"세", "A", false}, true, std::nullopt)},
      {"two-focus", StatusPillRenderer::image({"한", "A", false}, false, Focus{0.6, true})},
      {"one-tinted-focus-dashed", StatusPillRenderer::image(StatusBadge::single("A"), true, Focus{0.5, false})},
      {"symbol", *StatusPillRenderer::symbolImage("keyboard", false, std::nullopt)},
      {"symbol-tinted-focus", *StatusPillRenderer::symbolImage("keyboard", true, Focus{0.8, true})},
  };
  for (const auto& [name, image] : images)
    for (const auto scheme : {ColorScheme::light, ColorScheme::dark})
      for (const double scale : scales) {
        const auto png = onMenuBar(image, scale, scheme).png();
        ASSERT_TRUE(png) << name;
        const std::string file = std::string("pill-") + name + (scheme == ColorScheme::dark ? "-dark" : "-light") +
                                 (scale > 1 ? "@2x" : "") + ".png";
        std::ofstream(folder / file, std::ios::binary)
            .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
        // A file of more than 100 bytes shows that the PNG data was written.
        EXPECT_GT(std::filesystem::file_size(folder / file), 100u) << file;
      }
}

}  // namespace
}  // namespace pommelbox
