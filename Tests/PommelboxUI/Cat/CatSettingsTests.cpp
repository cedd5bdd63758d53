/*
 * Checks how CatSettings reads what a defaults domain holds, what each setter writes and
 * announces, and how the origin is saved and cleared. Most tests use the fixture's ephemeral
 * domain. They build a fresh CatSettings to read the store as a new launch would. Announcements
 * are counted synchronously through objectWillChange.
 */
#include "PommelboxUI/Cat/CatSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Paths.h"
#include "Support/TempDir.h"

namespace pommelbox {
namespace {

using platform::PlistValue;

// The fixture owns a private ephemeral domain and a counter that countChanges bumps on each
// announcement.
class CatSettingsTest : public ::testing::Test {
 protected:
  // Counts change announcements as they are sent, without a run loop.
  platform::Subscription countChanges(CatSettings& settings) {
    // Tests keep the returned subscription in a local named token for the length of the test, so
    // every announcement after it is counted.
    return settings.objectWillChange().subscribe([this] { ++changes; }, nullptr);
  }

  std::shared_ptr<platform::DefaultsDomain> defaults = platform::DefaultsDomain::ephemeral("cat-settings-test");
  int changes = 0;
};

// The sizes come in order from tiny to large, with raw values 64, 90, 128 and 180, and each size's
// points equal its raw value. Any other integer gives no size, including the near misses 127 and
// 129 around normal.
TEST(CatSizeTest, RawValuesPointsAndOrder) {
  EXPECT_EQ(allCatSizes, (std::array{CatSize::tiny, CatSize::small, CatSize::normal, CatSize::large}));
  const std::int64_t raws[] = {64, 90, 128, 180};
  for (std::size_t i = 0; i < allCatSizes.size(); ++i) {
    EXPECT_EQ(rawValue(allCatSizes[i]), raws[i]);
    EXPECT_EQ(points(allCatSizes[i]), static_cast<double>(raws[i]));
    EXPECT_EQ(catSizeFromRaw(raws[i]), allCatSizes[i]);
  }
  for (std::int64_t other : {0, -64, 100, 127, 129, 181, 256}) EXPECT_FALSE(catSizeFromRaw(other)) << other;
}

// With nothing stored, the cat is off, the badge, hiding during focus and the chime are on, the
// size is normal and there is no origin. Reading these defaults writes no key.
TEST_F(CatSettingsTest, EmptyStoreGivesTheDefaultsAndWritesNothing) {
  CatSettings settings(defaults);
  EXPECT_FALSE(settings.enabled());
  EXPECT_TRUE(settings.showBadge());
  EXPECT_TRUE(settings.hideDuringFocus());
  EXPECT_TRUE(settings.hourlyChime());
  EXPECT_EQ(settings.catSize(), CatSize::normal);
  EXPECT_FALSE(settings.savedOrigin());
  EXPECT_TRUE(defaults->keys().empty());
}

// An unknown raw value falls back to normal. The text "90" and the double 90.0 both read as small,
// while "big" and true read as normal.
TEST_F(CatSettingsTest, StoredSizeFallsBackToNormal) {
  struct Case {
    PlistValue stored;
    CatSize size;
  };
  const Case cases[] = {
      {64, CatSize::tiny},      {90, CatSize::small},   {180, CatSize::large},   {128, CatSize::normal},
      {0, CatSize::normal},     {100, CatSize::normal}, {-64, CatSize::normal},  {"90", CatSize::small},
      {"big", CatSize::normal}, {90.0, CatSize::small}, {true, CatSize::normal},
  };
  for (const Case& c : cases) {
    // The case's index, taken by pointer difference, labels any failure.
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    ASSERT_TRUE(defaults->set(CatSettings::sizeKey, c.stored));
    EXPECT_EQ(CatSettings(defaults).catSize(), c.size);
    // The stored value is left exactly as written even when it could not be read as a size.
    EXPECT_EQ(defaults->object(CatSettings::sizeKey), c.stored);  // read, never repaired
  }
}

// For each of the three switches, only false, 0 and 0.0 read as off. Anything else reads as on,
// including 2, -1, 0.5, the texts "NO" and "false", and an empty array.
TEST_F(CatSettingsTest, SwitchesStoredAsObjectsTakeOnlyBooleansAndZeroOrOne) {
  struct Case {
    PlistValue stored;
    bool on;
  };
  const Case cases[] = {
      {false, false}, {true, true}, {0, false},  {1, true},    {0.0, false},    {1.0, true},
      {2, true},      {-1, true},   {0.5, true}, {"NO", true}, {"false", true}, {PlistValue::Array{}, true},
  };
  for (const char* key : {CatSettings::showBadgeKey, CatSettings::hideDuringFocusKey, CatSettings::hourlyChimeKey}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << key << " case " << (&c - cases));
      ASSERT_TRUE(defaults->set(key, c.stored));
      const CatSettings settings(defaults);
      // Picks the getter that matches the key under test.
      const bool read = std::string(key) == CatSettings::showBadgeKey         ? settings.showBadge()
                        : std::string(key) == CatSettings::hideDuringFocusKey ? settings.hideDuringFocus()
                                                                              : settings.hourlyChime();
      EXPECT_EQ(read, c.on);
    }
    // The key is removed after its cases, so only one switch is stored at a time.
    ASSERT_TRUE(defaults->remove(key));
  }
}

// Unlike the other switches, "nope" reads as off here while "YES" and 2 read as on.
TEST_F(CatSettingsTest, EnabledUsesTheLooseBooleanReading) {
  // Unlike the other switches it defaults to off and reads texts the usual way.
  for (const auto& [stored, on] : std::initializer_list<std::pair<PlistValue, bool>>{
           {true, true}, {false, false}, {1, true}, {2, true}, {"YES", true}, {"nope", false}}) {
    ASSERT_TRUE(defaults->set(CatSettings::enabledKey, stored));
    EXPECT_EQ(CatSettings(defaults).enabled(), on) << stored.toJSON();
  }
}

TEST_F(CatSettingsTest, SavedOriginNeedsBothFiniteCoordinates) {
  // Each step is read by settings made after it, as at the next launch.
  ASSERT_TRUE(defaults->set(CatSettings::xKey, 12.5));
  EXPECT_FALSE(CatSettings(defaults).savedOrigin());
  // The integer -40 reads as the y coordinate; with both keys present an origin appears.
  ASSERT_TRUE(defaults->set(CatSettings::yKey, -40));
  EXPECT_EQ(CatSettings(defaults).savedOrigin(), (CatPoint{12.5, -40}));
  ASSERT_TRUE(defaults->remove(CatSettings::xKey));
  EXPECT_FALSE(CatSettings(defaults).savedOrigin());

  // No JSON file can hold a non-finite number, but a registered default can.
  defaults->registerDefaults({{CatSettings::xKey, PlistValue(std::numeric_limits<double>::quiet_NaN())}});
  EXPECT_FALSE(CatSettings(defaults).savedOrigin());
  defaults->registerDefaults({{CatSettings::xKey, PlistValue(std::numeric_limits<double>::infinity())}});
  EXPECT_FALSE(CatSettings(defaults).savedOrigin());
  // A stored value overrides the registered infinity.
  ASSERT_TRUE(defaults->set(CatSettings::xKey, 3));  // an integer reads as a number too
  EXPECT_EQ(CatSettings(defaults).savedOrigin(), (CatPoint{3, -40}));
  ASSERT_TRUE(defaults->set(CatSettings::xKey, "7.5"));  // and a text as the number it spells
  EXPECT_EQ(CatSettings(defaults).savedOrigin(), (CatPoint{7.5, -40}));
}

// saveOrigin stores both coordinates as doubles. A point with any NaN or infinite coordinate
// leaves the earlier origin in place.
TEST_F(CatSettingsTest, SaveOriginSkipsNonFinitePointsAndClearRemovesBoth) {
  CatSettings settings(defaults);
  const auto token = countChanges(settings);
  settings.saveOrigin({100, 200});
  EXPECT_EQ(defaults->object(CatSettings::xKey), PlistValue(100.0));
  EXPECT_EQ(defaults->object(CatSettings::yKey), PlistValue(200.0));
  EXPECT_EQ(settings.savedOrigin(), (CatPoint{100, 200}));

  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  for (CatPoint bad : {CatPoint{nan, 5}, CatPoint{5, nan}, CatPoint{inf, 5}, CatPoint{5, -inf}}) {
    settings.saveOrigin(bad);
    EXPECT_EQ(settings.savedOrigin(), (CatPoint{100, 200}));
  }

  settings.clearOrigin();
  EXPECT_FALSE(settings.savedOrigin());
  // clearOrigin removes both the x and y keys, leaving the store empty.
  EXPECT_TRUE(defaults->keys().empty());
  EXPECT_EQ(changes, 0);  // the origin is not published state
}

// The foreign domain over the same preferences file reads what the suite wrote but refuses writes.
TEST_F(CatSettingsTest, WhatCannotBeStoredIsNotKept) {
  testing_support::TempHome home;
  auto user = platform::DefaultsDomain::suite("test.cat", platform::paths::preferences());
  ASSERT_TRUE(user->set(CatSettings::sizeKey, rawValue(CatSize::small)));
  ASSERT_TRUE(user->set(CatSettings::xKey, 10.0));
  ASSERT_TRUE(user->set(CatSettings::yKey, 20.0));
  CatSettings settings(
      platform::DefaultsDomain::foreign("test.cat", platform::paths::preferences()));  // refuses every write
  const auto token = countChanges(settings);

  settings.setCatSize(CatSize::large);
  settings.setHourlyChime(false);
  EXPECT_EQ(settings.catSize(), CatSize::small);
  EXPECT_TRUE(settings.hourlyChime());
  // Two setters each announce the new value, then announce again when the refused write is taken
  // back, so 2 × 2 = 4.
  EXPECT_EQ(changes, 4);  // each change, then its taking back

  settings.saveOrigin({300, 400});
  EXPECT_EQ(settings.savedOrigin(), (CatPoint{10, 20}));
  settings.clearOrigin();
  // Neither saving nor clearing can change the stored origin here.
  EXPECT_EQ(settings.savedOrigin(), (CatPoint{10, 20}));
  EXPECT_EQ(user->integerOnly(CatSettings::sizeKey), rawValue(CatSize::small));
}

TEST_F(CatSettingsTest, EverySetterCallAnnouncesAndWritesEvenWithoutAChange) {
  CatSettings settings(defaults);
  const auto token = countChanges(settings);

  settings.setHourlyChime(true);  // already true
  // The setter announces and writes even though the chime was already on.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(defaults->object(CatSettings::hourlyChimeKey), PlistValue(true));

  settings.setEnabled(true);
  settings.setShowBadge(false);
  settings.setHideDuringFocus(false);
  settings.setHourlyChime(false);
  settings.setCatSize(CatSize::large);
  settings.setCatSize(CatSize::large);
  // Six more setter calls, one of them a repeat of the same size, bring the count to 1 + 6 = 7.
  EXPECT_EQ(changes, 7);
  EXPECT_TRUE(settings.enabled());
  EXPECT_FALSE(settings.showBadge());
  EXPECT_FALSE(settings.hideDuringFocus());
  EXPECT_FALSE(settings.hourlyChime());
  EXPECT_EQ(settings.catSize(), CatSize::large);
  EXPECT_EQ(defaults->object(CatSettings::enabledKey), PlistValue(true));
  EXPECT_EQ(defaults->object(CatSettings::showBadgeKey), PlistValue(false));
  EXPECT_EQ(defaults->object(CatSettings::hideDuringFocusKey), PlistValue(false));
  // The size is stored as its raw integer, 180 for large.
  EXPECT_EQ(defaults->object(CatSettings::sizeKey), PlistValue(std::int64_t{180}));

  const CatSettings reread(defaults);
  EXPECT_TRUE(reread.enabled());
  EXPECT_FALSE(reread.showBadge());
  EXPECT_FALSE(reread.hideDuringFocus());
  EXPECT_FALSE(reread.hourlyChime());
  EXPECT_EQ(reread.catSize(), CatSize::large);
}

TEST_F(CatSettingsTest, ObserversReadTheNewValueWhenTheyHearOfIt) {
  CatSettings settings(defaults);
  std::optional<CatSize> seen;
  // Though the publisher is named objectWillChange, the observer already reads the new size when
  // it is called.
  const auto token = settings.objectWillChange().subscribe([&] { seen = settings.catSize(); }, nullptr);
  settings.setCatSize(CatSize::tiny);
  EXPECT_EQ(seen, CatSize::tiny);
}

// Each call to ephemeral gives a store of its own: changes made through a leave b at every
// default, and a third call starts fresh as well.
TEST(CatSettingsEphemeralTest, EachCallStartsFreshAndStaysApart) {
  const auto a = CatSettings::ephemeral();
  const auto b = CatSettings::ephemeral();
  a->setEnabled(true);
  a->setCatSize(CatSize::small);
  a->saveOrigin({1, 2});
  EXPECT_FALSE(b->enabled());
  EXPECT_EQ(b->catSize(), CatSize::normal);
  EXPECT_FALSE(b->savedOrigin());
  EXPECT_TRUE(b->showBadge());
  EXPECT_TRUE(b->hideDuringFocus());
  EXPECT_TRUE(b->hourlyChime());
  EXPECT_FALSE(CatSettings::ephemeral()->enabled());
}

}  // namespace
}  // namespace pommelbox
