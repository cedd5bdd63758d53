/*
 * Tests status items and their menus through the bar's control, which plays the user's clicks. The
 * bar lists only items the caller still holds, and a menu's delegate rebuilds the menu at each
 * opening. Choosing a row closes the menu before its action runs, and custom rows host views whose
 * controls act in place. While a menu is open, the run loop runs in tracking so only common-mode
 * timers fire. A bar that outlives its run loop opens nothing.
 */
#include "Platform/AppKit/StatusBar.h"

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "Platform/AppKit/StatusBarControl.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Views/Views.h"

namespace platform::status_bar_tests {
namespace {

using namespace views;

// Rebuilds its menu at each opening, as the app's status item does: a
// toggle, an indented action, a separator and a row with a check box and a
// slider, whose check box closes the menu and whose slider does not.
class Builder final : public StatusMenuDelegate {
 public:
  // Called at each opening; it clears the previous items first, so the menu always ends with five
  // rows: toggle, indented action, disabled item, separator and custom row.
  void menuNeedsUpdate(StatusMenu& menu) override {
    ++updates;
    menu.removeAllItems();
    auto toggle = StatusMenuItem::titled("Windows keys", [this](const StatusMenuItem& item) {
      // The action reads the string stored in representedAction, so the chosen list records
      // "toggleWindowsKeys" rather than the title.
      chosen.push_back(std::any_cast<std::string>(item.representedAction));
    });
    toggle.symbol = "keyboard";
    toggle.checked = windowsKeys;
    toggle.representedAction = std::string("toggleWindowsKeys");
    menu.addItem(std::move(toggle));

    auto left = StatusMenuItem::titled("(⌃⌥←) Left", [this](const StatusMenuItem&) { chosen.push_back("left"); });
    left.indentationLevel = 1;
    menu.addItem(std::move(left));

    auto off = StatusMenuItem::titled("Unavailable", [this](const StatusMenuItem&) { chosen.push_back("off"); });
    off.enabled = false;
    menu.addItem(std::move(off));
    menu.addItem(StatusMenuItem::separator());

    // The custom row builds its view on demand at 280 by 26. The Focus toggle's setter stores the
    // value and cancels tracking, which closes the menu; the slider's setter, with bounds 0.1 and
    // 0.8, only stores.
    menu.addItem(StatusMenuItem::custom(
        {[this, &menu] {
           return HStack(
               {Toggle("Focus", Binding<bool>([this] { return focus; },
                                              [this, &menu](bool on) {
                                                focus = on;
                                                menu.cancelTracking();
                                              })),
                Slider(Binding<double>([this] { return level; }, [this](double v) { level = v; }), 0.1, 0.8)});
         },
         {280, 26}}));
  }

  int updates = 0;
  bool windowsKeys = true;
  bool focus = false;
  double level = 0.3;
  std::vector<std::string> chosen;
};

class StatusBarTest : public ::testing::Test {
 protected:
  // The loop runs on a manual clock starting at 100, so time moves only while the loop runs or
  // tracks.
  ManualClock clock{100};
  RunLoop loop{clock};
  StatusBar bar{loop};
  StatusBar::Control& control = controlOf(bar);
  std::shared_ptr<Builder> builder = std::make_shared<Builder>();

  // Gives a new item a menu whose delegate is the shared builder, so tests read the builder's
  // counters and choices.
  std::shared_ptr<StatusItem> itemWithMenu() {
    auto item = bar.statusItem();
    auto menu = std::make_shared<StatusMenu>();
    menu->setDelegate(builder);
    item->setMenu(menu);
    return item;
  }
};

TEST_F(StatusBarTest, ItemsShowWhileHeldAndTheirButtonsKeepWhatTheyAreGiven) {
  auto first = bar.statusItem();
  auto second = bar.statusItem(30);
  // An item made without a length gets variableLength; the second asks for 30.
  EXPECT_EQ(first->length(), StatusBar::variableLength);
  EXPECT_EQ(control.items(), (std::vector<std::shared_ptr<StatusItem>>{first, second}));

  StatusBarButton& button = first->button();
  EXPECT_FALSE(button.image());
  button.setImage(DrawnImage{.size = {22, 22}, .isTemplate = true, .accessibilityDescription = "Pommelbox"});
  button.setTitle("");
  button.setToolTip("한국어 → ABC");
  button.setAccessibilityLabel("한국어 → ABC");
  ASSERT_TRUE(control.items()[0]->button().image());
  EXPECT_TRUE(control.items()[0]->button().image()->isTemplate);
  EXPECT_EQ(control.items()[0]->button().toolTip(), "한국어 → ABC");
  EXPECT_EQ(control.items()[0]->button().accessibilityLabel(), "한국어 → ABC");

  // Dropping the test's own pointer takes the item out of the bar's list; removeStatusItem takes
  // out one that is still held.
  second.reset();
  EXPECT_EQ(control.items(), std::vector<std::shared_ptr<StatusItem>>{first});
  bar.removeStatusItem(first);
  EXPECT_TRUE(control.items().empty());
  // The item never had a menu, so opening it answers false.
  EXPECT_FALSE(control.openMenu(*first)) << "no menu, nothing opens";
}

TEST_F(StatusBarTest, TheMenuIsRebuiltAtEveryOpening) {
  auto item = itemWithMenu();
  // Empty before the first opening, since only menuNeedsUpdate fills the menu.
  EXPECT_TRUE(item->menu()->items().empty()) << "nothing between openings";
  ASSERT_TRUE(control.openMenu(*item));
  EXPECT_EQ(builder->updates, 1);
  EXPECT_TRUE(control.isMenuOpen(*item));
  EXPECT_TRUE(item->menu()->items()[0].checked);
  EXPECT_EQ(item->menu()->items()[1].indentationLevel, 1);
  // Opening an already open menu does not ask the delegate again, so updates stays at 1.
  control.openMenu(*item);
  EXPECT_EQ(builder->updates, 1) << "an open menu is not updated again";

  control.closeMenu(*item);
  EXPECT_FALSE(control.isMenuOpen(*item));
  EXPECT_TRUE(builder->chosen.empty());
  // Changed while closed, so the next rebuild shows the unchecked toggle.
  builder->windowsKeys = false;
  control.openMenu(*item);
  EXPECT_EQ(builder->updates, 2);
  EXPECT_FALSE(item->menu()->items()[0].checked) << "the second opening shows the state of that moment";
  EXPECT_EQ(item->menu()->items().size(), 5u);
}

// A bar kept past its loop (its program's machine went) opens no menu: a
// click answers false, the menu's delegate is not asked to build it, and
// there is nothing to track or read.
TEST(StatusBarPastItsLoop, OpensNoMenu) {
  auto loop = std::make_unique<RunLoop>();
  StatusBar bar{*loop};
  StatusBar::Control& control = controlOf(bar);
  const auto builder = std::make_shared<Builder>();
  auto item = bar.statusItem();
  item->setMenu(std::make_shared<StatusMenu>());
  item->menu()->setDelegate(builder);
  // Destroying the loop leaves the bar past it, and every control call below must then do nothing.
  loop.reset();

  EXPECT_FALSE(control.openMenu(*item));
  EXPECT_FALSE(control.isMenuOpen(*item));
  EXPECT_FALSE(item->menu()->isTracking());
  EXPECT_EQ(builder->updates, 0);
  control.track(*item, 5);
  EXPECT_TRUE(control.textRows(*item).empty());
  EXPECT_FALSE(control.choose(*item, "Windows keys"));
}

TEST_F(StatusBarTest, ChoosingAnItemClosesTheMenuThenHandsTheItemBack) {
  auto item = itemWithMenu();
  // choose works only on an open menu.
  EXPECT_FALSE(control.choose(*item, 0)) << "a closed menu";
  control.openMenu(*item);
  bool openWhenChosen = true;
  // This row is added after opening and lasts only until the next rebuild; its action records
  // whether the menu was still open when it ran.
  item->menu()->addItem(
      StatusMenuItem::titled("Check", [&](const StatusMenuItem&) { openWhenChosen = control.isMenuOpen(*item); }));
  EXPECT_TRUE(control.choose(*item, "Check"));
  EXPECT_FALSE(openWhenChosen);

  control.openMenu(*item);
  // Rows by index: 0 toggle, 1 indented action, 2 disabled item, 3 separator, 4 custom row.
  EXPECT_FALSE(control.choose(*item, "Unavailable")) << "disabled";
  EXPECT_FALSE(control.choose(*item, 3)) << "a separator";
  EXPECT_FALSE(control.choose(*item, 4)) << "a custom row acts through its controls";
  // Index 9 is past the five rows, and the refusals leave the menu open.
  EXPECT_FALSE(control.choose(*item, 9));
  EXPECT_TRUE(control.isMenuOpen(*item));
  EXPECT_TRUE(control.choose(*item, "Windows keys"));
  EXPECT_FALSE(control.isMenuOpen(*item));
  control.openMenu(*item);
  EXPECT_TRUE(control.choose(*item, 1));
  // Only the two successful choices reached the builder, in order.
  EXPECT_EQ(builder->chosen, (std::vector<std::string>{"toggleWindowsKeys", "left"}));
}

TEST_F(StatusBarTest, ACustomRowsControlsActInPlaceAndMayCloseTheMenu) {
  auto item = itemWithMenu();
  // row answers a hosted view only for a custom row of an open menu.
  EXPECT_EQ(control.row(*item, 4), nullptr) << "a closed menu has no rows";
  control.openMenu(*item);
  EXPECT_EQ(control.row(*item, 0), nullptr) << "not a custom row";
  ViewHost* row = control.row(*item, 4);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->size(), (Size{280, 26}));

  // Sliding to 0.6 goes through the binding's setter into builder->level, and nothing on that path
  // closes the menu.
  EXPECT_TRUE(row->slide(By::role(Role::slider), 0.6));
  EXPECT_DOUBLE_EQ(builder->level, 0.6);
  EXPECT_TRUE(control.isMenuOpen(*item)) << "the slider leaves the menu open";
  // Flipping the Focus toggle runs its setter, which calls cancelTracking.
  EXPECT_TRUE(row->flip(By::text("Focus")));
  EXPECT_TRUE(builder->focus);
  EXPECT_FALSE(control.isMenuOpen(*item)) << "the check box closes it";

  control.openMenu(*item);
  ViewHost* again = control.row(*item, 4);
  ASSERT_NE(again, nullptr);
  // The rebuilt row reads focus through its getter, so the toggle now shows on.
  EXPECT_EQ(again->find(By::text("Focus"))->isOn, true);
}

TEST_F(StatusBarTest, WhileTheMenuIsOpenTimersOfTheDefaultModeWait) {
  auto item = itemWithMenu();
  int defaultFires = 0;
  int commonFires = 0;
  // Both timers repeat every 2 seconds; only the second is registered for common modes.
  loop.addTimer(2, true, [&] { ++defaultFires; });
  loop.addTimer(
      2, true, [&] { ++commonFires; }, RunLoop::commonModes);
  control.openMenu(*item);
  // Tracking for 5 seconds from 100 fires the common-mode timer at 102 and 104 while the
  // default-mode timer waits, leaving the clock at 105.
  control.track(*item, 5);
  EXPECT_EQ(defaultFires, 0);
  EXPECT_EQ(commonFires, 2);
  EXPECT_DOUBLE_EQ(clock.now(), 105);

  // The menu closes from inside the tracking: tracking ends with it.
  loop.addTimer(
      1, false, [&] { item->menu()->cancelTracking(); }, RunLoop::commonModes);
  control.track(*item, 60);
  EXPECT_FALSE(control.isMenuOpen(*item));
  EXPECT_DOUBLE_EQ(clock.now(), 106);
  // Running to 107 in the default mode fires the waiting timer just once rather than catching up
  // on every missed 2-second period.
  loop.runUntil(clock.now() + 1);
  EXPECT_EQ(defaultFires, 1) << "the default mode runs again once the menu is closed, missed fires skipped";
}

TEST_F(StatusBarTest, RowsReadAsTextAsTheirOwnerSaysOrAsTheyLook) {
  auto item = bar.statusItem();
  auto menu = std::make_shared<StatusMenu>();
  item->setMenu(menu);
  // A row's own text, when set, is used as it stands. Otherwise a titled row reads with "[x] "
  // when checked or four spaces when not, a separator as "---", and a custom row from the texts
  // and toggles of its view.
  auto header = StatusMenuItem::custom({[] { return Text("Switching"); }, {200, 20}});
  header.text = MenuTextRow::header("Switching");
  menu->addItem(std::move(header));
  auto off = StatusMenuItem::titled("Paused");
  off.text = MenuTextRow::check("Paused", false);
  menu->addItem(std::move(off));
  auto on = StatusMenuItem::titled("Caps Lock");
  on.checked = true;
  menu->addItem(std::move(on));
  menu->addItem(StatusMenuItem::titled("Settings…"));
  menu->addItem(StatusMenuItem::separator());
  menu->addItem(StatusMenuItem::custom({[] { return HStack({Text("한국어"), Text("→ ABC")}); }, {200, 20}}));
  menu->addItem(StatusMenuItem::custom({[] { return Toggle("Dim", Binding<bool>::constant(true)); }, {200, 20}}));
  // A default item reads as an empty line with four leading spaces.
  menu->addItem(StatusMenuItem{});

  // A closed menu gives no rows, even though items were added.
  EXPECT_TRUE(control.textRows(*item).empty()) << "a closed menu shows nothing";
  control.openMenu(*item);
  EXPECT_EQ(menuText(control.textRows(*item)),
            "Switching\n"
            "[ ] Paused\n"
            "[x] Caps Lock\n"
            "    Settings…\n"
            "---\n"
            "    한국어 → ABC\n"
            "[x] Dim\n"
            "    \n");
}

}  // namespace
}  // namespace platform::status_bar_tests
