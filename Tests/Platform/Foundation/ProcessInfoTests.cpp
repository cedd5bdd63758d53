/*
 * Checks that operatingSystemVersion turns a kernel release string into three numbers, using fixed
 * cases, random text and the running kernel's own release from kernelRelease.
 */
#include "Platform/Foundation/ProcessInfo.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace platform {
namespace {

TEST(ProcessInfo, TheVersionIsTheFirstThreeNumbersOfTheKernelRelease) {
  // Each pair is a release and its expected version. Up to three dot-separated leading numbers are
  // read and missing parts become 0. For example, in "6.x.1" the "x" stops reading, giving 6, 0,
  // 0. An overflowing first number gives 0 while the later parts still count.
  const std::pair<const char*, OperatingSystemVersion> cases[] = {
      {"6.1.0-18-amd64", {6, 1, 0}},
      {"5.15.153.1-microsoft-standard-WSL2", {5, 15, 153}},
      {"6.8.0+rpt-rpi-v8", {6, 8, 0}},
      {"15.0", {15, 0, 0}},
      {"6.5-rc2", {6, 5, 0}},
      {"7", {7, 0, 0}},
      {"007.01.09", {7, 1, 9}},
      {"6..1", {6, 0, 0}},
      {"6.x.1", {6, 0, 0}},
      {"99999999999999999999.2.3", {0, 2, 3}},
      {"", {0, 0, 0}},
      {"linux", {0, 0, 0}},
      {"-6.1.0", {0, 0, 0}},
  };
  for (const auto& [release, expected] : cases) EXPECT_EQ(operatingSystemVersion(release), expected) << release;
}

TEST(ProcessInfo, AnyReleaseTextGivesAVersionOfNumbersNeverBelowZero) {
  std::mt19937 random(7);
  for (int i = 0; i < 2000; ++i) {
    // A fixed seed and lengths from 0 to 23 make any failure repeat, and the failing text is
    // printed with it.
    std::string text(random() % 24, '\0');
    for (char& c : text) c = "0123456789.-+x\xff"[random() % 15];
    const OperatingSystemVersion v = operatingSystemVersion(text);
    EXPECT_TRUE(v.major >= 0 && v.minor >= 0 && v.patch >= 0) << text;
  }
}

TEST(ProcessInfo, TheRunningKernelHasARelease) {
  const std::string release = kernelRelease();
  EXPECT_FALSE(release.empty());
  EXPECT_GT(operatingSystemVersion(release).major, 0) << release;
}

}  // namespace
}  // namespace platform
