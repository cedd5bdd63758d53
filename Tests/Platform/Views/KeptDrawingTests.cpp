// Drawings kept as pixels between frames: copied where they land on the same
// place within a pixel, drawn afresh when anything they depend on changes,
// and drawn like any other drawing under clips, opacity and turns.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>

#include "Platform/Views/RenderedImage.h"
#include "Platform/Views/Views.h"

using namespace platform::views;

namespace kept_drawing_tests {
namespace {

// A small picture with edges that fall between pixels: a disc and a bar.
void picture(GraphicsContext& g, Color color) {
  g.fill(Path::ellipse({1.3, 1.6, 9, 7}), color);
  g.stroke(Path().moveTo({2, 12}).lineTo({14, 13.5}), Color::sRGB(0, 0.5, 0), 1.5);
}
constexpr Rect pictureBounds{0, 0, 16, 16};

struct Kept {
  KeptDrawing drawing;
  int draws = 0;
};

struct Scene {
  Point at;
  double scale = 1;
  ColorScheme scheme = ColorScheme::light;
  std::uint64_t content = 0;
  Color color = Color::sRGB(0.9, 0.2, 0.3);
  std::function<void(GraphicsContext&)> around;  // a turn, clip or opacity first
};

// The picture at `scene.at` on a 40 x 30 canvas, through `kept` when given,
// else drawn directly.
RenderedImage render(const Scene& scene, const std::shared_ptr<Kept>& kept) {
  const View canvas = Canvas([&scene, kept](GraphicsContext& g, Size) {
    if (scene.around) scene.around(g);
    g.translateBy(scene.at.x, scene.at.y);
    const auto draw = [&scene](GraphicsContext& c) { picture(c, scene.color); };
    if (!kept) return draw(g);
    g.drawKept(kept->drawing, scene.content, pictureBounds, [&](GraphicsContext& c) {
      ++kept->draws;
      draw(c);
    });
  });
  return *renderOffscreen(canvas.frame(40, 30), {40, 30}, scene.scheme, scene.scale);
}

std::uint32_t pixelAt(const RenderedImage& image, int x, int y) {
  const auto column = static_cast<std::size_t>(x), row = static_cast<std::size_t>(y);
  return image.pixels[row * static_cast<std::size_t>(image.pixelWidth) + column];
}

// The largest difference of any channel, in steps of 1/255, of `a` against
// `b` moved right by `dx` and down by `dy` pixels.
int largestDifference(const RenderedImage& a, const RenderedImage& b, int dx = 0, int dy = 0) {
  int largest = 0;
  for (int y = 0; y < a.pixelHeight; ++y)
    for (int x = 0; x < a.pixelWidth; ++x) {
      const int bx = x - dx, by = y - dy;
      const std::uint32_t p = pixelAt(a, x, y);
      const std::uint32_t q = bx >= 0 && by >= 0 && bx < b.pixelWidth && by < b.pixelHeight ? pixelAt(b, bx, by) : 0;
      for (int shift = 0; shift < 32; shift += 8)
        largest =
            std::max(largest, std::abs(static_cast<int>((p >> shift) & 0xff) - static_cast<int>((q >> shift) & 0xff)));
    }
  return largest;
}

TEST(KeptDrawing, WholePixelsAwayItIsCopiedAndAtAnotherQuarterPixelDrawnAgain) {
  const auto kept = std::make_shared<Kept>();
  const auto first = render({.at = {3.1, 2}}, kept);
  EXPECT_EQ(kept->draws, 1);
  EXPECT_GT(kept->drawing.keptBytes(), 0U);
  // Copied: the very same pixels, moved.
  EXPECT_EQ(largestDifference(render({.at = {10.1, 9}}, kept), first, 7, 7), 0);
  EXPECT_EQ(largestDifference(render({.at = {20, 11.05}}, kept), first, 17, 9), 0)
      << "3.1 and 20.0 are both 0 quarters in";
  EXPECT_EQ(kept->draws, 1);

  // Places within a pixel, to the nearest quarter: each is drawn once.
  const struct {
    double x;
    int draws;
  } places[] = {{3.3, 2}, {5.24, 2}, {3.5, 3}, {7.6, 3}, {3.9, 3}, {3.7, 4}};
  for (const auto& place : places) {
    SCOPED_TRACE(place.x);
    const auto image = render({.at = {place.x, 2}}, kept);
    EXPECT_EQ(kept->draws, place.draws);
    // Within an eighth of a pixel of where it was asked for: like a direct
    // drawing at the nearest quarter, but for rounding.
    const double quarter = std::round(place.x * 4) / 4;
    EXPECT_LE(largestDifference(image, render({.at = {quarter, 2}}, nullptr)), 2);
  }

  kept->drawing.forget();
  EXPECT_EQ(kept->drawing.keptBytes(), 0U);
  render({.at = {3.1, 2}}, kept);
  EXPECT_EQ(kept->draws, 5) << "forgotten pixels are drawn again";
}

TEST(KeptDrawing, ItDrawsAfreshWhenWhatItDrawsOrHowItIsDrawnChanges) {
  const Scene before{.at = {4, 4}, .color = Color::label};
  const struct {
    const char* change;
    Scene after;
  } changes[] = {
      {"what it draws", {.at = {4, 4}, .content = 1, .color = Color::sRGB(0, 0, 1)}},
      {"the scale", {.at = {4, 4}, .scale = 2, .color = Color::label}},
      {"the colour scheme", {.at = {4, 4}, .scheme = ColorScheme::dark, .color = Color::label}},
      {"a stretch", {.at = {4, 4}, .color = Color::label, .around = [](GraphicsContext& g) { g.scaleBy(1.5, 1); }}},
      {"a mirror",
       {.at = {4, 4},
        .color = Color::label,
        .around =
            [](GraphicsContext& g) {
              g.translateBy(40, 0);
              g.scaleBy(-1, 1);
            }}},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.change);
    const auto kept = std::make_shared<Kept>();
    render(before, kept);
    const auto image = render(c.after, kept);
    EXPECT_EQ(kept->draws, 2);
    EXPECT_LE(largestDifference(image, render(c.after, nullptr)), 2);
  }
}

TEST(KeptDrawing, ItKeepsToClipsAndOpacityAndUnderATurnItSimplyDraws) {
  const Scene plain{.at = {4, 4}};
  const auto direct = render(plain, nullptr);
  const struct {
    const char* around;
    std::function<void(GraphicsContext&)> apply;
    bool kept;
  } cases[] = {
      {"a clip",
       [](GraphicsContext& g) {
         g.clip(Path::rect({0, 0, 10, 30}));
       },
       true},
      {"half opacity", [](GraphicsContext& g) { g.setOpacity(0.5); }, true},
      {"a turn", [](GraphicsContext& g) { g.rotate(std::numbers::pi / 7); }, false},
      {"erasing",
       [](GraphicsContext& g) {
         g.fill(Path::rect({0, 0, 40, 30}), Color::sRGB(0, 0, 0));
         g.setCompositingOperation(CompositingOperation::destinationOut);
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.around);
    const auto kept = std::make_shared<Kept>();
    Scene scene = plain;
    scene.around = c.apply;
    render(scene, kept);
    const auto image = render(scene, kept);
    EXPECT_EQ(kept->draws, c.kept ? 1 : 2);
    EXPECT_LE(largestDifference(image, render(scene, nullptr)), 2);
    EXPECT_GT(largestDifference(image, direct), 20) << "the change shows";
  }
}

}  // namespace
}  // namespace kept_drawing_tests
