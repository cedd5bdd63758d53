/*
 * Checks CatSpriteManifest::parse against a sample fixture, against documents that must give no
 * manifest, against the normalisation of durations and scales, and against garbled or hostile
 * bytes. The result of parse is tested as a boolean and dereferenced. Clip lookup by name returns
 * null for unknown names.
 */
#include <gtest/gtest.h>

#include <random>

#include "PommelboxCore/Cat/CatSpriteManifest.h"
#include "Support/FixtureFiles.h"
#include "Support/Garbling.h"

using namespace pommelbox;
using testing_support::fixture;

TEST(CatSpriteManifest, ReadsTheSampleKeepingValidClipsOnly) {
  const auto m = CatSpriteManifest::parse(fixture("manifest-sample.json"));
  ASSERT_TRUE(m);
  // Names come back sorted, and clips the parser rejects, such as "short", are absent.
  EXPECT_EQ(m->clipNames(), (std::vector<std::string>{"belly", "idle", "walk_left"}));
  const CatSpriteClip* walk = m->clip("walk_left");
  ASSERT_NE(walk, nullptr);
  EXPECT_EQ(*walk, (CatSpriteClip{"walk_left", {"walk_l0", "walk_l1"}, {0.02, 2.0}, 0.5}));
  EXPECT_EQ(m->clip("belly")->scale, 1);
  EXPECT_EQ(m->clip("idle")->durations, (std::vector<double>{0.25, 0.25, 0.25, 0.25}));
  EXPECT_EQ(m->clip("short"), nullptr);
  // Lookup is case-sensitive: "Idle" does not find "idle".
  EXPECT_EQ(m->clip("Idle"), nullptr);
}

TEST(CatSpriteManifest, DocumentsThatGiveNone) {
  const char* cases[] = {
      "",
      "not json",
      "[]",
      "{}",
      R"({"states": []})",
      R"({"states": {}})",
      R"({"states": {"idle": {"frames": [], "durations": []}}})",
      R"({"states": {"idle": {"frames": ["a"]}}})",
      R"({"states": {"idle": {"frames": ["a"], "durations": ["100"]}}})",
      R"({"states": {"idle": {"frames": "a", "durations": [100]}}})",
  };
  // Each document lacks a usable clip: it is not an object, has no states, has empty frames, has
  // missing or string durations, or has frames that are not an array.
  for (const char* c : cases) EXPECT_FALSE(CatSpriteManifest::parse(c)) << c;
}

TEST(CatSpriteManifest, DurationsAndScales) {
  struct Case {
    const char* scale;  // JSON text of the member, or null for none
    double expected;
  };
  // The scale falls back to 1 when it is absent, null, zero, negative or a string. Positive
  // numbers are kept as written.
  const Case cases[] = {{"0", 1}, {"-2", 1}, {"\"2\"", 1}, {nullptr, 1}, {"0.5", 0.5}, {"3", 3}, {"null", 1}};
  for (const Case& c : cases) {
    std::string doc = R"({"states": {"a": {"frames": ["x", "y", "z"], "durations": [10, 100, 5000])";
    if (c.scale) doc += std::string(R"(, "scale": )") + c.scale;
    doc += "}}}";
    const auto m = CatSpriteManifest::parse(doc);
    ASSERT_TRUE(m) << doc;
    EXPECT_EQ(m->clip("a")->scale, c.expected) << doc;
    // Durations are read as milliseconds and clamped to 0.02 to 2.0 seconds: 10 becomes 0.02, 100
    // becomes 0.1, 5000 becomes 2.0.
    EXPECT_EQ(m->clip("a")->durations, (std::vector<double>{0.02, 0.1, 2.0}));
  }
}

// Outside bytes: random, truncated and wrongly typed input never crash and
// give either none or clips that keep the manifest's guarantees.
TEST(CatSpriteManifest, Robustness) {
  const std::string sample = fixture("manifest-sample.json");
  // Failing to parse is acceptable; only a manifest that does come back must keep every invariant
  // checked here.
  auto check = [](const std::string& bytes) {
    if (auto m = CatSpriteManifest::parse(bytes)) {
      EXPECT_FALSE(m->clips().empty());
      for (const auto& [name, clip] : m->clips()) {
        EXPECT_FALSE(clip.frames.empty());
        EXPECT_EQ(clip.frames.size(), clip.durations.size());
        for (double d : clip.durations) EXPECT_TRUE(d >= 0.02 && d <= 2.0);
        EXPECT_GT(clip.scale, 0);
      }
    }
  };
  // Runs check on garbled copies of the sample, built with the options given.
  testing_support::forEachGarbling(sample, 7, {.bytesReplacedPerCopy = 4, .randomMaxLength = 64}, check);
  for (const char* typed : {R"({"states": {"a": {"frames": [true], "durations": [1]}}})",
                            R"({"states": {"a": {"frames": ["x"], "durations": [1e400]}}})",
                            R"({"states": {"a": {"frames": ["x"], "durations": [-1e308], "scale": 1e308}}})",
                            R"({"states": {"a": null}})", R"({"states": "x"})", "null", "3"})
    check(typed);
  // Deeply nested brackets probe the parser's depth handling; the only requirement is no crash.
  check(std::string(100000, '[') + std::string(100000, ']'));
}
