/*
 * Tests UserDefaultsPreferences, the preferences store backed by a defaults domain. readAll reads
 * all four values into one Read, so a single comparison covers them, and the domain's raw keys
 * show what was actually written. The tests cover the registered defaults, persistence across
 * domain objects, removal of the rule key, two stores sharing one domain, and how values of other
 * kinds read.
 */
#include "PommelboxUI/Settings/UserDefaultsPreferences.h"

#include <gtest/gtest.h>

#include "Platform/Foundation/Defaults.h"
#include "Support/TempDir.h"

namespace pommelbox {
namespace {

using platform::DefaultsDomain;
using platform::PlistValue;

// A comparable snapshot of the four preference values; the defaulted == compares them member by
// member.
struct Read {
  bool showCurrentSourceLabel;
  bool engineEnabled;
  bool onboardingCompleted;
  std::optional<std::string> guestPrimaryRuleId;
  bool operator==(const Read&) const = default;
};

Read readAll(const PreferencesStoring& p) {
  return {p.showCurrentSourceLabel(), p.engineEnabled(), p.onboardingCompleted(), p.guestPrimaryRuleId()};
}

void PrintTo(const Read& r, std::ostream* os) {
  *os << r.showCurrentSourceLabel << "," << r.engineEnabled << "," << r.onboardingCompleted << ","
      << r.guestPrimaryRuleId.value_or("<none>");
}

TEST(UserDefaultsPreferences, AFreshDomainReadsTheRegisteredDefaultsAndStoresNothing) {
  auto defaults = DefaultsDomain::ephemeral();
  UserDefaultsPreferences preferences(defaults);
  EXPECT_EQ(readAll(preferences), (Read{true, true, false, std::nullopt}));
  // Defaults are answered on read and not written, so reading all four values leaves the domain
  // with no keys.
  EXPECT_TRUE(defaults->keys().empty());
}

TEST(UserDefaultsPreferences, WrittenValuesSurviveARestartUnderTheirOwnNames) {
  // Scopes the test to a temporary home, under which the named suite below is opened twice.
  testing_support::TempHome home;
  {
    UserDefaultsPreferences preferences(DefaultsDomain::suite("test.preferences"));
    preferences.setShowCurrentSourceLabel(false);
    preferences.setEngineEnabled(false);
    preferences.setOnboardingCompleted(true);
    preferences.setGuestPrimaryRuleId("9F1C-rule");
  }
  // A new domain object reads the file again, as the next launch does.
  auto defaults = DefaultsDomain::suite("test.preferences");
  // The stored keys are the preference names themselves, and exactly these four are present.
  EXPECT_EQ(defaults->keys(), (std::vector<std::string>{"engineEnabled", "guestPrimaryRuleId", "onboardingCompleted",
                                                        "showCurrentSourceLabel"}));
  EXPECT_EQ(defaults->boolOnly("engineEnabled"), false);
  EXPECT_EQ(defaults->string("guestPrimaryRuleId"), "9F1C-rule");
  EXPECT_EQ(readAll(UserDefaultsPreferences(defaults)), (Read{false, false, true, "9F1C-rule"}));
}

TEST(UserDefaultsPreferences, ClearingTheGuestRuleRemovesItsKey) {
  auto defaults = DefaultsDomain::ephemeral();
  UserDefaultsPreferences preferences(defaults);
  preferences.setGuestPrimaryRuleId("rule-1");
  ASSERT_EQ(defaults->keys(), std::vector<std::string>{"guestPrimaryRuleId"});
  // Setting nullopt deletes the key instead of storing an empty value, so a fresh store over the
  // same domain also reads no rule.
  preferences.setGuestPrimaryRuleId(std::nullopt);
  EXPECT_EQ(preferences.guestPrimaryRuleId(), std::nullopt);
  EXPECT_TRUE(defaults->keys().empty());
  EXPECT_EQ(UserDefaultsPreferences(defaults).guestPrimaryRuleId(), std::nullopt);
}

TEST(UserDefaultsPreferences, TwoStoresOverOneDomainSeeEachOthersWritesAtOnce) {
  auto defaults = DefaultsDomain::ephemeral();
  UserDefaultsPreferences first(defaults);
  // A read through either store goes to the shared domain, so a write through one store is seen at
  // once through the other.
  UserDefaultsPreferences second(defaults);
  first.setEngineEnabled(false);
  first.setGuestPrimaryRuleId("rule-2");
  EXPECT_EQ(readAll(second), (Read{true, false, false, "rule-2"}));
  second.setGuestPrimaryRuleId(std::nullopt);
  second.setOnboardingCompleted(true);
  EXPECT_EQ(readAll(first), (Read{true, false, true, std::nullopt}));
}

// Values another program (or an older version) left under these keys.
TEST(UserDefaultsPreferences, StoredValuesReadByTheDomainsConversionsAndOtherKindsAsTheDefault) {
  // Each case stores one value under every key, then reads all four through a fresh store.
  // Booleans read as they are. Numbers read as false only for 0 and as their decimal text for the
  // rule ID, so 2 gives true and "2". Strings read as a boolean by the domain's conversion ("YES"
  // true, "no" false) and as themselves for the rule ID. Arrays, dictionaries and data fall back
  // to the registered defaults: true, true, false and no rule.
  struct Case {
    const char* name;
    PlistValue stored;
    Read expected;  // the same value stored under all four keys
  };
  const PlistValue::Array list{PlistValue("x")};
  const Case cases[] = {
      {"false", PlistValue(false), {false, false, false, std::nullopt}},
      {"true", PlistValue(true), {true, true, true, std::nullopt}},
      {"zero", PlistValue(0), {false, false, false, "0"}},
      {"number", PlistValue(2), {true, true, true, "2"}},
      {"YES", PlistValue("YES"), {true, true, true, "YES"}},
      {"no", PlistValue("no"), {false, false, false, "no"}},
      {"list", PlistValue(list), {true, true, false, std::nullopt}},
      {"dictionary", PlistValue(PlistValue::Dictionary{{"a", PlistValue(true)}}), {true, true, false, std::nullopt}},
      {"data", PlistValue(PlistValue::Data{1, 2}), {true, true, false, std::nullopt}},
  };
  for (const auto& c : cases) {
    auto defaults = DefaultsDomain::ephemeral();
    for (const char* key : {"showCurrentSourceLabel", "engineEnabled", "onboardingCompleted", "guestPrimaryRuleId"})
      ASSERT_TRUE(defaults->set(key, c.stored));
    EXPECT_EQ(readAll(UserDefaultsPreferences(defaults)), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace pommelbox
