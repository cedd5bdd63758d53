/*
 * Tests the text form a shortcut is stored in, a key code and a comma-separated modifier list
 * joined by a colon. It also tests the store that keeps this text in a defaults domain under
 * "proShortcut." followed by a feature name. Encoding writes modifiers in one fixed order.
 * Decoding tolerates empty items, a leading sign and duplicate modifiers, but is strict about
 * case, spaces and the key-code range. A random test feeds both this decoder and ShortcutKey's own
 * storage parser and checks that every parsed key survives a round trip.
 */
#include <gtest/gtest.h>

#include <random>

#include "Platform/Foundation/Defaults.h"
#include "PommelboxCore/Pro/ProShortcutStore.h"

using namespace pommelbox;
using MK = ModifierKey;

TEST(ProShortcutStore, TextForm) {
  // Modifiers come out in the same order whatever order they were given. An empty set leaves
  // nothing after the colon.
  EXPECT_EQ(ProShortcutStore::encode({124, {MK::leftOption, MK::leftControl}}), "124:leftControl,leftOption");
  EXPECT_EQ(ProShortcutStore::encode({49, {}}), "49:");

  struct Case {
    const char* text;
    std::optional<ShortcutKey> key;
  };
  // Accepted: empty list items, a leading "+" or "-" on the key code (so "-0" reads as 0), folded
  // duplicates, and codes up to 65535. Refused: no code, no colon, another separator, wrong case,
  // a second colon, a space before a name, 65536 and -1.
  const Case cases[] = {
      {"49:", ShortcutKey{49, {}}},
      {"49:,", ShortcutKey{49, {}}},
      {"+49:leftControl", ShortcutKey{49, {MK::leftControl}}},
      {"49:,leftControl,", ShortcutKey{49, {MK::leftControl}}},
      {"49:leftShift,", ShortcutKey{49, {MK::leftShift}}},
      {"-0:rightShift,leftShift,rightShift", ShortcutKey{0, {MK::leftShift, MK::rightShift}}},
      {"65535:", ShortcutKey{65535, {}}},
      {":leftControl", std::nullopt},
      {"49", std::nullopt},
      {"49|leftControl", std::nullopt},
      {"49:LeftControl", std::nullopt},
      {"49:leftControl:x", std::nullopt},
      {"49: leftControl", std::nullopt},
      {"65536:", std::nullopt},
      {"-1:", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ProShortcutStore::decode(c.text), c.key);
  }
}

// Random texts to both parsers: a key or none, never a crash; every key that
// comes out writes back to a text that reads as the same key.
TEST(ProShortcutStore, RandomTextsToBothParsers) {
  // The fixed seed makes the 20000 texts the same on every run.
  std::mt19937 rng(99);
  const std::vector<std::string> pieces{"4",
                                        "9",
                                        "0",
                                        "+",
                                        "-",
                                        ":",
                                        "|",
                                        ",",
                                        " ",
                                        "leftShift",
                                        "rightCommand",
                                        "x",
                                        "\xff",
                                        std::string(1, '\0'),
                                        "65536",
                                        "LeftShift",
                                        "leftControl"};
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    // Each text joins zero to seven random pieces, which include a NUL and a 0xff byte.
    for (std::size_t k = rng() % 8; k > 0; --k) text += pieces[rng() % pieces.size()];
    if (const auto key = ProShortcutStore::decode(text)) {
      EXPECT_EQ(ProShortcutStore::decode(ProShortcutStore::encode(*key)), key) << text;
    }
    if (const auto key = ShortcutKey::fromStorageString(text)) {
      EXPECT_EQ(ShortcutKey::fromStorageString(key->storageString()), key) << text;
    }
  }
}

TEST(ProShortcutStore, StoredUnderTheFeatureKey) {
  auto defaults = platform::DefaultsDomain::ephemeral("pro");
  ProShortcutStore store(defaults);
  // The stored text uses the same encoding as encode, and reading it back gives the key with its
  // modifiers in encoded order. Setting nullopt removes the entry altogether.
  ASSERT_TRUE(store.set(ShortcutKey{40, {MK::leftShift, MK::leftCommand}}, "drawer"));
  EXPECT_EQ(defaults->string("proShortcut.drawer"), "40:leftCommand,leftShift");
  EXPECT_EQ(store.shortcut("drawer"), (ShortcutKey{40, {MK::leftCommand, MK::leftShift}}));
  ASSERT_TRUE(store.set(std::nullopt, "drawer"));
  EXPECT_EQ(defaults->object("proShortcut.drawer"), std::nullopt);
  EXPECT_EQ(store.shortcut("drawer"), std::nullopt);

  // An empty feature name still stores, under the bare prefix.
  ASSERT_TRUE(store.set(ShortcutKey{49, {}}, ""));
  EXPECT_EQ(defaults->string("proShortcut."), "49:");

  // A stored non-string or an undecodable string reads as no shortcut, and reading leaves the
  // stored value in place.
  ASSERT_TRUE(defaults->set("proShortcut.audioOutput", std::int64_t{49}));
  EXPECT_EQ(store.shortcut("audioOutput"), std::nullopt);
  ASSERT_TRUE(defaults->set("proShortcut.audioOutput", "garbage"));
  EXPECT_EQ(store.shortcut("audioOutput"), std::nullopt);
  EXPECT_EQ(defaults->string("proShortcut.audioOutput"), "garbage");  // left in place
}
