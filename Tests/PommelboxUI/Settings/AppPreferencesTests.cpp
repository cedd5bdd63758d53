/*
 * Tests for AppPreferences, which keeps four settings in a DefaultsDomain, each under a key named
 * after its getter. Read and readAll take a snapshot of all four, so one comparison covers them,
 * and PrintTo lets gtest print a snapshot when a check fails. The tests cover the defaults on an
 * empty domain, survival across domain objects, removal of the optional rule id, writes the domain
 * refuses, and how stored values of other kinds are read.
 */
#include "PommelboxUI/Settings/AppPreferences.h"

#include <gtest/gtest.h>

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Paths.h"
#include "Support/TempDir.h"

namespace pommelbox {
namespace app_preferences_tests {

using platform::DefaultsDomain;
using platform::PlistValue;

struct Read {
  bool showCurrentSourceLabel;
  bool engineEnabled;
  bool onboardingCompleted;
  std::optional<std::string> guestPrimaryRuleId;
  // Defaulted equality lets EXPECT_EQ compare whole snapshots.
  bool operator==(const Read&) const = default;
};

Read readAll(const AppPreferences& p) {
  return {p.showCurrentSourceLabel(), p.engineEnabled(), p.onboardingCompleted(), p.guestPrimaryRuleId()};
}

// gtest finds this printer by argument-dependent lookup, because it sits in the same namespace as
// Read.
void PrintTo(const Read& r, std::ostream* os) {
  *os << r.showCurrentSourceLabel << "," << r.engineEnabled << "," << r.onboardingCompleted << ","
      << r.guestPrimaryRuleId.value_or("<none>");
}

TEST(AppPreferences, AFreshDomainReadsTheDefaultsAndStoresNothing) {
  auto defaults = DefaultsDomain::ephemeral();
  AppPreferences preferences(defaults);
  // The defaults are: label shown, engine on, onboarding not completed, and no guest rule. Reading
  // them stores nothing.
  EXPECT_EQ(readAll(preferences), (Read{true, true, false, std::nullopt}));
  EXPECT_TRUE(defaults->keys().empty());
}

TEST(AppPreferences, WrittenValuesSurviveARestartUnderTheirOwnNames) {
  testing_support::TempHome home;
  {
    // The first AppPreferences and its domain are destroyed at the end of this block, before the
    // second domain reads the file.
    AppPreferences preferences(DefaultsDomain::suite("test.preferences", platform::paths::preferences()));
    preferences.showCurrentSourceLabel.set(false);
    preferences.engineEnabled.set(false);
    preferences.onboardingCompleted.set(true);
    preferences.guestPrimaryRuleId.set("9F1C-rule");
  }
  // A new domain object reads the file again, as the next launch does.
  auto defaults = DefaultsDomain::suite("test.preferences", platform::paths::preferences());
  // The keys come back sorted, each named exactly like its getter.
  EXPECT_EQ(defaults->keys(), (std::vector<std::string>{"engineEnabled", "guestPrimaryRuleId", "onboardingCompleted",
                                                        "showCurrentSourceLabel"}));
  EXPECT_EQ(defaults->boolOnly("engineEnabled"), false);
  EXPECT_EQ(defaults->string("guestPrimaryRuleId"), "9F1C-rule");
  EXPECT_EQ(readAll(AppPreferences(defaults)), (Read{false, false, true, "9F1C-rule"}));
}

TEST(AppPreferences, ClearingTheGuestRuleRemovesItsKey) {
  auto defaults = DefaultsDomain::ephemeral();
  AppPreferences preferences(defaults);
  preferences.guestPrimaryRuleId.set("rule-1");
  ASSERT_EQ(defaults->keys(), std::vector<std::string>{"guestPrimaryRuleId"});
  // Setting nullopt removes the key rather than storing an empty value.
  preferences.guestPrimaryRuleId.set(std::nullopt);
  EXPECT_EQ(preferences.guestPrimaryRuleId(), std::nullopt);
  EXPECT_TRUE(defaults->keys().empty());
  EXPECT_EQ(AppPreferences(defaults).guestPrimaryRuleId(), std::nullopt);
}

TEST(AppPreferences, EveryWriteGoesThroughAtOnce) {
  auto defaults = DefaultsDomain::ephemeral();
  AppPreferences first(defaults);
  // Each set is seen at once by a second AppPreferences over the same domain, with no flush step.
  first.engineEnabled.set(false);
  first.guestPrimaryRuleId.set("rule-2");
  EXPECT_EQ(readAll(AppPreferences(defaults)), (Read{true, false, false, "rule-2"}));
  first.guestPrimaryRuleId.set(std::nullopt);
  first.onboardingCompleted.set(true);
  EXPECT_EQ(readAll(AppPreferences(defaults)), (Read{true, false, true, std::nullopt}));
}

TEST(AppPreferences, AWriteTheDomainRefusesKeepsThePreviousValue) {
  testing_support::TempHome home;
  // Seeds engineEnabled as false through a writable domain over the same suite.
  ASSERT_TRUE(DefaultsDomain::suite("test.preferences", platform::paths::preferences())->set("engineEnabled", false));
  AppPreferences preferences(
      DefaultsDomain::foreign("test.preferences", platform::paths::preferences()));  // refuses every write
  // set returns false when the domain refuses, and the stored false for engineEnabled and the
  // defaults elsewhere are still what is read.
  EXPECT_FALSE(preferences.engineEnabled.set(true));
  EXPECT_FALSE(preferences.guestPrimaryRuleId.set("rule-3"));
  EXPECT_EQ(readAll(preferences), (Read{true, false, false, std::nullopt}));
}

// Values another program (or an older version) left under these keys.
TEST(AppPreferences, StoredValuesReadByTheDomainsConversionsAndOtherKindsAsTheDefault) {
  struct Case {
    const char* name;
    PlistValue stored;
    Read expected;  // the same value stored under all four keys
  };
  const PlistValue::Array list{PlistValue("x")};
  // Booleans read as themselves and give no rule id. 0 reads false, 2 reads true, and their text
  // becomes the rule id. "YES" and "no" read as booleans and as rule ids. Lists, dictionaries and
  // data read as each setting's default.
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
    // The case name is streamed so a failure shows which stored kind was read wrongly.
    EXPECT_EQ(readAll(AppPreferences(defaults)), c.expected) << c.name;
  }
}

}  // namespace app_preferences_tests
}  // namespace pommelbox
