// Focus dimming and the scroll direction per kind of device: the wish
// stored first, the level kept in range, the tap started, updated and
// stopped with its directions.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "PommelboxUI/Pro/ProControllerFixture.h"

namespace pommelbox {
namespace {

using pro_testing::Calls;

class FocusTest : public pro_testing::ProControllerTest {
 protected:
  FocusTest() { make(); }
};

// Each case is a requested level and the value it becomes. Finite levels are clamped to the range
// 0.1 to 0.8: 0 becomes 0.1, 1 becomes 0.8, and 0.35 stays 0.35. NaN and either infinity become
// the default 0.5, not an end of the range.
TEST_F(FocusTest, TheLevelIsKeptInRangeStoredAndPassedOnOnlyWhileDimming) {
  const struct {
    double level;
    double kept;
  } cases[] = {
      {0, 0.1},
      {1, 0.8},
      {0.35, 0.35},
      {std::nan(""), 0.5},
      {std::numeric_limits<double>::infinity(), 0.5},
      {-std::numeric_limits<double>::infinity(), 0.5},
  };
  for (const auto& c : cases) {
    pro->setFocusDim(c.level);
    // EXPECT_EQ compares the doubles exactly, so a clamped value must be exactly the end of the
    // range.
    EXPECT_EQ(pro->focusDim(), c.kept) << c.level;
    // The stored value is the kept value, not the requested one, so the next launch reads the same
    // number.
    EXPECT_EQ(defaults->number("proFocusDim"), c.kept) << c.level;
  }
  // Dimming is still off throughout the loop, so no level change reaches the overlay.
  EXPECT_TRUE(timeline.calls().empty()) << "a hidden overlay is not shown";

  // The loop ended on minus infinity, which was kept as 0.5, so the overlay first shows at 0.50.
  // The later level only goes to it as an update.
  pro->setFocus(true);
  pro->setFocusDim(0.2);
  EXPECT_EQ(timeline.calls(), (Calls{"focus show 0.50", "focus update 0.20"}));
}

TEST_F(FocusTest, WithoutAccessibilityTheWishIsStoredTheUserAskedAndNothingShown) {
  // From here on, the accessibilityGranted dependency answers false.
  granted = false;
  pro->setFocus(true);
  // The wish is written before trust is checked, so it survives the refusal.
  EXPECT_EQ(defaults->boolOnly("proFocusEnabled"), true);
  EXPECT_FALSE(pro->focusEnabled());
  EXPECT_EQ(pro->focusNotice(), text(L10n::Key::focusNoticeNoPermission));
  // Each refused switch-on asks once for Accessibility.
  EXPECT_EQ(prompts, 1);
  EXPECT_TRUE(timeline.calls().empty());

  pro->setFocus(false);
  EXPECT_EQ(defaults->boolOnly("proFocusEnabled"), false);
  // Switching off sends a hide even though nothing was shown.
  EXPECT_EQ(timeline.calls(), Calls{"focus hide"});
  EXPECT_EQ(pro->focusNotice(), text(L10n::Key::focusNoticeNoPermission)) << "switching off leaves the notice";

  granted = true;
  pro->setFocus(true);
  EXPECT_TRUE(pro->focusEnabled());
  // Once trust is granted, a successful switch-on clears the notice left by the earlier refusal.
  EXPECT_EQ(pro->focusNotice(), std::nullopt);
}

TEST_F(FocusTest, TheFocusHotKeyToggles) {
  pro->start();
  // The key is pressed with right-side Control and Option, yet it reaches the focus toggle,
  // because keys compare by modifier family.
  ASSERT_TRUE(hotKeys->press({3, {ModifierKey::rightControl, ModifierKey::rightOption}}));
  EXPECT_TRUE(pro->focusEnabled());
  ASSERT_TRUE(hotKeys->press(ProController::defaultFocusShortcut));
  EXPECT_FALSE(pro->focusEnabled());
  // timeline.of strips the "focus" prefix from each call. The first press shows at the default
  // 0.50, and the second hides.
  EXPECT_EQ(timeline.of("focus"), (Calls{"show 0.50", "hide"}));
}

class ScrollTest : public pro_testing::ProControllerTest {
 protected:
  ScrollTest() { make(); }
};

// The tap is started as "start <mouse> <trackpad>". Setting mouse natural with trackpad system
// gives "natural system". Trackpad traditional restarts it as "natural traditional". Mouse system
// restarts it as "system traditional". Once both follow the system, it stops.
TEST_F(ScrollTest, TheTapRunsWhileADirectionDiffersFromTheSystemAndTakesEachNewPair) {
  pro->setScrollDirection(ScrollDirection::natural, ScrollDevice::mouse);
  EXPECT_EQ(defaults->string("proScrollMouse"), "natural");
  EXPECT_TRUE(scrollTap->running);
  pro->setScrollDirection(ScrollDirection::traditional, ScrollDevice::trackpad);
  EXPECT_EQ(defaults->string("proScrollTrackpad"), "traditional");
  EXPECT_TRUE(scrollTap->running);
  pro->setScrollDirection(ScrollDirection::system, ScrollDevice::mouse);
  pro->setScrollDirection(ScrollDirection::system, ScrollDevice::trackpad);
  EXPECT_FALSE(scrollTap->running);
  EXPECT_EQ(timeline.of("scrollTap"),
            (Calls{"start natural system", "start natural traditional", "start system traditional", "stop"}));
  EXPECT_EQ(pro->scrollNotice(), std::nullopt);
}

TEST_F(ScrollTest, ATapThatCannotStartAsksForAccessibilityOnlyWhenMissing) {
  // Trust is granted here, so the failure comes from the tap alone.
  scrollTap->refuses = true;  // the system refuses the tap itself
  pro->setScrollDirection(ScrollDirection::natural, ScrollDevice::trackpad);
  EXPECT_EQ(pro->scrollNotice(), text(L10n::Key::scrollNoticeFailed));
  // A tap refused while trust is granted does not prompt.
  EXPECT_EQ(prompts, 0);
  EXPECT_EQ(defaults->string("proScrollTrackpad"), "natural") << "the direction stays stored";

  scrollTap->refuses = false;
  granted = false;
  // Without trust, the tap's start asks for Accessibility once.
  pro->setScrollDirection(ScrollDirection::traditional, ScrollDevice::mouse);
  EXPECT_EQ(prompts, 1);
  pro->setScrollDirection(ScrollDirection::system, ScrollDevice::mouse);
  pro->setScrollDirection(ScrollDirection::system, ScrollDevice::trackpad);
  // Both directions are back to system, so the tap is stopped and its failure notice is cleared.
  EXPECT_EQ(pro->scrollNotice(), std::nullopt) << "stopping clears it";
}

}  // namespace
}  // namespace pommelbox
