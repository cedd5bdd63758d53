/*
 * Tests how ExternalFunctionKeys matches an external keyboard to a remap profile and turns that
 * profile into matching and mapping JSON and the hidutil argument vector, and how apply hands that
 * vector to a runner. A recording runner stands in for the utility in the pure tests.
 * LiveHIDUtilRunner is run against small shell scripts that log their arguments, fail or hang, so
 * that the exact argv, failure on a non-zero exit or a missing program, and stopping a stuck run
 * can each be observed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Foundation/Files.h"
#include "PommelboxCore/Pro/ExternalFunctionKeys.h"
#include "PommelboxCore/Pro/HIDUtilRunner.h"
#include "Support/TempDir.h"

using namespace pommelbox;
namespace efk = pommelbox::ExternalFunctionKeys;

namespace {

// Expected mapping for the k810 profile with remapping on: five destination and source pairs, keys
// in sorted order and no whitespace, compared byte for byte.
const std::string k810Mapping =
    R"({"UserKeyMapping":[)"
    R"({"HIDKeyboardModifierMappingDst":30064771136,"HIDKeyboardModifierMappingSrc":51539607757},)"
    R"({"HIDKeyboardModifierMappingDst":30064771137,"HIDKeyboardModifierMappingSrc":51539607778},)"
    R"({"HIDKeyboardModifierMappingDst":30064771138,"HIDKeyboardModifierMappingSrc":51539607786},)"
    R"({"HIDKeyboardModifierMappingDst":30064771139,"HIDKeyboardModifierMappingSrc":51539607785},)"
    R"({"HIDKeyboardModifierMappingDst":30064771140,"HIDKeyboardModifierMappingSrc":51539608099}]})";

// Expected mapping for the generic remaps: ten pairs in the same compact form.
const std::string genericMapping =
    R"({"UserKeyMapping":[)"
    R"({"HIDKeyboardModifierMappingDst":30064771130,"HIDKeyboardModifierMappingSrc":51539607664},)"
    R"({"HIDKeyboardModifierMappingDst":30064771131,"HIDKeyboardModifierMappingSrc":51539607663},)"
    R"({"HIDKeyboardModifierMappingDst":30064771132,"HIDKeyboardModifierMappingSrc":51539608223},)"
    R"({"HIDKeyboardModifierMappingDst":30064771133,"HIDKeyboardModifierMappingSrc":51539608224},)"
    R"({"HIDKeyboardModifierMappingDst":30064771136,"HIDKeyboardModifierMappingSrc":51539607734},)"
    R"({"HIDKeyboardModifierMappingDst":30064771137,"HIDKeyboardModifierMappingSrc":51539607757},)"
    R"({"HIDKeyboardModifierMappingDst":30064771138,"HIDKeyboardModifierMappingSrc":51539607733},)"
    R"({"HIDKeyboardModifierMappingDst":30064771139,"HIDKeyboardModifierMappingSrc":51539607778},)"
    R"({"HIDKeyboardModifierMappingDst":30064771140,"HIDKeyboardModifierMappingSrc":51539607786},)"
    R"({"HIDKeyboardModifierMappingDst":30064771141,"HIDKeyboardModifierMappingSrc":51539607785}]})";

// Stands in for the utility by recording each argument vector it is given and returning the preset
// answer, so a test can count runs and switch them to failing.
class RecordingRunner final : public HIDUtilRunning {
 public:
  bool run(const std::vector<std::string>& arguments) override {
    runs.push_back(arguments);
    return answer;
  }
  std::vector<std::vector<std::string>> runs;
  bool answer = true;
};

}  // namespace

// Only known vendor and product pairs get a profile. Here vendor 1133 with product 45849 yields
// the first listed profile whatever name is passed in, while vendor 1133 with another product gets
// a profile carrying the passed name and the generic remaps.
TEST(ExternalFunctionKeys, Profiles) {
  EXPECT_EQ(efk::profile(1452, 0x0267, "Magic Keyboard"), std::nullopt);
  EXPECT_EQ(efk::profile(1452, 45849, "x"), std::nullopt);

  const auto k810 = efk::profile(1133, 45849, "K810 by another name");
  ASSERT_TRUE(k810);
  EXPECT_EQ(k810->name, "Logitech K810");
  EXPECT_EQ(*k810, efk::profiles().front());

  const auto other = efk::profile(1133, 45850, "MX Keys");
  ASSERT_TRUE(other);
  EXPECT_EQ(*other, (ExternalKeyboardProfile{"MX Keys", 1133, 45850, efk::genericRemaps()}));
  // None of the ten generic remaps targets function keys 5 or 6.
  ASSERT_EQ(efk::genericRemaps().size(), 10u);
  for (const auto& remap : efk::genericRemaps()) {
    EXPECT_NE(remap.functionKey, 5);
    EXPECT_NE(remap.functionKey, 6);
  }
}

TEST(ExternalFunctionKeys, Usages) {
  // A usage value puts the page in the bits above 32 and the usage in the low bits: page 7 and
  // usage 0x3A give 0x70000003A.
  EXPECT_EQ(efk::usageValue(7, 0x3A), 0x70000003Aull);
  EXPECT_EQ(efk::usageValue(0x0C, 0xCD), 0xC000000CDull);
  // Function key numbers are clamped to 1 to 12 and then counted up from 0x3A: 7 gives 0x40, while
  // 0 and -5 act as 1 and 13 acts as 12.
  const std::pair<int, std::uint64_t> keys[] = {{0, 0x3A}, {1, 0x3A}, {7, 0x40}, {12, 0x45}, {13, 0x45}, {-5, 0x3A}};
  for (const auto& [number, usage] : keys) EXPECT_EQ(efk::functionKeyUsage(number), usage) << number;
}

TEST(ExternalFunctionKeys, ExactTexts) {
  const ExternalKeyboardProfile k810 = efk::profiles().front();
  const ExternalKeyboardProfile generic{"Keyboard", 0x1234, 0x5678, efk::genericRemaps()};
  const ExternalKeyboardProfile bare{"Bare", 1, 2, {}};
  // Matching JSON writes ProductID before VendorID as plain decimals, including a negative vendor
  // and the largest 32-bit value.
  EXPECT_EQ(efk::matchingJSON(k810), R"({"ProductID":45849,"VendorID":1133})");
  EXPECT_EQ(efk::matchingJSON(generic), R"({"ProductID":22136,"VendorID":4660})");
  EXPECT_EQ(efk::matchingJSON({"x", -1, 2147483647, {}}), R"({"ProductID":2147483647,"VendorID":-1})");
  EXPECT_EQ(efk::mappingJSON(k810, true), k810Mapping);
  EXPECT_EQ(efk::mappingJSON(generic, true), genericMapping);
  // With remapping off, or with a profile that has no remaps, the mapping is an empty list rather
  // than being left out.
  EXPECT_EQ(efk::mappingJSON(k810, false), R"({"UserKeyMapping":[]})");
  EXPECT_EQ(efk::mappingJSON(bare, true), R"({"UserKeyMapping":[]})");

  // The arguments are property, --matching with the matching JSON, then --set with the mapping,
  // each as its own element. The result is an optional that compares equal to the plain vector.
  EXPECT_EQ(efk::hidutilArguments(k810, true),
            (std::vector<std::string>{"property", "--matching", R"({"ProductID":45849,"VendorID":1133})", "--set",
                                      k810Mapping}));
}

// Apply runs the utility once per call even when remapping is off, since an empty mapping still
// has to be set, and it returns whatever the runner reports.
TEST(ExternalFunctionKeys, ApplyRunsTheUtilityOncePerKeyboard) {
  RecordingRunner runner;
  const ExternalKeyboardProfile k810 = efk::profiles().front();
  EXPECT_TRUE(efk::apply(k810, false, runner));
  ASSERT_EQ(runner.runs.size(), 1u);
  EXPECT_EQ(runner.runs[0], *efk::hidutilArguments(k810, false));
  runner.answer = false;
  EXPECT_FALSE(efk::apply(k810, true, runner));
  EXPECT_EQ(runner.runs.size(), 2u);
}

// The scripts are written with mode 0755 so they can be executed. The ok script appends each
// argument on its own line to the log file and also prints to stdout, which must not count as a
// failure.
TEST(LiveHIDUtilRunner, RunsTheProgramWithTheArgumentVector) {
  testing_support::TempDir dir;
  const std::string log = dir.file("args");
  const std::string ok = dir.file("hidutil-ok");
  ASSERT_TRUE(platform::files::writeAtomically(
      ok, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + log + "'; done\necho noise\n", 0755));
  const std::string failing = dir.file("hidutil-fail");
  // Exits with status 1 after writing to stderr, so run must report failure.
  ASSERT_TRUE(platform::files::writeAtomically(failing, "#!/bin/sh\necho noise >&2\nexit 1\n", 0755));
  const std::string hanging = dir.file("hidutil-hang");
  // Replaces itself with a long sleep, so only the runner's time limit can end it.
  ASSERT_TRUE(platform::files::writeAtomically(hanging, "#!/bin/sh\nexec sleep 30\n", 0755));

  const ExternalKeyboardProfile k810 = efk::profiles().front();
  LiveHIDUtilRunner live(ok);
  EXPECT_TRUE(efk::apply(k810, true, live));
  // The log shows every argument intact, quotes and braces included, which proves they reach the
  // program as separate argv entries and not through a shell.
  EXPECT_EQ(platform::files::readFile(log),
            "property\n--matching\n{\"ProductID\":45849,\"VendorID\":1133}\n--set\n" + k810Mapping + "\n");

  LiveHIDUtilRunner fails(failing);
  EXPECT_FALSE(fails.run({"property"}));
  // A path with no program behind it fails instead of throwing.
  LiveHIDUtilRunner missing(dir.file("nothing-here"));
  EXPECT_FALSE(missing.run({"property"}));
  // A stuck utility is stopped and counts as a failure.
  LiveHIDUtilRunner stuck(hanging, 0.2);
  EXPECT_FALSE(stuck.run({"property"}));
}
