/*
 * Checks how the sprite library loads a folder's manifest and serves decoded frame images and
 * alpha masks: which manifests are rejected, which frame names resolve, how misses and shared
 * files are cached, and how masks are sampled. Each test builds its folder inside a fresh
 * temporary directory through the fixture's write and loadWith helpers. Those helpers encode
 * pixels as PNG and emit a manifest of 100 ms frames, so the library only sees files written
 * moments before the load or the image call.
 */
#include "PommelboxUI/Cat/CatSpriteLibrary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "Platform/Foundation/Files.h"
#include "Platform/Views/Bitmap.h"
#include "Platform/Views/RenderedImage.h"
#include "Support/TempDir.h"

namespace pommelbox {
namespace {

namespace files = platform::files;

// The one colour used for every drawn pixel; the mask tests expect it to read back as alpha 255.
constexpr std::uint32_t opaque = 0xff804020;

// A PNG whose pixel (x, y) (top row first) is `colour(x, y)`, premultiplied ARGB.
std::string png(int width, int height, const std::function<std::uint32_t(int, int)>& colour) {
  // Pixels are appended with y in the outer loop, so index y * width + x holds colour(x, y).
  platform::views::RenderedImage image;
  image.pixelWidth = width;
  image.pixelHeight = height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.pixels.push_back(colour(x, y));
  const auto bytes = image.png();
  // The encoded bytes are copied into a string because write takes file contents as a string.
  return std::string(bytes->begin(), bytes->end());
}

std::string solidPng() {
  // A 4 x 4 frame for tests where only a decodable file matters, not its pixels.
  return png(4, 4, [](int, int) { return opaque; });
}

class CatSpriteLibraryTest : public ::testing::Test {
 protected:
  // Parent folders are created first so names such as sub/inside.png can be written; an ASSERT
  // inside this void helper ends only the helper, not the calling test.
  void write(const std::string& name, const std::string& bytes) {
    const std::string path = files::join(folder(), name);
    ASSERT_TRUE(files::createDirectories(files::parentPath(path)));
    ASSERT_TRUE(files::writeAtomically(path, bytes, 0644));
  }
  void remove(const std::string& name) { ASSERT_TRUE(files::removeItem(files::join(folder(), name))); }
  // Every library under test reads CatSprites inside the temp directory; nothing exists there
  // until the first write.
  std::string folder() const { return files::join(dir.path(), "CatSprites"); }

  // One clip per entry: each lists its frames with 100 ms apiece.
  std::shared_ptr<CatSpriteLibrary> loadWith(
      const std::vector<std::pair<std::string, std::vector<std::string>>>& clips) {
    // Names are pasted in unescaped, so they must not contain quotes; durations always match the
    // frame count, so every clip passes the length check that drops walk_left in
    // LoadNeedsAUsableManifest.
    std::string json = R"({"states":{)";
    for (std::size_t i = 0; i < clips.size(); ++i) {
      json += (i ? "," : "") + ("\"" + clips[i].first + "\":{\"frames\":[");
      std::string durations;
      for (std::size_t k = 0; k < clips[i].second.size(); ++k) {
        json += (k ? "," : "") + ("\"" + clips[i].second[k] + "\"");
        durations += k ? ",100" : "100";
      }
      json += "],\"durations\":[" + durations + "]}";
    }
    json += "}}";
    write("manifest.json", json);
    return CatSpriteLibrary::load(folder());
  }

  // A new temp directory for each test, so folders never carry over between tests.
  testing_support::TempDir dir;
};

TEST_F(CatSpriteLibraryTest, LoadNeedsAUsableManifest) {
  EXPECT_FALSE(CatSpriteLibrary::load(folder()));  // no folder at all
  ASSERT_TRUE(files::createDirectories(folder()));
  EXPECT_FALSE(CatSpriteLibrary::load(folder()));  // no manifest
  // Empty text, non-JSON, a top-level array, states given as an array, and a state with no frames
  // each make load fail.
  for (const char* bad : {"", "not json", "[]", R"({"states":[]})", R"({"states":{"idle":{"frames":[]}}})"}) {
    write("manifest.json", bad);
    EXPECT_FALSE(CatSpriteLibrary::load(folder())) << bad;
  }

  // A clip whose durations count differs from its frames is dropped without failing the load; idle
  // survives with milliseconds turned into seconds, 100 becoming 0.1 and 5000 held to 2.0.
  write("manifest.json", R"({"states":{
      "idle":{"frames":["a.png","b.png"],"durations":[100,5000]},
      "walk_left":{"frames":["w.png"],"durations":[100,100]}}})");
  const auto library = CatSpriteLibrary::load(folder());
  ASSERT_TRUE(library);
  EXPECT_EQ(library->manifest().clipNames(), std::vector<std::string>{"idle"});
  EXPECT_EQ(library->manifest().clip("idle")->durations, (std::vector<double>{0.1, 2.0}));
}

TEST_F(CatSpriteLibraryTest, ImagesOfUnknownClipsFramesAndFilesAreAbsent) {
  // 3 x 2 rather than 4 x 4, so the size checks tell this file apart from solidPng.
  write("a.png", png(3, 2, [](int, int) { return opaque; }));
  write("junk.png", "not a png at all");
  const auto library = loadWith({{"idle", {"a.png", "missing.png", "junk.png"}}});
  ASSERT_TRUE(library);

  const auto first = library->image("idle", 0);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->pixelWidth, 3);
  EXPECT_EQ(first->pixelHeight, 2);
  EXPECT_EQ(first->pixels.front(), opaque);

  // Negative, one past the last of three frames, and a value far beyond 32 bits all give no image
  // and no mask instead of wrapping into range.
  for (std::int64_t frame : {std::int64_t{-1}, std::int64_t{3}, std::int64_t{1} << 40}) {
    EXPECT_FALSE(library->image("idle", frame)) << frame;
    EXPECT_FALSE(library->mask("idle", frame)) << frame;
  }
  // walk_left and missing are not clips of this manifest, and idle's frame 1 names a file not yet
  // written.
  EXPECT_FALSE(library->image("walk_left", 0));
  EXPECT_FALSE(library->image("missing", 1));
  EXPECT_FALSE(library->image("idle", 1));
  EXPECT_FALSE(library->mask("idle", 1));
  EXPECT_FALSE(library->image("idle", 2));  // undecodable
  EXPECT_FALSE(library->mask("idle", 2));

  // A miss is not remembered: the file is looked for again.
  write("missing.png", solidPng());
  EXPECT_TRUE(library->image("idle", 1));
  EXPECT_TRUE(library->mask("idle", 1));
}

TEST_F(CatSpriteLibraryTest, FrameNamesNeverReachOutsideTheSpriteFolder) {
  // outside.png sits one level above the sprite folder, so any name resolving to it would leave
  // the folder.
  ASSERT_TRUE(files::writeAtomically(files::join(dir.path(), "outside.png"), solidPng(), 0644));
  write("sub/inside.png", solidPng());
  write("sub/outside.png", solidPng());
  const std::string absolute = files::join(dir.path(), "outside.png");
  // Frames 0 to 2 leave by .., by nested .., and by an absolute path; 3 and 4 are a plain and a
  // ./-prefixed inside name; 5 uses .. yet ends inside; 6 is .. alone and 7 is empty.
  const auto library = loadWith({{"idle",
                                  {"../outside.png", "sub/../../outside.png", absolute, "sub/inside.png",
                                   "./sub/inside.png", "sub/../sub/outside.png", "..", ""}}});
  ASSERT_TRUE(library);
  EXPECT_FALSE(library->image("idle", 0));
  EXPECT_FALSE(library->image("idle", 1));
  EXPECT_FALSE(library->image("idle", 2));
  EXPECT_TRUE(library->image("idle", 3));
  EXPECT_TRUE(library->image("idle", 4));
  EXPECT_FALSE(library->image("idle", 5));  // stays inside, but ".." is refused whatever it leads to
  EXPECT_FALSE(library->image("idle", 6));
  EXPECT_FALSE(library->image("idle", 7));
  EXPECT_FALSE(library->mask("idle", 0));
}

TEST_F(CatSpriteLibraryTest, ClipsSharingAFileShareOneImageAndOneMask) {
  write("shared.png", solidPng());
  // idle's frame 0 and wake's frame 1 name the same file; wake's x.png is never written.
  const auto library = loadWith({{"idle", {"shared.png"}}, {"wake", {"x.png", "shared.png"}}});
  ASSERT_TRUE(library);
  const auto image = library->image("idle", 0);
  const CatAlphaMask* mask = library->mask("idle", 0);
  ASSERT_TRUE(image);
  ASSERT_TRUE(mask);
  remove("shared.png");  // neither is read from disk again
  // Equal pointers, not just equal pixels, so the cache holds one image and one mask per file
  // rather than per clip and frame.
  EXPECT_EQ(library->image("wake", 1), image);
  EXPECT_EQ(library->mask("wake", 1), mask);
}

TEST_F(CatSpriteLibraryTest, TheImageCacheStartsOverAtItsBound) {
  std::vector<std::string> frames;
  // 91 frames, f0 to f90, one more than the 90 the cache holds.
  for (int i = 0; i <= 90; ++i) {
    frames.push_back("f" + std::to_string(i) + ".png");
    write(frames.back(), solidPng());
  }
  const auto library = loadWith({{"idle", frames}});
  ASSERT_TRUE(library);
  for (std::int64_t i = 0; i < 90; ++i) ASSERT_TRUE(library->image("idle", i));
  remove("f0.png");
  EXPECT_TRUE(library->image("idle", 0));   // 90 held: still cached
  EXPECT_TRUE(library->image("idle", 90));  // the 91st empties the cache first
  remove("f89.png");
  remove("f90.png");
  // After the reset only f90 is cached, so f0 and f89, whose files are now gone, both fail.
  EXPECT_FALSE(library->image("idle", 0));
  EXPECT_FALSE(library->image("idle", 89));
  EXPECT_TRUE(library->image("idle", 90));
}

TEST_F(CatSpriteLibraryTest, MasksAreFortyEightSquareWithTheTopRowFirst) {
  // 400 x 390: opaque on the left half of the top half only.
  write("quarter.png", png(400, 390, [](int x, int y) { return x < 200 && y < 195 ? opaque : 0u; }));
  write("clear.png", png(400, 390, [](int, int) { return 0u; }));
  write("tiny.png", png(2, 1, [](int x, int) { return x == 0 ? opaque : 0u; }));
  const auto library = loadWith({{"idle", {"quarter.png", "clear.png", "tiny.png"}}});
  ASSERT_TRUE(library);

  // The 400 x 390 frame is sampled to 48 x 48, so the opaque 200 x 195 quarter covers about the
  // top-left 24 x 24 cells, indexed row * 48 + column with row 0 at the top.
  const CatAlphaMask* mask = library->mask("idle", 0);
  ASSERT_TRUE(mask);
  EXPECT_EQ(mask->width(), 48);
  EXPECT_EQ(mask->height(), 48);
  ASSERT_EQ(mask->alpha().size(), 2304u);
  EXPECT_EQ(mask->alpha()[0], 255);             // top left
  EXPECT_EQ(mask->alpha()[47], 0);              // top right
  EXPECT_EQ(mask->alpha()[47 * 48], 0);         // bottom left
  EXPECT_EQ(mask->alpha()[20 * 48 + 20], 255);  // well inside the opaque quarter
  EXPECT_EQ(mask->alpha()[20 * 48 + 28], 0);
  EXPECT_EQ(mask->alpha()[28 * 48 + 20], 0);
  // A point of a 200 x 195 view (y up) lands on the matching part of the frame.
  EXPECT_TRUE(mask->contains({20, 180}, {200, 195}, 128));
  EXPECT_FALSE(mask->contains({20, 20}, {200, 195}, 128));
  EXPECT_FALSE(mask->contains({180, 180}, {200, 195}, 128));

  const CatAlphaMask* clear = library->mask("idle", 1);
  ASSERT_TRUE(clear);
  // A fully clear frame still yields a mask, all 2304 entries zero, rather than no mask.
  EXPECT_EQ(clear->alpha(), std::vector<std::uint8_t>(2304, 0));

  // A frame smaller than the mask is stretched, not tiled or faded at its edges.
  const CatAlphaMask* tiny = library->mask("idle", 2);
  ASSERT_TRUE(tiny);
  // tiny's left pixel is opaque and its right one clear, and both the top and bottom rows keep 255
  // at the left edge and 0 at the right.
  for (int row : {0, 47}) {
    EXPECT_EQ(tiny->alpha()[static_cast<std::size_t>(row) * 48], 255);
    EXPECT_EQ(tiny->alpha()[static_cast<std::size_t>(row) * 48 + 47], 0);
  }
}

TEST_F(CatSpriteLibraryTest, BundledReadsTheResourceFolder) {
  EXPECT_FALSE(CatSpriteLibrary::bundled(std::nullopt));
  // A resource folder with no CatSprites inside yields no library.
  EXPECT_FALSE(CatSpriteLibrary::bundled(dir.path()));
  write("manifest.json", R"({"states":{"idle":{"frames":["a.png"],"durations":[100]}}})");
  write("a.png", solidPng());
  // bundled finds the manifest and frame written into CatSprites under the given resource folder.
  const auto library = CatSpriteLibrary::bundled(dir.path());
  ASSERT_TRUE(library);
  EXPECT_TRUE(library->image("idle", 0));
}

}  // namespace
}  // namespace pommelbox
