/*
 * Checks that DrawerSettings reads the drawer's enabled flag, trigger and hot key from a defaults
 * domain, and that it falls back to defaults without rewriting odd stored values. It also checks
 * that each setter writes through and that only real changes are announced. Each test gets a new
 * fixture, so `defaults` starts as an empty in-memory domain and `changes` starts at zero.
 * setHotkey is checked for the order in which it refuses a candidate. A domain that refuses writes
 * shows that the in-memory values follow only what the store accepted.
 */
#include "PommelboxUI/Drawer/DrawerSettings.h"

#include <gtest/gtest.h>

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Paths.h"
#include "Support/TempDir.h"

namespace pommelbox {
namespace {

using MK = ModifierKey;
using K = DrawerTriggerKind;

// The hot key's key name, used to seed and read its stored text directly.
constexpr const char* kHotkeyKey = "proShortcut.drawer";

class DrawerSettingsTest : public ::testing::Test {
 protected:
  // Counts change announcements as they are sent, without a run loop.
  platform::Subscription countChanges(DrawerSettings& settings) {
    // Bumps the fixture's counter on each send; callers keep the returned Subscription in a local
    // for as long as they count.
    return settings.objectWillChange().subscribe([this] { ++changes; }, nullptr);
  }

  // A new in-memory domain per test, so no stored value carries over from one test into the next.
  std::shared_ptr<platform::DefaultsDomain> defaults = platform::DefaultsDomain::ephemeral("drawer-settings-test");
  int changes = 0;
};

TEST_F(DrawerSettingsTest, FreshStoreGivesTheDefaultsAndWritesNothing) {
  DrawerSettings settings(defaults);
  EXPECT_FALSE(settings.enabled());
  EXPECT_EQ(settings.trigger(), K::hotkey);
  EXPECT_EQ(settings.hotkey(), (ShortcutKey{2, {MK::leftControl, MK::leftOption}}));
  EXPECT_EQ(settings.hotkey(), DrawerSettings::defaultHotkey);
  // Reading the defaults must not persist them: the domain still holds no keys.
  EXPECT_TRUE(defaults->keys().empty());
}

TEST_F(DrawerSettingsTest, ReadsStoredValuesAndFallsBackWithoutRepairing) {
  struct Case {
    platform::PlistValue stored;
    K trigger;
  };
  // Raw trigger values match exactly, so wrong case, unknown words, the empty string and
  // non-string values all read as hotkey.
  const Case cases[] = {
      {"topLeft", K::topLeft}, {"topRight", K::topRight}, {"notch", K::notch},   {"hotkey", K::hotkey},
      {"TopLeft", K::hotkey},  {"NOTCH", K::hotkey},      {"corner", K::hotkey}, {"", K::hotkey},
      {2, K::hotkey},          {true, K::hotkey},
  };
  for (const Case& c : cases) {
    // The case index is the element's offset from the array start; for example, "notch" is case 2.
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    ASSERT_TRUE(defaults->set("drawer.trigger", c.stored));
    // A new DrawerSettings is built for each case, so each stored value is read by its own
    // instance.
    EXPECT_EQ(DrawerSettings(defaults).trigger(), c.trigger);
    // Falling back never repairs the store: the odd value is still there as it was written.
    EXPECT_EQ(defaults->object("drawer.trigger"), c.stored);
  }

  ASSERT_TRUE(defaults->set("drawer.enabled", true));
  // The stored form is the key code, a colon, then the modifiers separated by commas.
  ASSERT_TRUE(defaults->set(kHotkeyKey, "12:leftCommand,rightShift"));
  DrawerSettings settings(defaults);
  EXPECT_TRUE(settings.enabled());
  EXPECT_EQ(settings.hotkey(), (ShortcutKey{12, {MK::leftCommand, MK::rightShift}}));

  ASSERT_TRUE(defaults->set(kHotkeyKey, "12|leftCommand"));
  // The same instance rereads the store, so text without the colon now reads as the default hot
  // key, and the bad text is left in place.
  EXPECT_EQ(settings.hotkey(), DrawerSettings::defaultHotkey);
  EXPECT_EQ(defaults->string(kHotkeyKey), "12|leftCommand");
}

TEST_F(DrawerSettingsTest, SettersWriteThroughAndAnnounce) {
  DrawerSettings settings(defaults);
  const auto token = countChanges(settings);

  settings.setEnabled(true);
  EXPECT_TRUE(settings.enabled());
  // boolOnly reads the stored bool, which shows the flag reached the domain and was not only held
  // in memory.
  EXPECT_EQ(defaults->boolOnly("drawer.enabled"), true);
  EXPECT_EQ(changes, 1);

  for (K kind : allDrawerTriggerKinds()) {
    settings.setTrigger(kind);
    EXPECT_EQ(settings.trigger(), kind);
    EXPECT_EQ(defaults->string("drawer.trigger"), toRaw(kind));
  }
  // One announcement for setEnabled plus one for each trigger set in the loop. The loop ends on
  // hotkey, which is why the next call has nothing to announce.
  EXPECT_EQ(changes, 5);
  settings.setTrigger(K::hotkey);  // unchanged: written, nothing to announce
  EXPECT_EQ(changes, 5);

  settings.setEnabled(false);
  EXPECT_EQ(defaults->boolOnly("drawer.enabled"), false);
  settings.setTrigger(K::notch);
  // A second instance over the same domain sees the values written by the first.
  const DrawerSettings reread(defaults);
  EXPECT_FALSE(reread.enabled());
  EXPECT_EQ(reread.trigger(), K::notch);
}

TEST_F(DrawerSettingsTest, SetHotkeyChecksPolicyThenSystemThenReserved) {
  const ShortcutKey controlOptionE{14, {MK::leftControl, MK::leftOption}};
  const ShortcutKey bareA{0, {}};
  const ShortcutKey shiftOptionA{0, {MK::leftShift, MK::leftOption}};
  const ShortcutKey commandOnModifier{56, {MK::leftCommand}};  // Shift itself as the key
  const ShortcutKey rightControlOptionE{14, {MK::rightControl, MK::leftOption}};

  struct Case {
    const char* name;
    ShortcutKey candidate;
    std::vector<ShortcutKey> reserved;
    bool systemConflict;
    ShortcutResult result;
    bool consultsSystem;
  };
  // The cases show precedence. A candidate that is both refused and reserved reports notAllowed.
  // One that has a system conflict and is reserved reports systemConflict. The reserved list gives
  // duplicate only after the system check passes.
  const Case cases[] = {
      {"refused and reserved", bareA, {bareA}, true, ShortcutResult::notAllowed, false},
      {"only Shift and Option on a text key", shiftOptionA, {}, false, ShortcutResult::notAllowed, false},
      {"a modifier as the key", commandOnModifier, {}, false, ShortcutResult::notAllowed, false},
      {"system conflict and reserved", controlOptionE, {controlOptionE}, true, ShortcutResult::systemConflict, true},
      {"reserved", controlOptionE, {bareA, controlOptionE}, false, ShortcutResult::duplicate, true},
      // Registered by modifier family, the two sides would be one hot key.
      {"the other side is the same hot key",
       rightControlOptionE,
       {controlOptionE},
       false,
       ShortcutResult::duplicate,
       true},
      {"the default itself", DrawerSettings::defaultHotkey, {}, false, ShortcutResult::saved, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own domain seeded with a non-default hot key, so a refused candidate can
    // be checked as leaving that text untouched.
    const auto domain = platform::DefaultsDomain::ephemeral();
    ASSERT_TRUE(domain->set(kHotkeyKey, "1:leftCommand"));
    DrawerSettings settings(domain);
    // All cases share the fixture's counter, so it is zeroed before each new subscription.
    changes = 0;
    const auto token = countChanges(settings);
    int consulted = 0;
    // The last argument is the system check. It counts its calls, and a count of zero in the
    // policy cases shows that policy refusals return before the system is asked.
    const ShortcutResult result = settings.setHotkey(c.candidate, c.reserved, [&](const ShortcutKey& key) {
      ++consulted;
      EXPECT_EQ(key, c.candidate);
      return c.systemConflict;
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(consulted, c.consultsSystem ? 1 : 0);
    if (c.result == ShortcutResult::saved) {
      EXPECT_EQ(settings.hotkey(), c.candidate);
      EXPECT_EQ(domain->string(kHotkeyKey), ProShortcutStore::encode(c.candidate));
      EXPECT_EQ(changes, 1);
    } else {
      EXPECT_EQ(domain->string(kHotkeyKey), "1:leftCommand");
      EXPECT_EQ(changes, 0);
    }
  }
}

TEST_F(DrawerSettingsTest, SavingTheDefaultStoresItExplicitly) {
  DrawerSettings settings(defaults);
  // With an empty reserved list and an empty system check, the default is saved and stored as
  // explicit text rather than by leaving the key absent.
  EXPECT_EQ(settings.setHotkey(DrawerSettings::defaultHotkey, {}, {}), ShortcutResult::saved);
  EXPECT_EQ(defaults->string(kHotkeyKey), "2:leftControl,leftOption");
}

TEST_F(DrawerSettingsTest, ResetRemovesTheStoredHotkeyAndAnnounces) {
  DrawerSettings settings(defaults);
  const ShortcutKey custom{14, {MK::leftCommand, MK::leftOption}};
  ASSERT_EQ(settings.setHotkey(custom, {}, [](const ShortcutKey&) { return false; }), ShortcutResult::saved);
  ASSERT_EQ(settings.hotkey(), custom);

  const auto token = countChanges(settings);
  settings.resetHotkey();
  EXPECT_EQ(settings.hotkey(), DrawerSettings::defaultHotkey);
  // The key is removed from the domain, not overwritten with the default's text.
  EXPECT_FALSE(defaults->object(kHotkeyKey));
  EXPECT_EQ(changes, 1);
}

TEST_F(DrawerSettingsTest, WhatCannotBeStoredIsNotKeptOrAnnounced) {
  testing_support::TempHome home;
  // TempHome gives the test its own home folder. The suite domain writes the value that the domain
  // which refuses writes, below, will read.
  auto user = platform::DefaultsDomain::suite("test.drawer", platform::paths::preferences());
  ASSERT_TRUE(user->set(kHotkeyKey, "14:leftCommand"));
  DrawerSettings settings(
      platform::DefaultsDomain::foreign("test.drawer", platform::paths::preferences()));  // refuses every write
  const auto token = countChanges(settings);

  settings.setTrigger(K::notch);
  EXPECT_EQ(settings.trigger(), K::hotkey);
  // The change to notch is announced, the store refuses it, and the value is set back to hotkey
  // and announced again.
  EXPECT_EQ(changes, 2);  // the change, then its taking back
  changes = 0;
  EXPECT_EQ(settings.setHotkey({15, {MK::leftCommand}}, {}, {}), ShortcutResult::notStored);
  settings.resetHotkey();
  // resetHotkey cannot remove the key either, so the hot key still reads as the suite's stored
  // value, and neither call announces.
  EXPECT_EQ(settings.hotkey(), (ShortcutKey{14, {MK::leftCommand}}));
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(user->string(kHotkeyKey), "14:leftCommand");
}

TEST_F(DrawerSettingsTest, EphemeralInstancesAreIndependentAndInMemory) {
  const auto a = DrawerSettings::ephemeral();
  const auto b = DrawerSettings::ephemeral();
  a->setEnabled(true);
  a->setTrigger(K::notch);
  ASSERT_EQ(a->setHotkey({14, {MK::leftCommand}}, {}, {}), ShortcutResult::saved);

  EXPECT_FALSE(b->enabled());
  EXPECT_EQ(b->trigger(), K::hotkey);
  EXPECT_EQ(b->hotkey(), DrawerSettings::defaultHotkey);
  EXPECT_NE(a->defaults(), b->defaults());
  EXPECT_EQ(a->defaults()->storage(), platform::DefaultsDomain::Storage::ephemeral);
  // Each ephemeral instance gets its own in-memory domain with a distinct name under the shared
  // prefix, so writes through one never show in the other.
  EXPECT_TRUE(a->defaults()->name().starts_with("pommelbox.drawer.ephemeral."));
  EXPECT_NE(a->defaults()->name(), b->defaults()->name());
}

}  // namespace
}  // namespace pommelbox
