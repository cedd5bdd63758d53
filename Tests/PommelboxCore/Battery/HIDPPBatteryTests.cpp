/*
 * Tests the HID++ battery helpers. They build fixed-size request reports that ask a device for a
 * battery feature's index or for its battery state. They parse the replies into a feature index or
 * a BatteryState holding a percent and a charging flag. Tables of hand-built replies fix which
 * bytes are checked. A seeded random run asserts that any parsed level lies between 0 and 100 and
 * that any returned index is non-zero.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "PommelboxCore/Battery/HIDPPBattery.h"

namespace hidpp_battery_tests {

using namespace pommelbox;
using namespace pommelbox::HIDPPBattery;

namespace {
std::vector<std::uint8_t> bytes(std::initializer_list<int> values) {
  std::vector<std::uint8_t> out;
  for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
  out.resize(std::max<std::size_t>(out.size(), 0));
  return out;
}
Report report(std::initializer_list<int> head) {
  // Copies the given leading bytes into a zeroed Report; the remaining bytes stay 0.
  Report r{};
  std::size_t i = 0;
  for (int v : head) r[i++] = static_cast<std::uint8_t>(v);
  return r;
}
}  // namespace

TEST(HIDPPBattery, Requests) {
  // The feature id is written high byte first into bytes 4 and 5, so 0x1004 becomes 0x10, 0x04.
  // Byte 1 carries the device argument passed in.
  EXPECT_EQ(featureQuery(Feature::unified, 0xFF), report({0x11, 0xFF, 0x00, 0x01, 0x10, 0x04}));
  EXPECT_EQ(featureQuery(Feature::status, 0xFF), report({0x11, 0xFF, 0x00, 0x01, 0x10, 0x00}));
  // Battery queries put the feature index in byte 2 and a function byte in byte 3: 0x11 for
  // unified, 0x01 for status.
  EXPECT_EQ(batteryQuery(Feature::unified, 6, 0xFF), report({0x11, 0xFF, 0x06, 0x11}));
  EXPECT_EQ(batteryQuery(Feature::status, 6, 0xFF), report({0x11, 0xFF, 0x06, 0x01}));
  EXPECT_EQ(batteryQuery(Feature::status, 2, 0x01), report({0x11, 0x01, 0x02, 0x01}));
}

TEST(HIDPPBattery, FeatureIds) {
  EXPECT_EQ(featureFromRaw(0x1004), Feature::unified);
  EXPECT_EQ(featureFromRaw(0x1000), Feature::status);
  EXPECT_FALSE(featureFromRaw(0x1001));
  EXPECT_EQ(allFeatures[0], Feature::unified);
  EXPECT_EQ(allFeatures[1], Feature::status);
}

TEST(HIDPPBattery, FeatureIndexReplies) {
  struct Case {
    std::vector<std::uint8_t> reply;
    std::optional<std::uint8_t> index;
  };
  // A reply is accepted only with 0x11 first, 0x00 in byte 2 and a non-zero index in byte 4.
  // Replies shorter than five bytes, and empty ones, fail.
  const Case cases[] = {
      {bytes({0x11, 0xFF, 0x00, 0x01, 0x06, 0, 0}), 6},
      {bytes({0x11, 0x02, 0x00, 0x7F, 0x06}), 6},  // bytes 1 and 3 are not compared
      {bytes({0x11, 0xFF, 0x00, 0x01, 0x00, 0, 0}), std::nullopt},
      {bytes({0x11, 0xFF, 0x00, 0x01}), std::nullopt},
      {bytes({0x10, 0xFF, 0x00, 0x01, 0x06}), std::nullopt},
      {bytes({0x11, 0xFF, 0x06, 0x01, 0x06}), std::nullopt},
      {bytes({0x11, 0xFF, 0xFF, 0x01, 0x06}), std::nullopt},  // error report
      {{}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(featureIndex(c.reply), c.index);
}

TEST(HIDPPBattery, BatteryReplies) {
  struct Case {
    Feature feature;
    std::uint8_t index;
    std::vector<std::uint8_t> reply;
    std::optional<BatteryState> state;
  };
  // Byte 4 is the percent (0x37 is 55) and must not exceed 100. Byte 2 must equal the queried
  // index, so 0xFF passes only when 0xFF was asked for. Byte 6 gives charging: status reads 4 as
  // charging and 3 or 0 as not; unified reads 1 and 2 as charging and 3 or 4 as not. Six-byte
  // replies fail.
  const Case cases[] = {
      {Feature::status, 6, bytes({0x11, 0xFF, 0x06, 0x01, 0x37, 0x00, 0x04}), BatteryState{55, true}},
      {Feature::unified, 6, bytes({0x11, 0xFF, 0x06, 0x01, 0x37, 0x00, 0x04}), BatteryState{55, false}},
      {Feature::unified, 6, bytes({0x11, 0xFF, 0x06, 0x11, 0x37, 0x00, 0x02}), BatteryState{55, true}},
      {Feature::unified, 6, bytes({0x11, 0xFF, 0x06, 0x11, 0x37, 0x00, 0x01}), BatteryState{55, true}},
      {Feature::status, 6, bytes({0x11, 0xFF, 0x06, 0x01, 0x37, 0x00, 0x03}), BatteryState{55, false}},
      {Feature::unified, 6, bytes({0x11, 0xFF, 0x06, 0x01, 0x37, 0x00, 0x03}), BatteryState{55, false}},
      {Feature::status, 6, bytes({0x11, 0xFF, 0x06, 0x01, 100, 0x00, 0x00}), BatteryState{100, false}},
      {Feature::status, 6, bytes({0x11, 0xFF, 0x06, 0x01, 101, 0x00, 0x00}), std::nullopt},
      {Feature::status, 6, bytes({0x11, 0xFF, 0x06, 0x01, 0x37, 0x00}), std::nullopt},
      {Feature::status, 6, bytes({0x11, 0xFF, 0x05, 0x01, 0x37, 0x00, 0x00}), std::nullopt},
      {Feature::status, 6, bytes({0x11, 0xFF, 0xFF, 0x01, 0x37, 0x00, 0x00}), std::nullopt},
      {Feature::status, 0xFF, bytes({0x11, 0xFF, 0xFF, 0x01, 0x37, 0x00, 0x00}), BatteryState{55, false}},
      {Feature::status, 6, bytes({0x10, 0xFF, 0x06, 0x01, 0x37, 0x00, 0x00}), std::nullopt},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(parseBattery(c.feature, c.index, c.reply), c.state) << i;
  }
}

TEST(HIDPPBattery, RandomRepliesNeverGiveOutOfRangeLevels) {
  std::mt19937 rng(11);
  for (int i = 0; i < 20000; ++i) {
    // Lengths run from 0 to 23 with random bytes. Half the time the first byte is forced to 0x11,
    // so more replies get past the first check.
    std::vector<std::uint8_t> reply(rng() % 24);
    for (auto& b : reply) b = static_cast<std::uint8_t>(rng());
    if (!reply.empty() && rng() % 2) reply[0] = 0x11;
    if (auto idx = featureIndex(reply)) {
      EXPECT_NE(*idx, 0);
    }
    for (Feature f : allFeatures) {
      if (auto s = parseBattery(f, static_cast<std::uint8_t>(rng()), reply)) {
        EXPECT_LE(s->percent, 100);
        EXPECT_GE(s->percent, 0);
      }
    }
  }
}

}  // namespace hidpp_battery_tests
