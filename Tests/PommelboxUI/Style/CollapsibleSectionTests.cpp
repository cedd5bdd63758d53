/*
 * Checks that a CollapsibleSection starts closed, builds its content only while open, and opens or
 * closes on a click anywhere in its header row, turning its chevron and animating the change. A
 * second test draws the section inside a feature card, closed and then open, and writes both
 * pictures.
 */
#include "PommelboxUI/Style/CollapsibleSection.h"

#include <gtest/gtest.h>

#include "Platform/Views/ViewHost.h"
#include "Platform/Views/Views.h"
#include "PommelboxUI/L10n/L10nControl.h"
#include "PommelboxUI/PaneShots.h"
#include "PommelboxUI/Shared/FeatureCard.h"

namespace pommelbox {
namespace {

using namespace platform::views;

TEST(CollapsibleSection, StartsCollapsedAndAClickAnywhereOnItsHeaderTogglesIt) {
  L10n::Override english{L10nLanguage::en};
  // Counts how many times the content closure runs, to show it is not called while the section is
  // closed.
  int builds = 0;
  ViewHost host({300, 200}, [&builds] {
    return VStack(HAlign::leading, 0,
                  {CollapsibleSection("Advanced",
                                      [&builds] {
                                        ++builds;
                                        return Text("inside");
                                      }),
                   Spacer()});
  });
  // The header is looked up again on each call, so every check reads the state after the latest
  // click.
  const auto header = [&] { return *host.find(By::text("Advanced").withRole(Role::button)); };
  EXPECT_EQ(header().accessibilityValue, "collapsed");
  EXPECT_EQ(host.find(By::text("chevron.right"))->rotation, 0);
  EXPECT_FALSE(host.find(By::text("inside")));
  EXPECT_EQ(builds, 0) << "the content is made only while open";

  // The empty end of the header row, far right of the title.
  const Rect row = header().frame;
  // Clicks 3 points in from the right end of the header row, far from the title text.
  ASSERT_TRUE(host.click({row.maxX() - 3, row.y + row.height / 2}));
  EXPECT_EQ(header().accessibilityValue, "expanded");
  EXPECT_EQ(host.find(By::text("chevron.right"))->rotation, 90);
  EXPECT_TRUE(host.find(By::text("inside")));
  // Opening the section records a 0.15-second ease-in-out animation.
  EXPECT_EQ(host.lastAnimation(), Animation::easeInOut(0.15));

  ASSERT_TRUE(host.click({row.maxX() - 3, row.y + row.height / 2}));
  EXPECT_EQ(header().accessibilityValue, "collapsed");
  EXPECT_FALSE(host.find(By::text("inside")));
}

TEST(CollapsibleSection, Pictures) {
  L10n::Override english{L10nLanguage::en};
  ViewHost host({340, 160}, [] {
    return FeatureCard(
               "slider.horizontal.3"_symbol, "Window actions", std::nullopt,
               CollapsibleSection(
                   "Advanced",
                   [] {
                     return VStack(HAlign::leading, 4, {Text("Snap to the nearest edge"), Text("Remember sizes")});
                   }))
        .padding(10);
  });
  pane_shots::write(host, "Drawer", "section-closed");
  const auto row = host.find(By::text("Advanced").withRole(Role::button))->frame;
  // Clicks 4 points in from the left end of the header row, at its vertical middle.
  ASSERT_TRUE(host.click({row.x + 4, row.y + row.height / 2}));
  pane_shots::write(host, "Drawer", "section-open");
}

}  // namespace
}  // namespace pommelbox
