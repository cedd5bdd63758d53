// The drawn cat: its pictures in every pose, and the symmetries and still
// poses a viewer relies on.

#include "PommelboxUI/Cat/VectorCatRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>

#include "CatGallery.h"
#include "Platform/Views/GraphicsContext.h"
#include "Platform/Views/Views.h"
#include "PommelboxUI/Cat/CatSettings.h"

namespace pommelbox::cat_test {
namespace {

namespace views = platform::views;

// A square canvas of `side` points wide and side × 170 / 200 tall, such as 128 by 108.8 or 200 by
// 170. Every draw uses a new renderer, so no state passes between pictures.
views::View cat(CatPose pose, double phase, bool facingRight, double side = 128) {
  return views::Canvas([=](views::GraphicsContext& c, views::Size s) {
           VectorCatRenderer renderer;
           renderer.draw(c, pose, phase, facingRight, {0, 0, s.width, s.height});
         })
      .frame(side, side * 170 / 200);
}

// Pixels that differ by more than a rounding step.
int differences(const views::RenderedImage& a, const views::RenderedImage& b, bool mirrored = false) {
  // Counts pixels whose alpha differs by more than 0.08, or which are visible in `a` (alpha over
  // 0.1) and differ by a channel distance over 20. With `mirrored`, column x of `a` is set against
  // column width − 1 − x of `b`; at width 200, x = 0 meets 199.
  int count = 0;
  for (int y = 0; y < a.pixelHeight; ++y)
    for (int x = 0; x < a.pixelWidth; ++x) {
      const views::RGBA p = a.pixel(x, y);
      const views::RGBA q = b.pixel(mirrored ? a.pixelWidth - 1 - x : x, y);
      if (std::fabs(p.alpha - q.alpha) > 0.08 || (p.alpha > 0.1 && views::channelDistance(p, q) > 20)) ++count;
    }
  return count;
}

// Pixels with alpha above one half.
int opaquePixels(const views::RenderedImage& image) {
  int count = 0;
  for (int y = 0; y < image.pixelHeight; ++y)
    for (int x = 0; x < image.pixelWidth; ++x) count += image.pixel(x, y).alpha > 0.5;
  return count;
}

// The image size that cat(…, 200) produces.
constexpr views::Size area{200, 170};

// For each of the four poses, the right-facing cat must have over 10000 opaque pixels, so
// something large was drawn. It must differ from the left-facing one in over 500 pixels as they
// stand. Once the left one is flipped, fewer than 60 pixels may differ.
TEST(VectorCatRendererTest, FacingLeftIsTheMirrorImageOfFacingRight) {
  for (const CatPose pose : {CatPose::sitting, CatPose::walking, CatPose::waking, CatPose::feeding}) {
    SCOPED_TRACE(toRaw(pose));
    const auto right = render(cat(pose, 0.3, true, 200), area);
    const auto left = render(cat(pose, 0.3, false, 200), area);
    EXPECT_GT(opaquePixels(right), 10000);
    EXPECT_GT(differences(right, left), 500) << "the tail changes sides";
    EXPECT_LT(differences(right, left, true), 60);
  }
}

// Walking at phase 0 must match sitting exactly. At π/20 more than 100 pixels must differ. The
// four still poses give identical pictures at phases 0, 0.7, 13 and 1000.25.
TEST(VectorCatRendererTest, StillPosesDoNotChangeWithThePhaseAndWalkingStartsAsSitting) {
  const auto sitting = render(cat(CatPose::sitting, 0, true, 200), area);
  EXPECT_EQ(differences(render(cat(CatPose::walking, 0, true, 200), area), sitting), 0);
  EXPECT_GT(differences(render(cat(CatPose::walking, std::numbers::pi / 20, true, 200), area), sitting), 100)
      << "paws and tail move";
  for (const CatPose pose : {CatPose::sitting, CatPose::lounging, CatPose::drowsy, CatPose::sleeping}) {
    SCOPED_TRACE(toRaw(pose));
    const auto first = render(cat(pose, 0, true, 200), area);
    for (const double t : {0.7, 13.0, 1000.25}) EXPECT_EQ(differences(render(cat(pose, t, true, 200), area), first), 0);
  }
}

// Each pose and facing is rendered at scale 2 at phase 0.35 and at three later phases. The pose
// counts as moved if any later picture differs in any pixel, and this must agree with what the
// renderer reports through changesWithPhase.
TEST(VectorCatRendererTest, APoseSaidToStandStillDrawsTheSamePixelsAtEveryPhaseAndTheOthersMove) {
  const VectorCatRenderer renderer;
  for (const CatPose pose : allCatPoses) {
    SCOPED_TRACE(toRaw(pose));
    for (const bool right : {true, false}) {
      const auto first = *views::renderOffscreen(cat(pose, 0.35, right), {128, 108.8}, views::ColorScheme::light, 2);
      bool moved = false;
      for (const double t : {0.6, 1.9, 47.25}) {
        const auto later = *views::renderOffscreen(cat(pose, t, right), {128, 108.8}, views::ColorScheme::light, 2);
        moved = moved || later.pixels != first.pixels;
      }
      EXPECT_EQ(moved, renderer.changesWithPhase(pose));
    }
  }
}

// The cat is drawn into the square from (100, 100) to (200, 200), then a black 10 by 10 square is
// filled at the origin. If the drawing left a transform or clip in place, the square would land
// elsewhere or not show, and (5, 5) would not be opaque black. Outside the square, nothing left of
// x = 96 or above y = 96 may carry any visible ink, which leaves a 4-point band before the cat's
// rectangle unchecked.
TEST(VectorCatRendererTest, TheDrawingStaysInsideItsRectangleAndLeavesTheContextAsItWas) {
  // Drawn into the lower right quarter, then a square over the top left.
  const auto image = render(views::Canvas([](views::GraphicsContext& c, views::Size) {
                              VectorCatRenderer renderer;
                              renderer.draw(c, CatPose::affection, 0.4, false, {100, 100, 100, 100});
                              c.fill(views::Path::rect({0, 0, 10, 10}), views::Color::black);
                            }).frame(200, 200),
                            {200, 200});
  EXPECT_EQ(image.pixel(5, 5), (views::RGBA{0, 0, 0, 1})) << "no transform was left behind";
  int outside = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x)
      if ((x < 96 || y < 96) && !(x < 10 && y < 10)) outside += image.pixel(x, y).alpha > 0.05;
  EXPECT_EQ(outside, 0);
}

// Sleeping and affection must report no bounds. Every other pose, facing either way, must keep all
// ink at every one of 48 phases inside the bounds it reports.
TEST(VectorCatRendererTest, EveryPhaseOfAPoseDrawsInsideItsBoundsAndTheMarksHaveNone) {
  // The cat's rectangle in the middle of a larger canvas, so that ink past
  // it shows too.
  const views::Rect rect{50, 60, 200, 170};
  const VectorCatRenderer renderer;
  for (const CatPose pose : allCatPoses) {
    SCOPED_TRACE(toRaw(pose));
    for (const bool right : {true, false}) {
      const auto bounds = renderer.bounds(pose, right, rect);
      if (pose == CatPose::sleeping || pose == CatPose::affection) {
        EXPECT_FALSE(bounds) << "the marks are text";
        continue;
      }
      ASSERT_TRUE(bounds);
      // Bounds are rounded outward, so a pixel only partly covered at an edge still counts as
      // inside.
      const int x0 = static_cast<int>(std::floor(bounds->x)), x1 = static_cast<int>(std::ceil(bounds->maxX()));
      const int y0 = static_cast<int>(std::floor(bounds->y)), y1 = static_cast<int>(std::ceil(bounds->maxY()));
      // 48 phases 0.137 s apart, so the bob, the sway and the paws meet
      // their ends.
      for (int k = 0; k < 48; ++k) {
        // The phases run from 0 to 0.137 × 47 ≈ 6.44.
        const double t = 0.137 * k;
        // A 300 by 300 canvas around the rectangle from (50, 60) to (250, 230), so ink on any side
        // of it lands in the image and is counted.
        const auto image = render(views::Canvas([&](views::GraphicsContext& c, views::Size) {
                                    VectorCatRenderer().draw(c, pose, t, right, rect);
                                  }).frame(300, 300),
                                  {300, 300});
        int outside = 0;
        for (int y = 0; y < image.pixelHeight; ++y)
          for (int x = 0; x < image.pixelWidth; ++x)
            if ((x < x0 || x >= x1 || y < y0 || y >= y1) && image.pixel(x, y).alpha > 0) ++outside;
        EXPECT_EQ(outside, 0) << (right ? "right" : "left") << " at " << t;
      }
    }
  }
}

// A walking cat is drawn 24 times a second from parts kept as pixels; it must
// look as if drawn afresh, whichever frames came before.
TEST(VectorCatRendererTest, AWalkingCatDrawnFromItsKeptPartsLooksAsDrawnAfresh) {
  // Drawn by `renderer`; under a turn far too small to move any pixel every
  // part is drawn directly, which is the picture to match.
  const auto frame = [](VectorCatRenderer& renderer, CatPose pose, double t, bool right, double side, double scale,
                        bool direct) {
    const views::View canvas = views::Canvas([&](views::GraphicsContext& c, views::Size s) {
                                 if (direct) c.rotate(1e-12);
                                 // The rectangle is shifted by half a point across and a quarter
                                 // down, so the parts sit off the pixel grid.
                                 renderer.draw(c, pose, t, right, {0.5, 0.25, s.width - 1, s.height - 0.5});
                               }).frame(side, side * 170 / 200);
    return *views::renderOffscreen(canvas, {side, side * 170 / 200}, views::ColorScheme::light, scale);
  };
  // The largest difference of any channel, premultiplied, in steps of 1/255.
  const auto largestDifference = [](const views::RenderedImage& a, const views::RenderedImage& b) {
    // Pixels are compared as 32-bit words, one byte at a time at shifts 0, 8, 16 and 24. The
    // result is the largest absolute byte difference, from 0 to 255.
    int largest = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
      for (int shift = 0; shift < 32; shift += 8)
        largest = std::max(largest, std::abs(static_cast<int>((a.pixels[i] >> shift) & 0xff) -
                                             static_cast<int>((b.pixels[i] >> shift) & 0xff)));
    return largest;
  };
  // 3 sizes × 3 scales × 2 facings give 18 runs of 12 frames each.
  for (const CatSize size : {CatSize::tiny, CatSize::normal, CatSize::large})
    for (const double scale : {1.0, 1.5, 2.0})
      for (const bool right : {true, false}) {
        SCOPED_TRACE(std::to_string(rawValue(size)) + " pt at " + std::to_string(scale) + (right ? " →" : " ←"));
        // One renderer is carried through all 12 frames of a run. Each frame it draws is set
        // against a renderer made just for that frame.
        VectorCatRenderer walking;
        for (int k = 0; k < 12; ++k) {
          // Uneven steps: 0, 0.041, 0.164, … up to 0.041 × 121 = 4.961.
          const double t = 0.041 * k * k;
          // Frames 2, 5, 8 and 11 run rather than walk.
          const CatPose pose = k % 3 == 2 ? CatPose::running : CatPose::walking;
          const auto kept = frame(walking, pose, t, right, points(size), scale, false);
          VectorCatRenderer fresh;
          // The carried renderer and a new one, both drawing normally, must agree in every byte.
          EXPECT_EQ(largestDifference(kept, frame(fresh, pose, t, right, points(size), scale, false)), 0)
              << "at " << t << ": the frames before leave nothing behind";
          // The kept parts sit within an eighth of a pixel of their places
          // across and down: an edge's pixels differ by up to a quarter of
          // full ink, more where two parts' edges meet; a part missing,
          // cut or doubled differs by far more.
          EXPECT_LE(largestDifference(kept, frame(fresh, pose, t, right, points(size), scale, true)), 96) << "at " << t;
        }
        EXPECT_GT(walking.keptBytes(), 0U);
        // 1536 × 1024 = 1572864 bytes at most.
        EXPECT_LE(walking.keptBytes(), 1536U * 1024) << "a few places of three parts";
        // One sitting frame must drop all kept bytes, back to 0.
        frame(walking, CatPose::sitting, 0, right, points(size), scale, false);
        EXPECT_EQ(walking.keptBytes(), 0U) << "a cat that stops walking keeps nothing";
      }
}

TEST(VectorCatRendererTest, PicturesOfEveryPoseSizeAndWalkingPhase) {
  // Every pose facing each way at phase 0.35, labelled with its raw name and an arrow.
  std::vector<GalleryCell> poses;
  for (const bool right : {true, false})
    for (const CatPose pose : allCatPoses)
      poses.push_back({std::string(toRaw(pose)) + (right ? " →" : " ←"), cat(pose, 0.35, right), {128, 108.8}});
  EXPECT_TRUE(writeStrip("vector-poses", poses));

  std::vector<GalleryCell> walking;
  for (const double t : {0.0, std::numbers::pi / 40, std::numbers::pi / 20, 3 * std::numbers::pi / 40})
    walking.push_back({"t " + std::to_string(t).substr(0, 5), cat(CatPose::walking, t, true), {128, 108.8}});
  EXPECT_TRUE(writeStrip("vector-walking", walking));

  // The sitting cat at each size's point width, 170 / 200 as tall.
  std::vector<GalleryCell> sizes;
  for (const CatSize size : allCatSizes)
    sizes.push_back({std::to_string(rawValue(size)) + " pt",
                     cat(CatPose::sitting, 0, true, points(size)),
                     {points(size), points(size) * 170 / 200}});
  EXPECT_TRUE(writeStrip("vector-sizes", sizes));
}

}  // namespace
}  // namespace pommelbox::cat_test
