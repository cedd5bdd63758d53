/*
 * Writes property lists into a throwaway bundle folder and checks the bundle reader against them.
 * A well-formed list gives a dictionary whose values are read by kind. Damaged input, or a list
 * that is not a dictionary at the top, gives none. Garbled bytes never crash the reader. Within
 * one test every write goes to the same bundle path, so each write replaces the list before it.
 */
#include "Platform/Foundation/Bundle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Support/Garbling.h"
#include "Support/TempDir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

const std::string kInfo = R"({
  "CFBundleIdentifier": "net.pommelfield.pommelbox.inputmethod.Korean",
  "CFBundleVersion": "12",
  "InputMethodConnectionName": "Pommelbox_Connection",
  "PommelIMECommandLine": true,
  "InputSources": [{"InputSourceID": "net.pommelfield.pommelbox.inputmethod.Korean", "Languages": ["ko"]}]
})";

class BundleTest : public ::testing::Test {
 protected:
  std::string bundleWith(const std::string& info) {
    // Each call in a test uses the same path: create_directories accepts a folder that already
    // exists, and trunc overwrites the earlier list.
    const std::string bundle = temp.file("IME.app");
    fs::create_directories(bundle + "/Contents");
    // Binary mode writes the bytes exactly as given, so the empty and binary cases reach the
    // reader unchanged.
    std::ofstream(bundle::infoPlistPath(bundle), std::ios::binary | std::ios::trunc) << info;
    return bundle;
  }
  testing_support::TempDir temp;
};

TEST_F(BundleTest, ReadsThePropertyListOfABundle) {
  const std::string bundle = bundleWith(kInfo);
  EXPECT_EQ(bundle::infoPlistPath(bundle), bundle + "/Contents/Info.plist");
  const auto info = bundle::infoDictionary(bundle);
  ASSERT_TRUE(info);
  EXPECT_EQ(bundle::text(info, "CFBundleVersion"), "12");
  EXPECT_EQ(bundle::text(info, "InputMethodConnectionName"), "Pommelbox_Connection");
  EXPECT_EQ(info->at("PommelIMECommandLine"), PlistValue(true));
}

TEST_F(BundleTest, DamagedOrMisshapenListsReadAsNoneAndWrongKindsAsAbsent) {
  // Every one of these must read as none: empty, unclosed, a top-level array, a top-level string,
  // a missing value, and null. Only a dictionary at the top is accepted.
  for (const char* damaged : {"", "{", "[1, 2]", "\"text\"", "{\"a\": }", "null"}) {
    EXPECT_FALSE(bundle::infoDictionary(bundleWith(damaged))) << damaged;
  }
  EXPECT_FALSE(bundle::infoDictionary(temp.file("Nothing.app")));

  // The kinds are swapped here: a number stands where text is expected, and the text "true" stands
  // where a boolean is. Neither is coerced, so both read as absent.
  const auto info = bundle::infoDictionary(bundleWith(R"({"CFBundleVersion": 12, "PommelIMECommandLine": "true"})"));
  ASSERT_TRUE(info);
  EXPECT_EQ(bundle::text(info, "CFBundleVersion"), std::nullopt);
  EXPECT_EQ(bundle::text(info, "missing"), std::nullopt);
  EXPECT_EQ(bundle::text(std::nullopt, "CFBundleVersion"), std::nullopt);
  EXPECT_EQ(info->at("PommelIMECommandLine").boolValue(), std::nullopt);
}

TEST_F(BundleTest, GarbledListsNeverBreakTheReader) {
  const std::string bundle = bundleWith(kInfo);
  // Each garbled byte string overwrites the list and is read again. The test only needs the reader
  // to survive, so text() runs only when parsing succeeded.
  testing_support::forEachGarbling(
      kInfo, 14, {.replacedCopies = 300, .randomInputs = 200}, [&](const std::string& bytes) {
        std::ofstream(bundle::infoPlistPath(bundle), std::ios::binary | std::ios::trunc) << bytes;
        const auto info = bundle::infoDictionary(bundle);
        if (info) (void)bundle::text(info, "CFBundleVersion");
      });
}

// The test binary does not run from inside a bundle, so both lookups are empty.
TEST(Bundle, ATestProgramRunsFromNoBundle) {
  EXPECT_EQ(bundle::mainBundlePath(), std::nullopt);
  EXPECT_EQ(bundle::mainInfoDictionary(), std::nullopt);
}

}  // namespace
}  // namespace platform
