#include "Platform/AppKit/GlobalHotKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

constexpr std::uint64_t kControl = 0x00040000, kOption = 0x00080000, kCommand = 0x00100000;
constexpr std::uint64_t kLeftControlDevice = 0x01, kRightControlDevice = 0x2000, kCapsLock = 0x00010000;
constexpr std::uint16_t kD = 2, kF = 3;

class GlobalHotKeysTest : public ::testing::Test {
 protected:
  ManualClock clock;
  RunLoop loop{clock};
  GlobalHotKeys hotKeys{loop};
  const HotKeyID drawer{*fourCharCode("PDRW"), 1};
};

TEST(FourCharCode, PacksFourBytesBigEndian) {
  EXPECT_EQ(fourCharCode("PDRW"), 0x50445257u);
  EXPECT_FALSE(fourCharCode("PDR"));
  EXPECT_FALSE(fourCharCode("PDRWX"));
}

TEST_F(GlobalHotKeysTest, APressRunsTheHandlerOnTheMainQueue) {
  int pressed = 0;
  ASSERT_TRUE(hotKeys.registerHotKey(kD, kControl | kOption, drawer, [&] { ++pressed; }));
  EXPECT_TRUE(hotKeys.control().press(kD, kControl | kOption));
  EXPECT_EQ(pressed, 0);  // not before the main queue gets to it
  loop.runPending();
  EXPECT_EQ(pressed, 1);
  EXPECT_FALSE(hotKeys.control().press(kD, kControl));
  EXPECT_FALSE(hotKeys.control().press(kF, kControl | kOption));
  loop.runPending();
  EXPECT_EQ(pressed, 1);
}

TEST_F(GlobalHotKeysTest, CombinationsAreMadeOfModifierKindsOnly) {
  // Sides and other flag bits do not make another combination.
  ASSERT_TRUE(hotKeys.registerHotKey(kD, kControl | kLeftControlDevice, drawer, [] {}));
  EXPECT_FALSE(hotKeys.registerHotKey(kD, kControl | kRightControlDevice, {drawer.signature, 2}, [] {}));
  EXPECT_FALSE(hotKeys.registerHotKey(kD, kControl | kCapsLock, {drawer.signature, 3}, [] {}));
  EXPECT_TRUE(hotKeys.registerHotKey(kD, kControl | kCommand, {drawer.signature, 4}, [] {}));
  EXPECT_TRUE(hotKeys.control().press(kD, kControl | kRightControlDevice));
  EXPECT_EQ(hotKeys.control().registered(),
            (std::vector<GlobalHotKeys::Control::Registered>{{kD, kControl, drawer},
                                                             {kD, kControl | kCommand, {drawer.signature, 4}}}));
}

TEST_F(GlobalHotKeysTest, TakenCombinationsAreRefusedUntilGivenBack) {
  const HotKeyID audio{*fourCharCode("PAUD"), 1};
  const auto token = hotKeys.registerHotKey(kD, kControl | kOption, drawer, [] {});
  ASSERT_TRUE(token);
  EXPECT_FALSE(hotKeys.registerHotKey(kD, kControl | kOption, audio, [] {}));
  hotKeys.unregisterHotKey(*token);
  hotKeys.unregisterHotKey(*token);  // again: ignored
  EXPECT_TRUE(hotKeys.control().registered().empty());

  hotKeys.control().setHeldElsewhere(kD, kControl | kOption, true);
  EXPECT_FALSE(hotKeys.registerHotKey(kD, kControl | kOption, audio, [] {}));
  EXPECT_FALSE(hotKeys.control().press(kD, kControl | kOption));  // the other application gets it
  hotKeys.control().setHeldElsewhere(kD, kControl | kOption, false);
  EXPECT_TRUE(hotKeys.registerHotKey(kD, kControl | kOption, audio, [] {}));
}

TEST_F(GlobalHotKeysTest, APressWhoseKeyIsGoneBeforeItsTurnDoesNotRun) {
  int pressed = 0;
  const auto token = hotKeys.registerHotKey(kD, kControl, drawer, [&] { ++pressed; });
  ASSERT_TRUE(token);
  ASSERT_TRUE(hotKeys.control().press(kD, kControl));
  hotKeys.unregisterHotKey(*token);
  // The same combination taken again by someone else: still not the old handler.
  ASSERT_TRUE(hotKeys.registerHotKey(kD, kControl, {drawer.signature, 2}, [] {}));
  loop.runPending();
  EXPECT_EQ(pressed, 0);
}

TEST(GlobalHotKeys, APressOutlivingTheHotKeysIsDropped) {
  ManualClock clock;
  RunLoop loop{clock};
  int pressed = 0;
  {
    GlobalHotKeys hotKeys{loop};
    ASSERT_TRUE(hotKeys.registerHotKey(kD, kControl, {1, 1}, [&] { ++pressed; }));
    ASSERT_TRUE(hotKeys.control().press(kD, kControl));
  }
  loop.runPending();
  EXPECT_EQ(pressed, 0);
}

}  // namespace
}  // namespace platform
