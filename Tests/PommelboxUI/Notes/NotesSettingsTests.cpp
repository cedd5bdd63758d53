/*
 * Checks NotesSettings over in-memory DefaultsDomains: the designed values when keys are missing,
 * and clamping of stored numbers without rewriting them. It also covers reading booleans and
 * string lists, and setters that publish the clamped value before writing it. Bindings are shown
 * to go through the same path, and a domain that refuses writes is shown to leave values
 * unchanged. Adding excluded apps trims blanks and skips repeats, and removal matches exactly. A
 * last test shows NotesChoices handing the retention and count limits to a ClipboardHistoryStore.
 */
#include "PommelboxUI/Notes/NotesSettings.h"

#include <gtest/gtest.h>

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Paths.h"
#include "PommelboxCore/Notes/ClipboardPolicy.h"
#include "PommelboxCore/Storage/ClipboardHistoryStore.h"
#include "Support/TempDir.h"

namespace pommelbox {
namespace {

using platform::PlistValue;
using Strings = std::vector<std::string>;

class NotesSettingsTest : public ::testing::Test {
 protected:
  // Each test gets its own ephemeral domain, so keys do not carry over between tests.
  std::shared_ptr<platform::DefaultsDomain> defaults = platform::DefaultsDomain::ephemeral("notes-settings-test");
};

TEST_F(NotesSettingsTest, EmptyDefaultsGiveTheDesignedValuesAndWriteNothing) {
  NotesSettings settings(defaults);
  EXPECT_FALSE(settings.clipboardEnabled.get());
  EXPECT_FALSE(settings.clipboardPaused.get());
  EXPECT_EQ(settings.retentionDays.get(), 7);
  EXPECT_EQ(settings.maxCount.get(), 300);
  EXPECT_EQ(settings.excludedApps.get(), ClipboardPolicy::defaultExcludedApps());
  EXPECT_EQ(settings.excludedApps.get().size(), 8u);
  // 7 days × 86400 s = 604800 s.
  EXPECT_EQ(settings.retention(), 604800.0);
  // Reading the defaults writes no key.
  EXPECT_TRUE(defaults->keys().empty());
}

TEST_F(NotesSettingsTest, StoredNumbersAreClampedButNotRewritten) {
  struct Case {
    const char* key;
    PlistValue stored;
    int expected;
  };
  // retentionDays is clamped to 1…90 and any non-integer gives 7; maxCount is clamped to 50…2000
  // and any non-integer gives 300. For example 365 → 90, 10 → 50, and 2^40 → 2000.
  const Case cases[] = {
      {"notes.retentionDays", 0, 1},    {"notes.retentionDays", -5, 1},
      {"notes.retentionDays", 1, 1},    {"notes.retentionDays", 30, 30},
      {"notes.retentionDays", 90, 90},  {"notes.retentionDays", 365, 90},
      {"notes.retentionDays", "30", 7}, {"notes.retentionDays", 2.5, 7},
      {"notes.retentionDays", true, 7}, {"notes.maxCount", 10, 50},
      {"notes.maxCount", 50, 50},       {"notes.maxCount", 1000, 1000},
      {"notes.maxCount", 2000, 2000},   {"notes.maxCount", 5000, 2000},
      {"notes.maxCount", "many", 300},  {"notes.maxCount", std::int64_t{1} << 40, 2000},
  };
  for (const Case& c : cases) {
    // The index in cases identifies a failing case.
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    // A fresh domain per case, so each reads only its own key.
    auto fresh = platform::DefaultsDomain::ephemeral("notes-settings-case");
    ASSERT_TRUE(fresh->set(c.key, c.stored));
    NotesSettings settings(fresh);
    const int read = std::string(c.key) == "notes.maxCount" ? settings.maxCount.get() : settings.retentionDays.get();
    EXPECT_EQ(read, c.expected);
    // The stored value is left exactly as written.
    EXPECT_EQ(fresh->object(c.key), c.stored);
  }
}

TEST_F(NotesSettingsTest, ReadsBooleansAndLists) {
  ASSERT_TRUE(defaults->set("notes.clipboardEnabled", true));
  ASSERT_TRUE(defaults->set("notes.clipboardPaused", true));
  ASSERT_TRUE(defaults->set("notes.excludedApps", PlistValue(PlistValue::Array{"com.example.a", "com.example.b"})));
  NotesSettings settings(defaults);
  EXPECT_TRUE(settings.clipboardEnabled.get());
  EXPECT_TRUE(settings.clipboardPaused.get());
  EXPECT_EQ(settings.excludedApps.get(), (Strings{"com.example.a", "com.example.b"}));
}

TEST_F(NotesSettingsTest, AnEmptyStoredListStaysEmptyAndOnlyAMissingOrForeignOneGivesTheDefaults) {
  // An empty stored list is kept empty, not replaced by the defaults.
  ASSERT_TRUE(defaults->set("notes.excludedApps", PlistValue(PlistValue::Array{})));
  NotesSettings settings(defaults);
  EXPECT_TRUE(settings.excludedApps.get().empty());

  // Reset writes the 8 default entries to the key.
  settings.resetExcludedApps();
  EXPECT_EQ(settings.excludedApps.get(), ClipboardPolicy::defaultExcludedApps());
  EXPECT_EQ(defaults->object("notes.excludedApps")->array()->size(), 8u);

  // Not a list of texts: unreadable as a string array.
  ASSERT_TRUE(defaults->set("notes.excludedApps", PlistValue(PlistValue::Array{"com.example.a", 3})));
  EXPECT_EQ(NotesSettings(defaults).excludedApps.get(), ClipboardPolicy::defaultExcludedApps());
  ASSERT_TRUE(defaults->set("notes.excludedApps", "com.example.a"));
  EXPECT_EQ(NotesSettings(defaults).excludedApps.get(), ClipboardPolicy::defaultExcludedApps());
}

TEST_F(NotesSettingsTest, SettersPublishFirstThenWriteTheClampedValue) {
  NotesSettings settings(defaults);
  // A synchronous observer sees the new value while the key still holds the old one.
  std::vector<std::optional<PlistValue>> storedWhenAnnounced;
  // A null queue delivers synchronously, inside the setter.
  auto token = settings.retentionDays.subscribe(
      [&](const int&) { storedWhenAnnounced.push_back(defaults->object("notes.retentionDays")); }, {.queue = nullptr});

  // 0 clamps to 1; the observer saw no stored key, proving it was told before the write.
  settings.setRetentionDays(0);
  EXPECT_EQ(settings.retentionDays.get(), 1);
  EXPECT_EQ(defaults->object("notes.retentionDays"), PlistValue(1));
  ASSERT_EQ(storedWhenAnnounced.size(), 1u);
  EXPECT_EQ(storedWhenAnnounced[0], std::nullopt);
  settings.setRetentionDays(500);
  EXPECT_EQ(defaults->object("notes.retentionDays"), PlistValue(90));
  // 90 × 86400 = 7776000 s.
  EXPECT_EQ(settings.retention(), 90 * 86400.0);

  settings.setMaxCount(2001);
  EXPECT_EQ(settings.maxCount.get(), 2000);
  EXPECT_EQ(defaults->object("notes.maxCount"), PlistValue(2000));
  // -1 clamps up to the minimum of 50.
  settings.setMaxCount(-1);
  EXPECT_EQ(defaults->object("notes.maxCount"), PlistValue(50));

  settings.setClipboardEnabled(true);
  settings.setClipboardPaused(true);
  EXPECT_EQ(defaults->object("notes.clipboardEnabled"), PlistValue(true));
  EXPECT_EQ(defaults->object("notes.clipboardPaused"), PlistValue(true));

  // A new instance reads back the clamped values that were written.
  NotesSettings reread(defaults);
  EXPECT_TRUE(reread.clipboardEnabled.get());
  EXPECT_TRUE(reread.clipboardPaused.get());
  EXPECT_EQ(reread.retentionDays.get(), 90);
  EXPECT_EQ(reread.maxCount.get(), 50);
}

TEST_F(NotesSettingsTest, BoundControlsWriteThroughAsTheSettersDo) {
  NotesSettings settings(defaults);
  int changes = 0;
  auto token = settings.objectWillChange().subscribe([&] { ++changes; }, nullptr);
  // Binding writes clamp and announce as the setters do: 365 is stored as 90.
  settings.clipboardPaused.binding().set(true);
  settings.retentionDays.binding().set(365);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(defaults->object("notes.clipboardPaused"), PlistValue(true));
  EXPECT_EQ(defaults->object("notes.retentionDays"), PlistValue(90));
}

TEST_F(NotesSettingsTest, WhatCannotBeStoredIsNotKept) {
  testing_support::TempHome home;
  ASSERT_TRUE(
      platform::DefaultsDomain::suite("test.notes", platform::paths::preferences())->set("notes.retentionDays", 30));
  NotesSettings settings(
      platform::DefaultsDomain::foreign("test.notes", platform::paths::preferences()));  // refuses every write
  settings.setRetentionDays(1);
  settings.setClipboardEnabled(true);
  settings.addExcludedApp("com.example.new");
  // A refused write leaves the in-memory value at what was read.
  EXPECT_EQ(settings.retentionDays.get(), 30);
  EXPECT_FALSE(settings.clipboardEnabled.get());
  EXPECT_EQ(settings.excludedApps.get(), ClipboardPolicy::defaultExcludedApps());
}

TEST_F(NotesSettingsTest, AddingTrimsSpacesAndTabsButKeepsLineBreaksAndSkipsRepeats) {
  ASSERT_TRUE(defaults->set("notes.excludedApps", PlistValue(PlistValue::Array{"com.example.a"})));
  NotesSettings settings(defaults);
  int changes = 0;
  auto token = settings.objectWillChange().subscribe([&] { ++changes; }, nullptr);

  // Leading and trailing spaces and tabs are trimmed before the entry is added.
  settings.addExcludedApp(" \tcom.example.b\t ");
  EXPECT_EQ(settings.excludedApps.get(), (Strings{"com.example.a", "com.example.b"}));
  EXPECT_EQ(changes, 1);

  // Repeats and blanks change nothing and write nothing.
  ASSERT_TRUE(defaults->remove("notes.excludedApps"));
  for (const char* ignored : {"com.example.b", "  com.example.a ", "   ", "\t", ""}) {
    settings.addExcludedApp(ignored);
  }
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(defaults->object("notes.excludedApps"), std::nullopt);

  // A trailing line break is not trimmed, so it is part of the entry.
  settings.addExcludedApp("com.example.c\n");
  EXPECT_EQ(settings.excludedApps.get(), (Strings{"com.example.a", "com.example.b", "com.example.c\n"}));
  EXPECT_EQ(defaults->object("notes.excludedApps"),
            PlistValue(PlistValue::Array{"com.example.a", "com.example.b", "com.example.c\n"}));

  // Every space separator counts as a space, as in the clipboard filter.
  settings.addExcludedApp("\u3000com.example.d\u00A0\u2003");
  // Trims to an existing entry, so nothing changes.
  settings.addExcludedApp("\u00A0com.example.a\u202F");
  settings.addExcludedApp("\u3000\u00A0");
  EXPECT_EQ(settings.excludedApps.get(),
            (Strings{"com.example.a", "com.example.b", "com.example.c\n", "com.example.d"}));
  // Only b, c and d were added, giving three changes.
  EXPECT_EQ(changes, 3);
}

TEST_F(NotesSettingsTest, RemovingMatchesExactlyAndAlwaysWrites) {
  ASSERT_TRUE(defaults->set("notes.excludedApps",
                            PlistValue(PlistValue::Array{"com.example.a", "com.example.b", "com.example.a"})));
  NotesSettings settings(defaults);
  // The leading space is not trimmed, so no entry matches.
  settings.removeExcludedApp(" com.example.b");
  EXPECT_EQ(settings.excludedApps.get(), (Strings{"com.example.a", "com.example.b", "com.example.a"}));

  ASSERT_TRUE(defaults->remove("notes.excludedApps"));
  // Even with no match, the whole list is written back.
  settings.removeExcludedApp("com.example.unknown");
  EXPECT_EQ(defaults->object("notes.excludedApps"),
            PlistValue(PlistValue::Array{"com.example.a", "com.example.b", "com.example.a"}));

  // Removes every copy of the name, not just the first.
  settings.removeExcludedApp("com.example.a");
  EXPECT_EQ(settings.excludedApps.get(), (Strings{"com.example.b"}));
  EXPECT_EQ(defaults->object("notes.excludedApps"), PlistValue(PlistValue::Array{"com.example.b"}));
}

TEST(NotesChoicesTest, ApplyHandsTheLimitsToTheStore) {
  EXPECT_EQ(NotesChoices::retentionDays, (std::vector<int>{1, 7, 30}));
  EXPECT_EQ(NotesChoices::maxCounts, (std::vector<int>{100, 300, 1000}));

  testing_support::TempDir dir;
  // Starts at 604800 s and 300, with a fixed clock of 1e9.
  auto store = ClipboardHistoryStore::create(dir.file("clipboard-history.json"), 604800, 300,
                                             ClipboardHistoryStore::defaultMaxTotalBytes, nullptr, [] { return 1e9; });
  auto settings = NotesSettings::ephemeral();
  settings->setRetentionDays(30);
  settings->setMaxCount(1000);
  // apply copies retention and maxCount onto the store: 30 × 86400 s and 1000.
  NotesChoices::apply(*settings, *store);
  EXPECT_EQ(store->retention(), 30 * 86400.0);
  EXPECT_EQ(store->maxCount(), 1000);
  // A preview's settings never reach a file.
  EXPECT_EQ(settings->defaults()->storage(), platform::DefaultsDomain::Storage::ephemeral);
}

}  // namespace
}  // namespace pommelbox
