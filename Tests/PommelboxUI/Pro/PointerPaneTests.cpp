// The Pointer pane over the tool-features controller and a mouse-buttons
// setting whose tap starts only while the test allows it.

#include "PommelboxUI/Pro/PointerPane.h"

#include <gtest/gtest.h>

#include "Platform/Views/ViewHost.h"
#include "PommelboxCore/Pro/MouseButtonTap.h"
#include "PommelboxUI/MouseButtons/MouseButtonsCard.h"
#include "PommelboxUI/MouseButtons/MouseButtonsSetting.h"
#include "PommelboxUI/PaneShots.h"
#include "PommelboxUI/Pro/ProControllerFixture.h"
#include "PommelboxUI/StatusMenu/MenuBuilder.h"

namespace pommelbox::pro_testing {
namespace {

using L10n::Key;
using platform::views::By;
using platform::views::ViewHost;

// start() returns the new running state: it stays true once set and otherwise takes permitted,
// e.g. permitted=false with running=false gives false and nothing runs, while clearing permitted
// later does not stop a running tap.
class PermittedButtonTap final : public MouseButtonTapControlling {
 public:
  bool isRunning() const override { return running; }
  bool start() override { return running = running || permitted; }
  void stop() override { running = false; }
  bool permitted = true;
  bool running = false;
};

class PointerPaneTest : public ProControllerTest {
 protected:
  // tap, mouseButtons and host are member-initialized before this body runs; make() then sets pro,
  // which the host's builder reads.
  PointerPaneTest() {
    make();
    pro->start();
  }

  // Dereferences the lookup, so the picker must be on screen; returns the title it currently
  // shows.
  std::optional<std::string> shown(const char* picker) { return host.find(By::identifier(picker))->selection; }
  // Looks the key up in the current language, so the check follows L10n overrides.
  bool shows(Key key) { return host.find(By::text(text(key))).has_value(); }

  // Shared with mouseButtons, so a test can clear permitted and the setting sees its start
  // refused.
  std::shared_ptr<PermittedButtonTap> tap = std::make_shared<PermittedButtonTap>();
  // Uses the fixture's defaults, so enabledKey lands where the tests read it back.
  std::shared_ptr<MouseButtonsSetting> mouseButtons = std::make_shared<MouseButtonsSetting>(tap, defaults);
  std::vector<std::string> opened;
  // Each build makes new privacy callbacks that append to opened, so a test can check which
  // buttons were tapped and in what order.
  ViewHost host{{640, 700}, [this] {
                  const PrivacyPanes privacy{.openAccessibility = [this] { opened.push_back("accessibility"); },
                                             .openInputMonitoring = [this] { opened.push_back("inputMonitoring"); }};
                  return PointerPane({.pro = pro, .mouseButtonsCard = MouseButtonsCard(mouseButtons, privacy)});
                }};
};

// Both pickers start at the system direction; each choice changes only its own device and stores
// the raw name, e.g. "natural" under scrollMouseKey.
TEST_F(PointerPaneTest, EachDevicesPickerSetsOnlyItsOwnDirection) {
  EXPECT_EQ(shown("scroll.mouse"), MenuBuilder::scrollTitle(ScrollDirection::system));
  ASSERT_TRUE(host.choose(By::identifier("scroll.mouse"), MenuBuilder::scrollTitle(ScrollDirection::natural)));
  EXPECT_EQ(pro->scrollMouse(), ScrollDirection::natural);
  EXPECT_EQ(pro->scrollTrackpad(), ScrollDirection::system);
  EXPECT_EQ(defaults->string(ProController::scrollMouseKey), "natural");
  EXPECT_EQ(shown("scroll.mouse"), MenuBuilder::scrollTitle(ScrollDirection::natural));
  EXPECT_EQ(shown("scroll.trackpad"), MenuBuilder::scrollTitle(ScrollDirection::system));

  ASSERT_TRUE(host.choose(By::identifier("scroll.trackpad"), MenuBuilder::scrollTitle(ScrollDirection::traditional)));
  EXPECT_EQ(pro->scrollTrackpad(), ScrollDirection::traditional);
  EXPECT_EQ(pro->scrollMouse(), ScrollDirection::natural);
}

// Rebuilds the pane in English and Korean; in each the two pickers share an x, and the mouse
// picker sits at least pointerDeviceTitleWidth right of its title.
TEST_F(PointerPaneTest, BothPickersStartAtOnePlaceWhateverTheLanguage) {
  for (const L10nLanguage language : {L10nLanguage::en, L10nLanguage::ko}) {
    // Keeps the language set while this iteration rebuilds and measures.
    L10n::Override texts{language};
    host.rebuild();
    const auto mouse = host.find(By::identifier("scroll.mouse"));
    const auto trackpad = host.find(By::identifier("scroll.trackpad"));
    ASSERT_TRUE(mouse && trackpad);
    EXPECT_EQ(mouse->frame.x, trackpad->frame.x);
    const auto title = host.find(By::text(L10n::t(Key::scrollMouse)));
    // title is dereferenced without a check, so the label must exist in both languages.
    EXPECT_GE(mouse->frame.x - title->frame.x, pointerDeviceTitleWidth);
  }
}

TEST_F(PointerPaneTest, AScrollTapThatCannotStartShowsTheControllersNotice) {
  // The scroll tap reads granted by reference and refuses to start without it, so the choice
  // leaves the controller with a notice.
  granted = false;
  ASSERT_TRUE(host.choose(By::identifier("scroll.mouse"), MenuBuilder::scrollTitle(ScrollDirection::traditional)));
  ASSERT_TRUE(pro->scrollNotice());
  const auto notice = host.find(By::text(*pro->scrollNotice()));
  ASSERT_TRUE(notice);
  // The notice is drawn in the environment's resolved red.
  EXPECT_EQ(notice->foreground, platform::views::Environment{}.resolve(platform::views::Color::red));
  pane_shots::write(host, "ToolPanes", "pointer-scroll-notice");
}

// With starts refused, switching on still stores and shows the choice, adds the Accessibility text
// and both privacy buttons, and switching off removes them and stores false.
TEST_F(PointerPaneTest, MouseButtonsWithoutPermissionShowTheTextAndBothPagesUntilSwitchedOff) {
  tap->permitted = false;
  ASSERT_TRUE(host.setOn(By::text(text(Key::mouseButtonsToggle)), true));
  EXPECT_TRUE(mouseButtons->enabled());
  EXPECT_EQ(defaults->boolOnly(MouseButtonsSetting::enabledKey), true);
  // The toggle shows the stored choice even though the tap is not running.
  EXPECT_EQ(host.find(By::text(text(Key::mouseButtonsToggle)))->isOn, true) << "the stored choice";
  EXPECT_TRUE(shows(Key::mouseButtonsNeedsAccessibility));
  pane_shots::write(host, "ToolPanes", "pointer-mouse-buttons-need-accessibility");
  ASSERT_TRUE(host.tap(By::text(text(Key::actionOpenAccessibility))));
  ASSERT_TRUE(host.tap(By::text(text(Key::actionOpenInputMonitoring))));
  // Each button calls only its own callback, once, in the order tapped.
  EXPECT_EQ(opened, (std::vector<std::string>{"accessibility", "inputMonitoring"}));

  ASSERT_TRUE(host.setOn(By::text(text(Key::mouseButtonsToggle)), false));
  EXPECT_FALSE(shows(Key::mouseButtonsNeedsAccessibility));
  EXPECT_FALSE(shows(Key::actionOpenAccessibility));
  EXPECT_EQ(defaults->boolOnly(MouseButtonsSetting::enabledKey), false);
}

}  // namespace
}  // namespace pommelbox::pro_testing
