/*
 * Fixes the IME's identifiers and checks the two source tests: the IME test matches any id under
 * the IME prefix, while the English test takes only listed layouts.
 */
#include <gtest/gtest.h>

#include <optional>

#include "PommelboxCore/InputSources/PommelIMEIdentifiers.h"

using namespace pommelbox;

TEST(PommelIMEBridge, Identifiers) {
  EXPECT_EQ(PommelIMEBridge::inputSourceID, "net.pommelfield.pommelbox.inputmethod.Korean");
  // The bundle id and the input source id are one value.
  EXPECT_EQ(PommelIMEBridge::bundleID, PommelIMEBridge::inputSourceID);
  EXPECT_EQ(PommelIMEBridge::sourceIDPrefix, "net.pommelfield.pommelbox.inputmethod");
  EXPECT_EQ(PommelIMEBridge::bundleFileName, "PommelboxIME.app");
}

TEST(PommelIMEBridge, IsIMESource) {
  EXPECT_FALSE(PommelIMEBridge::isIMESource(std::nullopt));
  EXPECT_FALSE(PommelIMEBridge::isIMESource("com.apple.keylayout.ABC"));
  // An empty id or no id is not the IME.
  EXPECT_FALSE(PommelIMEBridge::isIMESource(""));
  EXPECT_TRUE(PommelIMEBridge::isIMESource(PommelIMEBridge::inputSourceID));
  // Any id under the prefix counts, not only the Korean one.
  EXPECT_TRUE(PommelIMEBridge::isIMESource("net.pommelfield.pommelbox.inputmethod.Japanese"));
}

TEST(PommelIMEBridge, IsEnglishSource) {
  for (const char* yes : {"com.apple.keylayout.ABC", "com.apple.keylayout.US", "com.apple.keylayout.USInternational-PC",
                          "com.apple.keylayout.USExtended", "com.apple.keylayout.British",
                          "com.apple.keylayout.Australian", "com.apple.keylayout.Canadian"}) {
    EXPECT_TRUE(PommelIMEBridge::isEnglishSource(yes)) << yes;
  }
  // Listed names with a suffix, other layouts, the empty id and a Korean input method are all
  // rejected.
  for (const char* no : {"com.apple.keylayout.ABC-India", "com.apple.keylayout.ABC-QWERTZ",
                         "com.apple.keylayout.German", "com.apple.keylayout.British-PC",
                         "com.apple.keylayout.Canadian-CSA", "", "com.apple.inputmethod.Korean.2SetKorean"}) {
    EXPECT_FALSE(PommelIMEBridge::isEnglishSource(no)) << no;
  }
}
