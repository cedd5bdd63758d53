/*
 * Checks how StatusIndicators builds the menu-bar tooltip from an optional input-source name plus
 * its keep-awake and focus parts, and how its emptiness and equality behave. The fixture installs
 * an English table so every part's text is known, and each case compares the whole joined string.
 */
#include "PommelboxUI/StatusMenu/StatusIndicators.h"

#include <gtest/gtest.h>

#include <limits>

#include "PommelboxUI/L10n/L10nControl.h"
#include "PommelboxUI/L10n/L10nFixture.h"

namespace pommelbox {
namespace {

using KeepAwake = StatusIndicators::KeepAwake;
using Focus = StatusIndicators::Focus;

class StatusIndicatorsTest : public ::testing::Test {
 protected:
  // Members are initialized before this body runs, so `english` is made from the table's files
  // before the entries are written here, ahead of any test body.
  StatusIndicatorsTest() {
    tables.write(L10nLanguage::en,
                 "\"appName\" = \"App\";\n"
                 "\"tipKeepAwake\" = \"Awake\";\n"
                 "\"tipTimeLeft\" = \"(%@ left)\";\n"
                 "\"tipDisplaySleep\" = \"Display sleeps\";\n"
                 "\"tipLidKept\" = \"Lid kept\";\n"
                 "\"tipLidBattery\" = \"Lid on power\";\n"
                 "\"tipFocus\" = \"Focus %@%%\";\n"
                 "\"tipNeedsAccessibility\" = \"needs access\";\n");
  }
  L10nFixture tables;
  L10n::Override english{L10nLanguage::en, tables.files()};
};

TEST_F(StatusIndicatorsTest, TheTooltipJoinsItsPartsWithAMiddleDot) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  struct Case {
    std::optional<std::string> inputName;
    StatusIndicators indicators;
    const char* tooltip;
  };
  // An absent or empty name falls back to appName. Lid kept needs lidEffective, Lid on power shows
  // when only lidWanted is set, and an empty remaining still adds its brackets.
  const Case cases[] = {
      {std::nullopt, {}, "App"},
      {"", {}, "App"},
      {"ABC", {}, "ABC"},
      {"한국어",
       {KeepAwake{.lidWanted = true, .lidEffective = true, .remaining = "30m", .displaySleepAllowed = true}},
       "한국어 · Awake (30m left) · Display sleeps · Lid kept"},
      {"ABC", {KeepAwake{.lidWanted = true}}, "ABC · Awake · Lid on power"},
      {"ABC", {KeepAwake{.lidEffective = true, .remaining = ""}}, "ABC · Awake ( left) · Lid kept"},
      {"ABC", {KeepAwake{}}, "ABC · Awake"},
      {"ABC", {.focus = Focus{0.456, true}}, "ABC · Focus 46%"},
      {"ABC", {.focus = Focus{0.8, false}}, "ABC · Focus 80% (needs access)"},
      {"ABC", {.focus = Focus{0.005, true}}, "ABC · Focus 1%"},
      {"ABC", {.focus = Focus{1.7, true}}, "ABC · Focus 100%"},
      {"ABC", {.focus = Focus{-0.2, true}}, "ABC · Focus 0%"},
      {"ABC", {.focus = Focus{nan, true}}, "ABC · Focus 0%"},
      {"ABC", {.focus = Focus{infinity, true}}, "ABC · Focus 0%"},
      {std::nullopt, {KeepAwake{.remaining = "1:05"}, Focus{0.3, true}}, "App · Awake (1:05 left) · Focus 30%"},
  };
  // Focus levels become whole percents clamped to 0–100: 0.456 gives 46, 0.005 rounds up to 1, 1.7
  // gives 100, and NaN and infinity both give 0. Without accessibility the tip gains (needs
  // access) around the table's bare text.
  for (const auto& c : cases) EXPECT_EQ(c.indicators.tooltip(c.inputName), c.tooltip);
}

// A present Focus or KeepAwake, even one built with defaults, makes the indicators non-empty, and
// both remaining and the accessibility flag count toward equality.
TEST(StatusIndicators, NoneIsEmptyAndEqualityComparesEveryField) {
  EXPECT_TRUE(StatusIndicators::none().isEmpty());
  EXPECT_EQ(StatusIndicators::none(), StatusIndicators{});
  EXPECT_FALSE((StatusIndicators{.focus = Focus{}}).isEmpty());
  EXPECT_FALSE((StatusIndicators{KeepAwake{}}).isEmpty());
  EXPECT_NE((StatusIndicators{KeepAwake{.remaining = "1"}}), (StatusIndicators{KeepAwake{.remaining = "2"}}));
  EXPECT_NE((StatusIndicators{.focus = Focus{0.5, true}}), (StatusIndicators{.focus = Focus{0.5, false}}));
}

}  // namespace
}  // namespace pommelbox
