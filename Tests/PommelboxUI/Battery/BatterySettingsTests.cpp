// The four battery settings: what a stored value reads as, that a clamped
// read is never written back, and that every set clamps, announces and
// writes, also a value equal to the current one.

#include "PommelboxUI/Battery/BatterySettings.h"

#include <gtest/gtest.h>

#include <limits>

#include "Platform/Foundation/Defaults.h"

namespace pommelbox {
namespace {

using platform::PlistValue;

// A snapshot of the four getters, compared field by field through the defaulted ==, so one
// EXPECT_EQ checks every read at once.
struct Read {
  bool enabled;
  int threshold;
  bool chargeEnabled;
  int chargeLimit;
  bool operator==(const Read&) const = default;
};

// The getters are listed in the order of Read's fields, because the braced initialiser fills them
// by position.
Read read(const BatterySettings& s) { return {s.enabled(), s.threshold(), s.chargeEnabled(), s.chargeLimit()}; }

TEST(BatterySettings, StoredValuesReadAsTheirFieldsOrTheDefault) {
  // huge, and its negation, lie outside int and still clamp to the ends of the range: the
  // threshold reads 50 from above and the charge limit reads 50 from below.
  constexpr std::int64_t huge = std::numeric_limits<std::int64_t>::max();
  struct Case {
    const char* what;
    PlistValue::Dictionary stored;
    Read expected;
  } cases[] = {
      {"nothing stored", {}, {true, 20, false, 80}},
      {"in range",
       {{"battery.alertEnabled", false},
        {"battery.threshold", 35},
        {"battery.chargeAlertEnabled", true},
        {"battery.chargeLimit", 90}},
       {false, 35, true, 90}},
      {"below the ranges", {{"battery.threshold", 3}, {"battery.chargeLimit", 30}}, {true, 5, false, 50}},
      {"above the ranges", {{"battery.threshold", 70}, {"battery.chargeLimit", 120}}, {true, 50, false, 100}},
      {"beyond an int", {{"battery.threshold", huge}, {"battery.chargeLimit", -huge}}, {true, 50, false, 50}},
      {"texts and reals", {{"battery.threshold", "abc"}, {"battery.chargeLimit", 85.0}}, {true, 20, false, 80}},
      {"a real with a fraction", {{"battery.threshold", 3.5}}, {true, 20, false, 80}},
      // Only a stored Boolean counts for a switch.
      {"switches as texts",
       {{"battery.alertEnabled", "NO"}, {"battery.chargeAlertEnabled", "YES"}},
       {true, 20, false, 80}},
      {"switches as numbers", {{"battery.alertEnabled", 0}, {"battery.chargeAlertEnabled", 1}}, {true, 20, false, 80}},
  };
  // Each case gets a fresh ephemeral domain, so keys stored for one case never reach the next.
  for (const Case& c : cases) {
    auto defaults = platform::DefaultsDomain::ephemeral();
    // The values are stored before the settings object is built, so its reads see values that were
    // already there.
    for (const auto& [key, value] : c.stored) ASSERT_TRUE(defaults->set(key, value));
    const BatterySettings settings(defaults);
    EXPECT_EQ(read(settings), c.expected) << c.what;
    // A clamped or defaulted read must leave the store untouched: in "below the ranges" the stored
    // 3 still reads back as 3, not 5.
    for (const auto& [key, value] : c.stored) EXPECT_EQ(defaults->object(key), value) << c.what << ": left as stored";
    EXPECT_EQ(defaults->keys().size(), c.stored.size()) << c.what << ": nothing written";
  }
}

TEST(BatterySettings, SettersClampAnnounceAndWriteEveryTime) {
  auto defaults = platform::DefaultsDomain::ephemeral();
  BatterySettings settings(defaults);
  int announced = 0;
  // announced counts every change announcement made while the subscription's token is held.
  const auto token = settings.objectWillChange().subscribe([&] { ++announced; }, nullptr);

  struct Step {
    std::function<void()> set;
    const char* key;
    PlistValue stored;
  } steps[] = {
      {[&] { settings.setThreshold(0); }, "battery.threshold", 5},
      {[&] { settings.setThreshold(55); }, "battery.threshold", 50},
      {[&] { settings.setChargeLimit(49); }, "battery.chargeLimit", 50},
      {[&] { settings.setChargeLimit(100); }, "battery.chargeLimit", 100},
      {[&] { settings.setEnabled(true); }, "battery.alertEnabled", true},  // the current value
      {[&] { settings.setChargeEnabled(true); }, "battery.chargeAlertEnabled", true},
  };
  int expected = 0;
  for (const Step& step : steps) {
    // Removing the key before each set means the check below sees only what this set wrote, not a
    // value left by an earlier step.
    ASSERT_TRUE(defaults->remove(step.key));
    step.set();
    // announced is compared with a running count, so a set that announces twice or not at all
    // fails at its own step.
    EXPECT_EQ(announced, ++expected) << step.key;
    EXPECT_EQ(defaults->object(step.key), step.stored) << step.key;
  }
  // The later write wins each time: threshold 0 and then 55 leaves 50, and charge limit 49 and
  // then 100 leaves 100.
  EXPECT_EQ(read(settings), (Read{true, 50, true, 100}));
}

}  // namespace
}  // namespace pommelbox
