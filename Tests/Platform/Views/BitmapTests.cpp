/*
 * Round-trips images through Bitmap::decodePng and RenderedImage::png, checking pixel values,
 * sizes at a scale and how bad input is refused. It also checks how an Image view sizes and
 * stretches a bitmap, and the alpha masks a bitmap yields. Most tests start from samplePng, a
 * rendered 16 by 8 image whose halves differ in colour and alpha, so a pixel's column tells which
 * half it came from.
 */
#include "Platform/Views/Bitmap.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "Platform/Views/RenderedImage.h"
#include "Platform/Views/ViewHost.h"
#include "Platform/Views/Views.h"

using namespace platform::views;

namespace {

// A 16x8-pixel PNG: left half red, right half half-transparent blue.
std::vector<std::uint8_t> samplePng() {
  // Two 8 by 8 frames side by side with no spacing give the 16 by 8 size the tests below expect.
  const View halves =
      HStack(VAlign::center, 0, {View(Color::sRGB(1, 0, 0)).frame(8, 8), View(Color::sRGB(0, 0, 1, 0.5)).frame(8, 8)});
  return *renderOffscreen(halves, {16, 8}, ColorScheme::light)->png();
}

}  // namespace

TEST(Bitmap, DecodesPngAtItsScale) {
  // A scale of 2 halves the point size, so 16 by 8 pixels read as 8 by 4.
  const auto bitmap = Bitmap::decodePng(samplePng(), 2);
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->pixelWidth, 16);
  EXPECT_EQ(bitmap->pixelHeight, 8);
  EXPECT_EQ(bitmap->size(), (Size{8, 4}));
  EXPECT_EQ(bitmap->pixels[0], 0xffff0000u);
  // Index 15 is the last pixel of the top row, in the translucent half; its top byte is the alpha,
  // expected as 0x80.
  EXPECT_EQ(bitmap->pixels[15] >> 24, 0x80u);
}

// Encoding keeps every pixel: opaque pictures, and translucent ones through
// unpremultiplying and back, down to the faintest alpha.
TEST(Bitmap, EncodedPixelsDecodeUnchanged) {
  const std::vector<std::vector<std::uint32_t>> pictures = {
      {0xff000000u, 0xffffffffu, 0xff123456u, 0xff80ff01u},
      {0xff000000u, 0x00000000u, 0x80400080u, 0x01010001u, 0xfe7f00feu, 0x7f7f7f7fu},
  };
  for (const auto& pixels : pictures) {
    // The whole picture goes in one row, so its width is the pixel count.
    RenderedImage image{.pixelWidth = static_cast<int>(pixels.size()), .pixelHeight = 1, .pixels = pixels};
    const auto png = image.png();
    ASSERT_TRUE(png);
    const auto decoded = Bitmap::decodePng(*png);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->pixels, pixels);
  }
  // A colour brighter than its alpha allows saturates instead of wrapping.
  const auto bright = RenderedImage{.pixelWidth = 1, .pixelHeight = 1, .pixels = {0x10ff0000u}}.png();
  ASSERT_TRUE(bright);
  // The red byte 0xff comes back capped at the alpha byte 0x10.
  EXPECT_EQ(Bitmap::decodePng(*bright)->pixels, std::vector<std::uint32_t>{0x10100000u});
  // png() refuses a pixel buffer shorter than width times height.
  EXPECT_FALSE((RenderedImage{.pixelWidth = 4, .pixelHeight = 4, .pixels = {0xff000000u}}.png()))
      << "fewer pixels than its size";
}

TEST(Bitmap, RefusesWhatIsNotAPng) {
  auto png = samplePng();
  EXPECT_FALSE(Bitmap::decodePng({}));
  EXPECT_FALSE(Bitmap::decodePng({'n', 'o', 't', ' ', 'p', 'n', 'g'}));
  EXPECT_FALSE(Bitmap::decodePng(
      std::vector<std::uint8_t>(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2))));
  // A scale of zero is refused even for a valid PNG.
  EXPECT_FALSE(Bitmap::decodePng(png, 0));
}

TEST(Bitmap, TruncatedAndScrambledPngsGiveNothingOrAnImage) {
  const auto png = samplePng();
  // Every strict prefix, from zero bytes up to one byte short, must be refused.
  for (std::size_t length = 0; length < png.size(); ++length)
    EXPECT_FALSE(
        Bitmap::decodePng(std::vector<std::uint8_t>(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(length))));
  // The fixed seed gives the same scrambled inputs on every run.
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    auto bytes = png;
    // Between one and four random bytes are overwritten, the count cycling with the round number.
    for (int flips = 1 + round % 4; flips > 0; --flips)
      bytes[std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(random)] =
          static_cast<std::uint8_t>(random());
    const auto bitmap = Bitmap::decodePng(bytes);
    // A scrambled PNG may still decode; then its pixel buffer must match its stated size exactly.
    if (bitmap) {
      // Both sides are widened to size_t, so the product is not computed in int.
      EXPECT_EQ(bitmap->pixels.size(),
                static_cast<std::size_t>(bitmap->pixelWidth) * static_cast<std::size_t>(bitmap->pixelHeight));
    }
  }
}

TEST(Bitmap, ImagesShowTheirOwnSizeUnlessResizable) {
  const auto bitmap = std::make_shared<const Bitmap>(*Bitmap::decodePng(samplePng()));
  ViewHost host({200, 100}, [&bitmap] {
    return HStack({Image(bitmap).accessibilityIdentifier("natural"),
                   Image(bitmap).resizable().frame(24, 24).accessibilityIdentifier("icon")});
  });
  // Without resizable, the image's frame is its own size: 16 by 8 at the default scale.
  EXPECT_EQ(host.find(By::identifier("natural"))->frame.size(), (Size{16, 8}));
  const Rect icon = host.find(By::identifier("icon"))->frame;
  EXPECT_EQ(icon.size(), (Size{24, 24}));
  // Stretched: the red half covers the icon's left half, top to bottom.
  const auto image = host.render(1);
  // A point 3 in from the left and 20 down lies in the left half near the bottom, so the red half
  // must stretch over the icon's full 24 points of height.
  EXPECT_LE(channelDistance(image.at({icon.x + 3, icon.y + 20}), RGBA{1, 0, 0, 1}), 2);
  const RGBA window = Color::windowBackground.resolve(ColorScheme::light, {});
  // Near the right edge the translucent blue is expected blended over the window background.
  EXPECT_LE(channelDistance(image.at({icon.maxX() - 3, icon.y + 3}), composite({0, 0, 1, 0.5}, window)), 3);
}

TEST(Bitmap, AlphaMaskRefusesEmptyImagesAndCanvases) {
  Bitmap empty;
  // A bitmap without pixels gives no mask.
  EXPECT_FALSE(empty.alphaMask(48, 48));
  Bitmap one{1, 1, 1, {0xff804020u}};
  // A zero or negative target size is refused.
  EXPECT_FALSE(one.alphaMask(0, 48));
  EXPECT_FALSE(one.alphaMask(48, -1));
  // One opaque pixel spread over 3 by 2 gives width times height bytes, each fully opaque.
  EXPECT_EQ(one.alphaMask(3, 2), std::vector<std::uint8_t>(6, 255));
  Bitmap shortOfPixels{2, 2, 1, {0xff804020u}};
  // A 2 by 2 bitmap holding only one pixel is refused.
  EXPECT_FALSE(shortOfPixels.alphaMask(4, 4));
}

TEST(Bitmap, AlphaMaskKeepsTheTopRowFirstAndHalfTransparency) {
  const auto bitmap = Bitmap::decodePng(samplePng());  // left red, right half-transparent blue
  ASSERT_TRUE(bitmap);
  // In a 4 by 2 mask of the 16 by 8 image, column 0 falls in the opaque half and column 3 in the
  // half-transparent one.
  const auto alpha = bitmap->alphaMask(4, 2);
  ASSERT_TRUE(alpha);
  for (std::size_t row : {0u, 1u}) {
    EXPECT_EQ((*alpha)[row * 4], 255);
    // Half alpha is expected near 128, allowing one step either way for rounding.
    EXPECT_NEAR((*alpha)[row * 4 + 3], 128, 1);
  }
}
