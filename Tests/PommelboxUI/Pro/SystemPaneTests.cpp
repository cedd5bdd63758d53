// The System pane over the tool-features controller on a manual clock:
// what the picker and the sleep options show as sessions start, change and
// run out, and what each control calls.

#include "PommelboxUI/Pro/SystemPane.h"

#include <gtest/gtest.h>

#include "Platform/Views/ViewHost.h"
#include "PommelboxUI/PaneShots.h"
#include "PommelboxUI/Pro/ProControllerFixture.h"

namespace pommelbox::pro_testing {
namespace {

using L10n::Key;
using platform::views::By;
using platform::views::ViewHost;

// Each test builds the controller and starts it in the constructor, so the pane's first build
// already reads a started controller with no keep-awake session running.
class SystemPaneTest : public ProControllerTest {
 protected:
  SystemPaneTest() {
    make();
    pro->start();
  }

  // Finds the picker by its identifier and returns its selection. The result is empty when no
  // picker is found or nothing is selected, so comparing it with a label fails the expectation
  // instead of dereferencing nothing.
  std::optional<std::string> mode() {
    const auto picker = host.find(By::identifier("keepAwake.mode"));
    return picker ? picker->selection : std::nullopt;
  }
  // Chooses by the localized label, not by the enum, so the test goes through what the user sees.
  // It returns false when the picker or the label is missing.
  bool choose(Key mode) { return host.choose(By::identifier("keepAwake.mode"), text(mode)); }
  bool shows(Key key) { return host.find(By::text(text(key))).has_value(); }

  // The factory captures this, so each rebuild reads pro as it stands then, not as it stood when
  // the host was made.
  ViewHost host{{640, 600}, [this] { return SystemPane(pro); }};
};

// Moving from forever to one hour replaces the session and the toggles stay. Choosing off ends it,
// and the last keepAwake call the timeline records is a release.
TEST_F(SystemPaneTest, ThePickerFollowsTheSessionAndTheOptionsShowOnlyWhileOneRuns) {
  EXPECT_EQ(mode(), text(Key::keepAwakeOff));
  EXPECT_FALSE(shows(Key::keepAwakeAllowDisplaySleep));
  EXPECT_FALSE(shows(Key::keepAwakeAllowLidSleep));
  pane_shots::write(host, "ToolPanes", "system-no-session");

  ASSERT_TRUE(choose(Key::keepAwakeForever));
  EXPECT_EQ(pro->keepAwakeMode(), KeepAwakeMode::forever);
  EXPECT_EQ(mode(), text(Key::keepAwakeForever));
  EXPECT_TRUE(shows(Key::keepAwakeAllowDisplaySleep)) << "at once";
  EXPECT_TRUE(shows(Key::keepAwakeAllowLidSleep));

  ASSERT_TRUE(choose(Key::keepAwake1h));
  EXPECT_EQ(pro->keepAwakeMode(), KeepAwakeMode::oneHour);
  EXPECT_TRUE(shows(Key::keepAwakeAllowLidSleep)) << "a session replaced keeps the options";

  ASSERT_TRUE(choose(Key::keepAwakeOff));
  EXPECT_FALSE(pro->keepAwakeSession());
  EXPECT_FALSE(shows(Key::keepAwakeAllowDisplaySleep));
  EXPECT_EQ(timeline.of("keepAwake").back(), "release");
}

TEST_F(SystemPaneTest, ThirtyMinutesEndOnTheClockAndThePaneGoesBackToOff) {
  ASSERT_TRUE(choose(Key::keepAwake30));
  // 29 × 60 + 59 = 1799 s is one second short of 30 × 60 = 1800 s, so the session still runs. The
  // explicit rebuild makes the pane read the controller after the clock moved.
  runFor(29 * 60 + 59);
  host.rebuild();
  EXPECT_EQ(mode(), text(Key::keepAwake30));
  EXPECT_TRUE(shows(Key::keepAwakeAllowDisplaySleep));

  // The last second reaches 1800 s. The checks below come without a rebuild of their own, so the
  // session's end has to reach the pane on its own.
  runFor(1);
  EXPECT_EQ(mode(), text(Key::keepAwakeOff)) << "the controller's tick ended it at 30:00";
  EXPECT_FALSE(shows(Key::keepAwakeAllowDisplaySleep));
  EXPECT_FALSE(shows(Key::keepAwakeAllowLidSleep));
}

// The display hint speaks while the display may sleep, the lid hint while
// the lid may not: opposite flags.
TEST_F(SystemPaneTest, EachHintFollowsItsOwnFlag) {
  // A session must run first, because the two sleep toggles only show while one does.
  ASSERT_TRUE(choose(Key::keepAwakeForever));
  struct Case {
    bool display, lid;
    bool displayHint, lidHint;
    const char* picture;
  };
  // All four flag pairs are covered. displayHint equals display and lidHint is the negation of
  // lid: {true, true} shows only the display hint, and {false, true} shows neither. Only two rows
  // also write a picture.
  const Case cases[] = {
      {false, false, false, true, "system-forever-lid-hint"},
      {true, false, true, true, nullptr},
      {true, true, true, false, "system-forever-display-hint"},
      {false, true, false, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.display) + std::to_string(c.lid));
    // Cleared for each row, so the count below sees only this row's two switch flips.
    timeline.clear();
    ASSERT_TRUE(host.setOn(By::text(text(Key::keepAwakeAllowDisplaySleep)), c.display));
    ASSERT_TRUE(host.setOn(By::text(text(Key::keepAwakeAllowLidSleep)), c.lid));
    EXPECT_EQ(pro->keepAwakeAllowsDisplaySleep(), c.display);
    EXPECT_EQ(pro->keepAwakeAllowsLidSleep(), c.lid);
    // Read back from the view, so the switch shows the controller's state after the tap, not just
    // the tap itself.
    EXPECT_EQ(host.find(By::text(text(Key::keepAwakeAllowDisplaySleep)))->isOn, c.display);
    EXPECT_EQ(shows(Key::keepAwakeHintDisplaySleep), c.displayHint);
    EXPECT_EQ(shows(Key::keepAwakeHintLidSleep), c.lidHint);
    // Each switch holds the running session again under the new options.
    EXPECT_EQ(std::count_if(timeline.calls().begin(), timeline.calls().end(),
                            [](const std::string& call) { return call.starts_with("keepAwake hold"); }),
              2);
    if (c.picture) pane_shots::write(host, "ToolPanes", c.picture);
  }
}

}  // namespace
}  // namespace pommelbox::pro_testing
