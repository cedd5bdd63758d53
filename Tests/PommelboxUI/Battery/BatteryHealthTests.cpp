// The Mac battery's health as the live source reads it from the registry and
// the power sources, and the rows the health card makes of it.

#include <gtest/gtest.h>

#include "PommelboxUI/Battery/BatteryHealthSource.h"
#include "PommelboxUI/Battery/BatteryHealthText.h"
#include "PommelboxUI/Battery/BatteryMachine.h"
#include "PommelboxUI/L10n/L10nControl.h"

namespace pommelbox {
namespace {

using namespace battery_test;
using Condition = BatteryHealth::Condition;
using Row = BatteryHealthText::Row;

// Every read builds a fresh LiveBatteryHealthSource over the fixture's power sources and registry.
// Each change a test makes through the controls between reads is therefore seen by the next read.
class BatteryHealthSourceTest : public ::testing::Test {
 protected:
  std::optional<BatteryHealth> read() { return LiveBatteryHealthSource(machine.power, machine.registry).read(); }
  // Plugs in a registry service of the class the live source looks for, named "AppleSmartBattery",
  // carrying `properties`. The figures in a health come from this service.
  void smartBattery(Dictionary properties) {
    controlOf(*machine.registry)
        .plug({LiveBatteryHealthSource::serviceClass, "AppleSmartBattery", std::move(properties)});
  }
  Machine machine;
};

// An internal battery that reports Good health among the power sources is not enough on its own.
// Without the registry service the live source gives nothing, and the no-battery source also reads
// nullopt here.
TEST_F(BatteryHealthSourceTest, NoBatteryServiceMeansNoHealthWhateverThePowerSourcesSay) {
  controlOf(*machine.power)
      .setPowerSource("battery", Dictionary{{"Type", "InternalBattery"}, {"BatteryHealth", "Good"}});
  EXPECT_FALSE(read());
  EXPECT_TRUE(NoBatteryHealthSource().read() == std::nullopt);
}

TEST_F(BatteryHealthSourceTest, TheRegistryGivesTheFiguresAndTheInternalBatteryTheCondition) {
  // The expected health reads a Temperature of 3050 as 30.5 degrees, that is, in hundredths: 3050
  // / 100 = 30.5.
  smartBattery({{"CycleCount", 120}, {"DesignCapacity", 5000}, {"NominalChargeCapacity", 4500}, {"Temperature", 3050}});
  // The condition stays unknown because no power source has been set yet. Only the power sources
  // ever supply a condition.
  const BatteryHealth figures{120, 5000, 4500, Condition::unknown, 30.5};
  EXPECT_EQ(read(), figures) << "no internal battery among the power sources";

  // Each case replaces the "battery" power source and leaves the registry alone. Only the
  // condition may differ from `figures`.
  struct Case {
    const char* what;
    std::optional<PlistValue> description;
    Condition condition;
  } cases[] = {
      {"good", Dictionary{{"Type", "InternalBattery"}, {"BatteryHealth", "Good"}}, Condition::normal},
      {"a condition",
       Dictionary{{"Type", "InternalBattery"}, {"BatteryHealth", "Good"}, {"BatteryHealthCondition", "Check Battery"}},
       Condition::serviceRecommended},
      {"a UPS's good health", Dictionary{{"Type", "UPS"}, {"BatteryHealth", "Good"}}, Condition::unknown},
      {"not a dictionary", PlistValue("InternalBattery"), Condition::unknown},
  };
  // The same source key is overwritten each time, so every case sees exactly one power source.
  for (const Case& c : cases) {
    controlOf(*machine.power).setPowerSource("battery", c.description);
    BatteryHealth expected = figures;
    expected.condition = c.condition;
    EXPECT_EQ(read(), expected) << c.what;
  }
  // When the power sources cannot be read at all, the registry figures still come through, with
  // the condition unknown.
  controlOf(*machine.power).setPowerSourcesInfoReadable(false);
  EXPECT_EQ(read(), figures);
}

// A registry that fails its property reads gives no health, and one that reads again recovers at
// once.
TEST_F(BatteryHealthSourceTest, PropertiesThatCannotBeReadOrSayNoBatteryGiveNoHealth) {
  smartBattery({{"CycleCount", 1}});
  controlOf(*machine.registry).failPropertyReads(true);
  EXPECT_FALSE(read());
  controlOf(*machine.registry).failPropertyReads(false);
  EXPECT_TRUE(read());
  // No registry references are left held, whether the reads failed or succeeded.
  EXPECT_EQ(controlOf(*machine.registry).heldReferences(), 0u);

  Machine noBattery;
  // A service that says BatteryInstalled is false gives no health, even though a service of the
  // right class is present.
  controlOf(*noBattery.registry).plug({LiveBatteryHealthSource::serviceClass, "x", {{"BatteryInstalled", false}}});
  EXPECT_FALSE(LiveBatteryHealthSource(noBattery.power, noBattery.registry).read());
}

// Maximum Capacity divides the maximum by the design capacity (4500 / 5000 = 90%) and needs both.
// The Capacity row needs both as well. Temperature keeps one decimal, so 29.96 becomes 30.0. Only
// the service-recommended condition sets the row's third field.
TEST(BatteryHealthText, FiveRowsWithWhatTheHealthHolds) {
  L10n::Override english{L10nLanguage::en};
  const std::string unavailable = "Not available";
  struct Case {
    const char* what;
    BatteryHealth health;
    std::vector<Row> rows;
  } cases[] = {
      {"everything",
       {120, 5000, 4500, Condition::serviceRecommended, 30.5},
       {{"Condition", "Service Recommended", true},
        {"Maximum Capacity", "90%", false},
        {"Cycle Count", "120", false},
        {"Capacity", "4500 / 5000 mAh", false},
        {"Temperature", "30.5\u2103", false}}},
      {"nothing",
       {std::nullopt, std::nullopt, std::nullopt, Condition::unknown, std::nullopt},
       {{"Condition", "Unknown", false},
        {"Maximum Capacity", unavailable, false},
        {"Cycle Count", unavailable, false},
        {"Capacity", unavailable, false},
        {"Temperature", unavailable, false}}},
      {"a design capacity alone, rounding up, below freezing",
       {0, 5000, std::nullopt, Condition::normal, -3.0},
       {{"Condition", "Normal", false},
        {"Maximum Capacity", unavailable, false},
        {"Cycle Count", "0", false},
        {"Capacity", unavailable, false},
        {"Temperature", "-3.0\u2103", false}}},
      {"a maximum alone",
       {std::nullopt, std::nullopt, 4500, Condition::normal, 29.96},
       {{"Condition", "Normal", false},
        {"Maximum Capacity", unavailable, false},
        {"Cycle Count", unavailable, false},
        {"Capacity", unavailable, false},
        {"Temperature", "30.0\u2103", false}}},
  };
  // Rows are compared whole, in order, so both the row order and the flag are part of what each
  // case checks.
  for (const Case& c : cases) EXPECT_EQ(BatteryHealthText::rows(c.health), c.rows) << c.what;
}

}  // namespace
}  // namespace pommelbox
