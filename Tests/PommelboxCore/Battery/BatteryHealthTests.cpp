/*
 * Checks the derived health percent and the parser that builds BatteryHealth from a registry
 * dictionary and an optional description dictionary. The parser returns nothing for an empty
 * registry or when BatteryInstalled is the Boolean false. It reads each registry key only when the
 * value has the expected type and a plausible range, and it takes the condition from the
 * description. A randomized test fills the keys with wrongly typed values to check that parsing
 * never throws and that the range rules still hold.
 */
#include <gtest/gtest.h>

#include <random>

#include "PommelboxCore/Battery/BatteryHealth.h"

using namespace pommelbox;
using platform::PlistValue;
using Dict = PlistValue::Dictionary;
using C = BatteryHealth::Condition;

TEST(BatteryHealth, HealthPercent) {
  struct Case {
    std::optional<std::int64_t> design, max, percent;
  };
  // The percent is max / design × 100, rounded to the nearest integer with halves away from zero.
  // For example, 4974/5000 is 99.48 → 99, 4975/5000 is 99.5 → 100, and 1/200 is 0.5 → 1. Capacity
  // above design caps at 100, a missing or non-positive design gives none, negative max is not
  // clamped, and INT64_MIN over 1 must come back unchanged.
  const Case cases[] = {
      {5000, 4500, 90},
      {5000, 4975, 100},
      {5000, 4974, 99},
      {5000, 6000, 100},
      {0, 4500, {}},
      {{}, 4500, {}},
      {5000, {}, {}},
      {-5, 4500, {}},
      {5000, -500, -10},
      {200, 1, 1},
      {200, -1, -1},  // halves away from zero
      {1, INT64_MIN, INT64_MIN},
  };
  for (const Case& c : cases) {
    BatteryHealth h{.designCapacity = c.design, .maxCapacity = c.max};
    EXPECT_EQ(h.healthPercent(), c.percent) << (c.design ? *c.design : -1) << "/" << (c.max ? *c.max : -1);
  }
}

TEST(BatteryHealth, ConditionRawValues) {
  EXPECT_EQ(toRaw(C::serviceRecommended), "serviceRecommended");
  EXPECT_EQ(fromRaw<C>("normal"), C::normal);
  EXPECT_EQ(fromRaw<C>("unknown"), C::unknown);
  EXPECT_FALSE(fromRaw<C>("Normal"));
}

TEST(BatteryHealthParser, Registry) {
  const Dict full{{"CycleCount", 120},           {"DesignCapacity", 5000}, {"NominalChargeCapacity", 4500},
                  {"AppleRawMaxCapacity", 4400}, {"MaxCapacity", 4300},    {"Temperature", 3050},
                  {"BatteryInstalled", true}};
  const auto h = BatteryHealthParser::parse(full, std::nullopt);
  ASSERT_TRUE(h);
  // NominalChargeCapacity is chosen over AppleRawMaxCapacity and MaxCapacity. The temperature 3050
  // in hundredths becomes 30.5, and the condition stays unknown without a description.
  EXPECT_EQ(*h, (BatteryHealth{120, 5000, 4500, C::unknown, 30.5}));

  EXPECT_FALSE(BatteryHealthParser::parse({}, Dict{{"BatteryHealth", "Good"}}));
  EXPECT_FALSE(BatteryHealthParser::parse({{"BatteryInstalled", false}, {"CycleCount", 3}}, std::nullopt));
  EXPECT_TRUE(BatteryHealthParser::parse({{"BatteryInstalled", 0}}, std::nullopt));  // not a Boolean: goes on
  // Nothing readable still gives a health, with every optional empty.
  EXPECT_EQ(BatteryHealthParser::parse({{"Other", "x"}}, std::nullopt), BatteryHealth{});

  struct Case {
    Dict registry;
    BatteryHealth expected;
  };
  // Zero cycles are kept, but negative ones are dropped. A zero nominal capacity falls back to the
  // raw maximum. MaxCapacity counts only above 100, so 85 and 100 are dropped. Floating values are
  // ignored for integer keys. Temperature is kept only within -20...100 degrees.
  const Case cases[] = {
      {{{"CycleCount", 0}}, {.cycleCount = 0}},
      {{{"CycleCount", -1}}, {}},
      {{{"CycleCount", "12"}}, {}},
      {{{"DesignCapacity", 0}}, {}},
      {{{"NominalChargeCapacity", 0}, {"AppleRawMaxCapacity", 4800}}, {.maxCapacity = 4800}},
      {{{"MaxCapacity", 85}}, {}},
      {{{"MaxCapacity", 100}}, {}},
      {{{"MaxCapacity", 101}}, {.maxCapacity = 101}},
      {{{"MaxCapacity", 4000.0}}, {}},
      {{{"Temperature", 3050}}, {.temperature = 30.5}},
      {{{"Temperature", -2000}}, {.temperature = -20.0}},
      {{{"Temperature", 10000}}, {.temperature = 100.0}},
      {{{"Temperature", -2001}}, {}},
      {{{"Temperature", 10001}}, {}},
      {{{"Temperature", 30.5}}, {}},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(BatteryHealthParser::parse(cases[i].registry, std::nullopt), cases[i].expected) << i;
}

TEST(BatteryHealthParser, Condition) {
  const Dict registry{{"CycleCount", 1}};
  struct Case {
    std::optional<Dict> description;
    C condition;
  };
  // A present BatteryHealthCondition wins over BatteryHealth, and an empty condition string means
  // normal. Otherwise "Good" in any case means normal, any other non-empty string means service is
  // recommended, and an empty or non-string value is unknown.
  const Case cases[] = {
      {std::nullopt, C::unknown},
      {Dict{{"BatteryHealthCondition", "Check Battery"}, {"BatteryHealth", "Good"}}, C::serviceRecommended},
      {Dict{{"BatteryHealthCondition", ""}, {"BatteryHealth", "Good"}}, C::normal},
      {Dict{{"BatteryHealth", "GOOD"}}, C::normal},
      {Dict{{"BatteryHealth", "Fair"}}, C::serviceRecommended},
      {Dict{{"BatteryHealth", ""}}, C::unknown},
      {Dict{{"BatteryHealth", 1}}, C::unknown},
      {Dict{}, C::unknown},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(BatteryHealthParser::parse(registry, cases[i].description)->condition, cases[i].condition) << i;
}

TEST(BatteryHealthParser, WronglyTypedValuesNeverThrow) {
  // The fixed seed makes the 3000 random dictionaries the same on every run.
  std::mt19937 rng(5);
  const char* keys[] = {"BatteryInstalled",      "CycleCount",          "DesignCapacity",
                        "NominalChargeCapacity", "AppleRawMaxCapacity", "MaxCapacity",
                        "Temperature",           "BatteryHealth",       "BatteryHealthCondition"};
  const PlistValue values[] = {
      PlistValue(true), PlistValue(false), PlistValue(INT64_MAX), PlistValue(INT64_MIN),           PlistValue(-1),
      PlistValue(0),    PlistValue(1e308), PlistValue("Good"),    PlistValue(PlistValue::Array{}), PlistValue(Dict{})};
  for (int i = 0; i < 3000; ++i) {
    Dict registry, description;
    for (const char* k : keys) {
      if (rng() % 2) registry[k] = values[rng() % std::size(values)];
      if (rng() % 2) description[k] = values[rng() % std::size(values)];
    }
    const auto h = BatteryHealthParser::parse(registry, description);
    if (h) {
      (void)h->healthPercent();
      if (h->temperature) {
        EXPECT_TRUE(*h->temperature >= -20 && *h->temperature <= 100);
      }
      if (h->designCapacity) {
        EXPECT_GT(*h->designCapacity, 0);
      }
    }
  }
}
