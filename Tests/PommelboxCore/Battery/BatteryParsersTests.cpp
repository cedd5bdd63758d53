/*
 * Exercises the two parsers that turn system output into battery readings, plus the numeric-text
 * helpers. The Bluetooth parser walks a profiler JSON report of controllers and their connected
 * devices. The power-accessory parser reads line-based text. Table cases pin down which shapes
 * yield a reading, how percentages, ids and per-part details are derived, device kind, sort order
 * and line breaks. Each parser is also fuzzed with garbled copies of its fixture, where the only
 * requirement is that every reading stays within 0 to 100 percent.
 */
#include <gtest/gtest.h>

#include <random>

#include "PommelboxCore/Battery/BluetoothBatteryParser.h"
#include "PommelboxCore/Battery/NumericText.h"
#include "PommelboxCore/Battery/PowerAccessoryParser.h"
#include "Support/FixtureFiles.h"
#include "Support/Garbling.h"

using namespace pommelbox;
using testing_support::fixture;
using Kind = BatteryDeviceKind;

namespace {

// A profiler report with one controller whose connected devices are `devices`
// (a JSON object of name to properties).
std::string report(const std::string& devices) {
  // Wraps the device objects in a single controller under the Bluetooth section key.
  return R"({"SPBluetoothDataType": [{"device_connected": [)" + devices + "]}]}";
}

// Random, truncated and mutated input must never crash or hang; whatever
// comes out keeps the reading invariants.
template <class Parse>
void fuzz(const std::string& sample, Parse parse, unsigned seed) {
  // Only the percent range is checked, so an empty result passes; a crash inside parse is what
  // fails the test.
  auto check = [&](const std::string& bytes) {
    for (const BatteryReading& r : parse(bytes)) {
      EXPECT_GE(r.percent(), 0);
      EXPECT_LE(r.percent(), 100);
    }
  };
  testing_support::forEachGarbling(sample, seed, {}, check);
}

}  // namespace

TEST(NumericText, IntegerFromNumericCharacters) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> value;
  };
  // Only ASCII digits are kept, so a minus sign, percent sign or decimal point simply vanishes
  // ("8.5" gives 85) and spaces inside a number are skipped. Any non-ASCII numeric character, or a
  // value past INT64_MAX, gives nullopt.
  const Case cases[] = {
      {"100%", 100},
      {"0%", 0},
      {"-5%", 5},
      {"8.5", 85},
      {"no digits", std::nullopt},
      {"", std::nullopt},
      {"\u0663\u0660%", std::nullopt},  // Arabic-Indic digits are numbers but not decimal ASCII
      {"5\u00BD", std::nullopt},        // a fraction character spoils the number
      {"\u4E94", std::nullopt},         // so does a number ideograph
      {"9223372036854775807", INT64_MAX},
      {"9223372036854775808", std::nullopt},
      {" 1 500 mA", 1500},
  };
  for (const Case& c : cases) EXPECT_EQ(integerFromNumericCharacters(c.text), c.value) << c.text;
  // The run stops at the first character that is neither a digit nor a space, and keeps trailing
  // spaces. Text that starts with a letter yields an empty run.
  EXPECT_EQ(leadingNumericRun("1 500 mA"), "1 500 ");
  EXPECT_EQ(leadingNumericRun("mA 500"), "");
}

TEST(BluetoothBatteryParser, Sample) {
  const auto readings = BluetoothBatteryParser::parse(fixture("bluetooth-sample.json"));
  // Readings are ordered by name in plain character order. The id is the device address when there
  // is one, otherwise the name. Devices reporting left, right and case levels get a detail string.
  const std::vector<BatteryReading> expected{
      {"aa-bb-cc-dd-ee-01", "Alpha Pods", Kind::other, 75, false, std::string("L 80% \u00B7 R 75% \u00B7 Case 50%")},
      {"Case Only", "Case Only", Kind::other, 40, false, std::string("Case 40%")},
      {"22:33:44:55:66:77", "Magic Keyboard", Kind::keyboard, 100, false},
      {"11:22:33:44:55:66", "zeta Mouse", Kind::mouse, 85, false},
  };
  EXPECT_EQ(readings, expected);
}

TEST(BluetoothBatteryParser, Shapes) {
  struct Case {
    const char* name;
    std::string input;
    std::size_t count;
  };
  // A controller without a device list is skipped. When a list holds a non-object, only one of the
  // two devices across both controllers comes back. A numeric rather than text level yields
  // nothing.
  const Case cases[] = {
      {"not JSON", "{oops", 0},
      {"top-level array", "[]", 0},
      {"no section", R"({"SPUSBDataType": []})", 0},
      {"section with a non-object", R"({"SPBluetoothDataType": [1]})", 0},
      {"controller without device_connected",
       R"({"SPBluetoothDataType": [{}, {"device_connected": [{"A": {"device_batteryLevelMain": "5%"}}]}]})", 1},
      {"device_connected with a non-object",
       R"({"SPBluetoothDataType": [{"device_connected": [{"A": {"device_batteryLevelMain": "5%"}}, 3]},
                                   {"device_connected": [{"B": {"device_batteryLevelMain": "6%"}}]}]})",
       1},
      {"level not text", report(R"({"A": {"device_batteryLevelMain": 50}})"), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(BluetoothBatteryParser::parse(c.input).size(), c.count) << c.name;
}

TEST(BluetoothBatteryParser, Levels) {
  struct Case {
    const char* properties;
    std::optional<int> percent;
    std::optional<std::string> detail;
  };
  // A valid main level of 0 to 100 is used on its own, with no detail. Otherwise the left, right
  // or case levels are used (75 when left is 80 and right is 75), and the detail lists the parts
  // present, joined by a middle dot. A main level over 100, or one that overflows, is ignored
  // rather than clamped.
  const Case cases[] = {
      {R"("device_batteryLevelMain": "85%", "device_batteryLevelLeft": "10%")", 85, std::nullopt},
      {R"("device_batteryLevelLeft": "80%", "device_batteryLevelRight": "75%", "device_batteryLevelCase": "50%")", 75,
       "L 80% \u00B7 R 75% \u00B7 Case 50%"},
      {R"("device_batteryLevelCase": "40%")", 40, "Case 40%"},
      {R"("device_batteryLevelLeft": "90%", "device_batteryLevelCase": "10%")", 90, "L 90% \u00B7 Case 10%"},
      {R"("device_batteryLevelMain": "101%", "device_batteryLevelRight": "30%")", 30, "R 30%"},
      {R"("device_batteryLevelMain": "101%")", std::nullopt, std::nullopt},
      {R"("device_minorType": "Mouse")", std::nullopt, std::nullopt},
      {R"("device_batteryLevelMain": "-5%")", 5, std::nullopt},
      {R"("device_batteryLevelMain": "8.5")", 85, std::nullopt},
      {R"("device_batteryLevelMain": "n/a", "device_batteryLevelLeft": "0%")", 0, "L 0%"},
      {R"("device_batteryLevelMain": "99999999999999999999%")", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    // Each case is one device named Dev with no address, so its id falls back to the name.
    const auto readings = BluetoothBatteryParser::parse(report(std::string(R"({"Dev": {)") + c.properties + "}}"));
    ASSERT_EQ(readings.size(), c.percent ? 1u : 0u) << c.properties;
    if (!c.percent) continue;
    EXPECT_EQ(readings[0].percent(), *c.percent) << c.properties;
    EXPECT_EQ(readings[0].detail(), c.detail) << c.properties;
    EXPECT_EQ(readings[0].id(), "Dev");
    EXPECT_FALSE(readings[0].isCharging());
  }
}

TEST(BluetoothBatteryParser, KindsAndOrder) {
  // Known minor types match regardless of case. Unknown or missing types give nullopt, and a
  // reading with such a type shows kind other.
  EXPECT_EQ(BluetoothBatteryParser::kind("Keyboard"), Kind::keyboard);
  EXPECT_EQ(BluetoothBatteryParser::kind("KEYBOARD"), Kind::keyboard);
  EXPECT_EQ(BluetoothBatteryParser::kind("trackpad"), Kind::trackpad);
  EXPECT_EQ(BluetoothBatteryParser::kind("Headphones"), std::nullopt);
  EXPECT_EQ(BluetoothBatteryParser::kind(std::nullopt), std::nullopt);

  // Same names keep production order; upper case sorts before lower case.
  const auto readings = BluetoothBatteryParser::parse(
      R"({"SPBluetoothDataType": [{"device_connected": [
          {"same": {"device_address": "1", "device_batteryLevelMain": "1%"}},
          {"same": {"device_address": "2", "device_batteryLevelMain": "2%", "device_minorType": 7}},
          {"beta": {"device_batteryLevelMain": "3%"}, "Beta": {"device_batteryLevelMain": "4%"}}]}]})");
  // A minor type given as a number rather than text also ends up as other.
  ASSERT_EQ(readings.size(), 4u);
  EXPECT_EQ(readings[0].name(), "Beta");
  EXPECT_EQ(readings[1].name(), "beta");
  EXPECT_EQ(readings[2].id(), "1");
  EXPECT_EQ(readings[3].id(), "2");
  EXPECT_EQ(readings[3].kind(), Kind::other);
}

TEST(BluetoothBatteryParser, Robustness) {
  fuzz(fixture("bluetooth-sample.json"), BluetoothBatteryParser::parse, 3);
  // Wrong JSON types at any level may drop devices, but must never produce more than one reading
  // here.
  for (
      const char* typed :
      {"null", "true", "\"x\"", R"({"SPBluetoothDataType": {}})",
       R"({"SPBluetoothDataType": [{"device_connected": {}}]})",
       R"({"SPBluetoothDataType": [{"device_connected": [{"A": []}]}]})",
       R"({"SPBluetoothDataType": [{"device_connected": [{"A": {"device_address": 5, "device_batteryLevelMain": "5%"}}]}]})"})
    EXPECT_LE(BluetoothBatteryParser::parse(typed).size(), 1u) << typed;
}

TEST(PowerAccessoryParser, Sample) {
  // Ids are "accps:" followed by the text after "id=". An empty id still yields a reading, as the
  // third row shows.
  const auto readings = PowerAccessoryParser::parse(fixture("pmset-accps.txt"));
  const std::vector<BatteryReading> expected{
      {"accps:1234", "Magic Mouse", Kind::mouse, 45, false},
      {"accps:5678", "MX Keys", Kind::keyboard, 80, true},
      {"accps:", "Magic Trackpad", Kind::trackpad, 0, false},
  };
  EXPECT_EQ(readings, expected);
}

TEST(PowerAccessoryParser, Lines) {
  struct Case {
    const char* text;
    std::optional<BatteryReading> reading;
  };
  // A reading needs a line opening with "-" after optional whitespace, a non-blank name trimmed of
  // Unicode spaces, an "(id=…)" group (the last one wins), and a percentage from 0 to 100. The
  // internal battery line is skipped. The status counts as charging whenever it contains
  // "charging" in any case, so "not charging" is charging and "charged" is not.
  const Case cases[] = {
      {"Now drawing from 'Battery Power'", std::nullopt},
      {"", std::nullopt},
      {"  \t-InternalBattery-0 (id=1)\t90%; discharging", std::nullopt},
      {"-Magic Mouse (id=1234)\t45%; discharging", BatteryReading("accps:1234", "Magic Mouse", Kind::mouse, 45, false)},
      {"-Pad (id=1)\t45%; charging", BatteryReading("accps:1", "Pad", Kind::other, 45, true)},
      {"-Pad (id=1)\t45%; charged", BatteryReading("accps:1", "Pad", Kind::other, 45, false)},
      {"-Pad (id=1)\t45%; not charging", BatteryReading("accps:1", "Pad", Kind::other, 45, true)},
      {"-Pad (id=1)\t45%; CHARGING", BatteryReading("accps:1", "Pad", Kind::other, 45, true)},
      {"-A (id=x) B (id=9)\t45%", BatteryReading("accps:9", "A (id=x) B", Kind::other, 45, false)},
      {"-   (id=5)\t45%", std::nullopt},
      {"-Pad (id=1)\t101%", std::nullopt},
      {"-Pad (id=1)\tn/a%", std::nullopt},
      {"-Pad (id=1)\t0%", BatteryReading("accps:1", "Pad", Kind::other, 0, false)},
      {"-Pad (id=1 45%", std::nullopt},
      {"-Pad (id=1) 45", std::nullopt},
      {"-Pad id=1) 45%", std::nullopt},
      {"Pad (id=1) 45%", std::nullopt},
      {"\u3000-Pad\u00A0(id=1)\t45%", std::nullopt},  // the opener needs a plain space
      {"\u3000-Wide Pad\u2003 (id=1)\t45%", BatteryReading("accps:1", "Wide Pad", Kind::other, 45, false)},
  };
  for (const Case& c : cases) {
    const auto readings = PowerAccessoryParser::parse(c.text);
    ASSERT_EQ(readings.size(), c.reading ? 1u : 0u) << c.text;
    if (c.reading) {
      EXPECT_EQ(readings[0], *c.reading) << c.text;
    }
  }
}

TEST(PowerAccessoryParser, LineBreaks) {
  // Every Unicode line terminator splits records, and blank lines between records are ignored.
  for (const char* sep : {"\n", "\r", "\r\n", "\v", "\f", "\u0085", "\u2028", "\u2029", "\n\n\r\n"}) {
    const std::string text = std::string("-A (id=1)\t1%") + sep + "-B (id=2)\t2%" + sep;
    const auto readings = PowerAccessoryParser::parse(text);
    ASSERT_EQ(readings.size(), 2u) << text;
    EXPECT_EQ(readings[0].name(), "A");
    EXPECT_EQ(readings[1].name(), "B");
  }
}

TEST(PowerAccessoryParser, Robustness) { fuzz(fixture("pmset-accps.txt"), PowerAccessoryParser::parse, 4); }
