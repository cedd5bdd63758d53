/*
 * Tests AppIcon: load reads AppIcon::fileName from a folder and gives an image with pixel
 * dimensions, or nothing when the file is absent or is not a complete image. ofResources does the
 * same for an optional resource folder.
 */
#include "PommelboxUI/Shared/AppIcon.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "Platform/Foundation/Files.h"
#include "Platform/Views/Bitmap.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TempDir.h"

namespace pommelbox {
namespace {

namespace files = platform::files;

// Paths to the icon shipped in the source tree's Assets folder, which serves as the reference size
// and as the source of valid and truncated copies.
const std::string assets = (std::filesystem::path(POMMELBOX_SOURCE_DIR) / "Assets").string();
const std::string shippedIcon = (std::filesystem::path(assets) / "AppIcon.png").string();

TEST(AppIcon, TheShippedIconIsASquarePng) {
  const auto icon = AppIcon::load(assets);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->pixelWidth, icon->pixelHeight);
  EXPECT_GE(icon->pixelWidth, 192);  // sharp at 96 points on a 2x screen
}

TEST(AppIcon, AnAbsentOrDamagedFileIsNoIcon) {
  testing_support::TempDir dir;
  EXPECT_FALSE(AppIcon::load(dir.path()));
  ASSERT_TRUE(files::writeAtomically(dir.file(AppIcon::fileName), "\x89PNG\r\n\x1a\n but not really", 0644));
  EXPECT_FALSE(AppIcon::load(dir.path()));
  const auto shipped = files::readFile(shippedIcon);
  ASSERT_TRUE(shipped);
  // Only the first half of the shipped file's bytes; a truncated image must also give no icon.
  ASSERT_TRUE(files::writeAtomically(dir.file(AppIcon::fileName), shipped->substr(0, shipped->size() / 2), 0644));
  EXPECT_FALSE(AppIcon::load(dir.path()));
}

TEST(AppIcon, OfResourcesReadsTheResourceFolder) {
  testing_support::TempDir dir;
  // No resource folder gives no icon, and so does a folder that lacks the file.
  EXPECT_FALSE(AppIcon::ofResources(std::nullopt));
  EXPECT_FALSE(AppIcon::ofResources(dir.path()));
  const auto shipped = files::readFile(shippedIcon);
  ASSERT_TRUE(shipped);
  ASSERT_TRUE(files::writeAtomically(dir.file(AppIcon::fileName), *shipped, 0644));
  const auto icon = AppIcon::ofResources(dir.path());
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->pixelWidth, AppIcon::load(assets)->pixelWidth);
}

}  // namespace
}  // namespace pommelbox
