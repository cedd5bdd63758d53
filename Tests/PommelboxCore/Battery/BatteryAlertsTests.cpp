/*
 * Checks battery readings, device kinds and the two alert policies. BatteryAlertPolicy::evaluate
 * takes readings, a threshold and the set of ids already alerted. It returns the alerts to raise
 * plus the new alerted set, which the caller feeds into the next call, as the low-battery test
 * does over time. ChargeAlertPolicy::evaluate takes one optional reading, a limit and a flag, and
 * returns whether to alert now and whether the flag stays set.
 */
#include <gtest/gtest.h>

#include "PommelboxCore/Battery/BatteryAlerts.h"

using namespace pommelbox;
using Kind = BatteryDeviceKind;

// percent() clamps into 0...100, even for INT64_MIN. Equality covers every field, including the
// charging flag and the optional trailing string.
TEST(BatteryReading, ClampsPercentAndComparesAllFields) {
  EXPECT_EQ(BatteryReading("a", "A", Kind::mouse, -5, false).percent(), 0);
  EXPECT_EQ(BatteryReading("a", "A", Kind::mouse, 150, false).percent(), 100);
  EXPECT_EQ(BatteryReading("a", "A", Kind::mouse, 0, false).percent(), 0);
  EXPECT_EQ(BatteryReading("a", "A", Kind::mouse, 100, false).percent(), 100);
  EXPECT_EQ(BatteryReading("a", "A", Kind::mouse, INT64_MIN, false).percent(), 0);
  EXPECT_EQ(BatteryReading("a", "A", Kind::mouse, 50, false), BatteryReading("a", "A", Kind::mouse, 50, false));
  EXPECT_NE(BatteryReading("a", "A", Kind::mouse, 50, false),
            BatteryReading("a", "A", Kind::mouse, 50, false, std::string("L 1%")));
  EXPECT_NE(BatteryReading("a", "A", Kind::mouse, 50, false), BatteryReading("a", "A", Kind::mouse, 50, true));
}

TEST(BatteryDeviceKind, RawValuesAndAlerts) {
  const char* raws[] = {"mac", "keyboard", "mouse", "trackpad", "other"};
  // The kinds list and the raw strings must keep the same order. Every kind except "other" at
  // index 4 raises alerts.
  for (std::size_t i = 0; i < allBatteryDeviceKinds.size(); ++i) {
    EXPECT_EQ(toRaw(allBatteryDeviceKinds[i]), raws[i]);
    EXPECT_EQ(fromRaw<BatteryDeviceKind>(raws[i]), allBatteryDeviceKinds[i]);
    EXPECT_EQ(alerts(allBatteryDeviceKinds[i]), i != 4);
  }
  // Raw matching is case-sensitive, and the empty string matches no kind.
  EXPECT_FALSE(fromRaw<BatteryDeviceKind>("Mouse"));
  EXPECT_FALSE(fromRaw<BatteryDeviceKind>(""));
}

TEST(BatteryDeviceKind, GuessFromName) {
  struct Case {
    const char* name;
    Kind kind;
  };
  // When a name matches several kinds, trackpad wins over mouse and mouse wins over keyboard.
  // Matching ignores case and finds words inside longer words, as "Uplift" shows.
  const Case cases[] = {
      {"Magic Trackpad", Kind::trackpad},
      {"MX Master 3S", Kind::mouse},
      {"MX Anywhere 3", Kind::mouse},
      {"Lift", Kind::mouse},
      {"MX Keys Mini", Kind::keyboard},
      {"Keychron K2", Kind::keyboard},
      {"HHKB Professional", Kind::keyboard},
      {"Mouse and Keyboard Combo", Kind::mouse},
      {"Trackpad Mouse", Kind::trackpad},
      {"AirPods Pro", Kind::other},
      {"", Kind::other},
      {"ERGO M575", Kind::mouse},
      {"Logitech K380", Kind::keyboard},
      {"Uplift desk", Kind::mouse},  // matches inside longer words
      {"MAGIC KEYBOARD", Kind::keyboard},
      {"\u0130stanbul Keys", Kind::keyboard},  // full lower-casing of İ does not disturb the match
  };
  for (const Case& c : cases) EXPECT_EQ(guessBatteryDeviceKind(c.name), c.kind) << c.name;
}

TEST(BatteryAlertPolicy, LowBatteryAlertsOnceAndReArms) {
  auto mouse = [](int percent, bool charging = false) {
    return BatteryReading("m1", "Mouse", Kind::mouse, percent, charging);
  };
  struct Step {
    int percent;
    bool charging;
    bool alerts;
    bool heldAfter;
  };
  // Threshold 20, one mouse over time.
  const Step steps[] = {
      {15, false, true, true},                               // first time low
      {15, false, false, true},                              // still low: no second alert
      {21, false, false, true},                              // between threshold and margin: stays alerted
      {22, false, false, true},  {23, false, false, false},  // threshold + 3 re-arms
      {15, false, true, true},                               // alerted again
      {15, true, false, false},                              // charging re-arms even while low
      {20, false, false, false},                             // exactly the threshold is not low
      {19, false, true, true},
  };
  std::set<std::string> alerted;
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const Step& s = steps[i];
    SCOPED_TRACE(i);
    auto r = BatteryAlertPolicy::evaluate({mouse(s.percent, s.charging)}, 20, alerted);
    EXPECT_EQ(r.alerts.size(), s.alerts ? 1u : 0u);
    EXPECT_EQ(r.alerted.contains("m1"), s.heldAfter);
    // Carries the returned set into the next step, as a caller would between polls.
    alerted = r.alerted;
  }
}

TEST(BatteryAlertPolicy, OtherKindsOrderAndAbsentDevices) {
  const BatteryReading buds("b", "Buds", Kind::other, 5, false);
  // Other-kind devices never raise an alert, yet their alerted mark follows the same re-arm rules.
  auto r = BatteryAlertPolicy::evaluate({buds}, 20, {"b"});
  EXPECT_TRUE(r.alerts.empty());
  EXPECT_TRUE(r.alerted.contains("b"));  // never alerted, but not re-armed below 23 either
  r = BatteryAlertPolicy::evaluate({BatteryReading("b", "Buds", Kind::other, 23, false)}, 20, r.alerted);
  EXPECT_FALSE(r.alerted.contains("b"));
  r = BatteryAlertPolicy::evaluate({BatteryReading("b", "Buds", Kind::other, 5, true)}, 20, {"b"});
  EXPECT_FALSE(r.alerted.contains("b"));

  // An id with no reading keeps its mark.
  r = BatteryAlertPolicy::evaluate({}, 20, {"gone"});
  EXPECT_TRUE(r.alerts.empty());
  EXPECT_EQ(r.alerted, std::set<std::string>{"gone"});

  // Alerts come in input order; a second reading with the same id finds it taken.
  const BatteryReading k("k", "Keys", Kind::keyboard, 3, false);
  const BatteryReading m("m", "Mouse", Kind::mouse, 4, false);
  const BatteryReading k2("k", "Keys again", Kind::keyboard, 2, false);
  r = BatteryAlertPolicy::evaluate({k, m, k2}, 20, {});
  EXPECT_EQ(r.alerts, (std::vector<BatteryReading>{k, m}));

  // A huge threshold must not overflow the re-arm sum.
  r = BatteryAlertPolicy::evaluate({m}, INT32_MAX, {"m"});
  EXPECT_TRUE(r.alerted.contains("m"));
}

TEST(ChargeAlertPolicy, Table) {
  using R = ChargeAlertPolicy::Result;
  auto mac = [](int percent, bool charging) { return BatteryReading("mac", "Mac", Kind::mac, percent, charging); };
  struct Case {
    std::optional<BatteryReading> reading;
    bool alerted;
    R expected;
  };
  // With limit 80, each result is {alert now, flag after}. A charging Mac at 80 or above alerts
  // once. While flagged, it stays flagged as long as it charges, even at 70, and the flag clears
  // when charging stops. With no reading, the flag stays as passed.
  const Case cases[] = {
      {mac(79, true), false, {false, false}}, {mac(80, true), false, {true, true}},
      {mac(85, true), true, {false, true}},   {mac(70, true), true, {false, true}},
      {mac(85, false), true, {false, false}}, {std::nullopt, true, {false, true}},
      {std::nullopt, false, {false, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(ChargeAlertPolicy::evaluate(c.reading, 80, c.alerted), c.expected);
  EXPECT_EQ(ChargeAlertPolicy::defaultLimit, 80);
  EXPECT_EQ(ChargeAlertPolicy::limitLower, 50);
  EXPECT_EQ(ChargeAlertPolicy::limitUpper, 100);
}
