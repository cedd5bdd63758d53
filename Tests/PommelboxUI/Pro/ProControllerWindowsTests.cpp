// The window actions: which hot key an action may take and when the whole
// set is registered, the notice of each outcome, and the actions carried out
// end to end through the hot-key, Accessibility, workspace and screen
// stand-ins.

#include <gtest/gtest.h>

#include "Platform/Accessibility/AccessibilityControl.h"
#include "Platform/AppKit/GlobalHotKeysControl.h"
#include "Platform/AppKit/ScreensControl.h"
#include "Platform/AppKit/WorkspaceControl.h"
#include "Platform/Events/KeyCodes.h"
#include "Platform/Foundation/Paths.h"
#include "Platform/Services/PlatformServices.h"
#include "PommelboxUI/Pro/AXWindowMover.h"
#include "PommelboxUI/Pro/AXWindows.h"
#include "PommelboxUI/Pro/ProControllerFixture.h"
#include "PommelboxUI/Shared/HotKeyCenter.h"
#include "Support/TempDir.h"

namespace pommelbox::pro_controller_windows_tests {
namespace {

using MK = ModifierKey;
using R = ShortcutResult;

// Key codes used below; the left arrow is taken from the platform's key table.
constexpr std::uint16_t kLeft = platform::keys::leftArrow, kF = 3, kD = 2, kOne = 18, kA = 0;
const ShortcutKey kControlOptionLeft{kLeft, {MK::leftControl, MK::leftOption}};
const ShortcutKey kDrawer{kD, {MK::leftControl, MK::leftOption}};
const ShortcutKey kAudio{kOne, {MK::leftCommand, MK::leftShift}};

class WindowShortcutsTest : public pro_testing::ProControllerTest {
 protected:
  // Every test starts with the drawer's and the audio output's keys reserved by other features,
  // and with fill's default key counted as a system key.
  WindowShortcutsTest() {
    make();
    others = reservations->hold([] { return std::vector<ShortcutKey>{kDrawer, kAudio}; });
    systemKeys.insert(ProController::defaultWindowShortcut(WindowAction::fill).storageString());
  }

  // Holds kDrawer and kAudio for the duplicate checks against other features.
  HotKeyReservations::Reservation others;  // the drawer's and the audio output's
};

// Keys compare as the system registers them, by key code and modifier
// family: a side variant of a taken key is that key.
TEST_F(WindowShortcutsTest, OnlyAKeyNoOtherFeatureHoldsIsSaved) {
  // Each case tries one key for one action and gives the result setWindowShortcut must return.
  const struct {
    const char* name;
    ShortcutKey key;
    WindowAction action;
    ShortcutResult result;
  } cases[] = {
      {"another action's default", kControlOptionLeft, WindowAction::rightHalf, R::duplicate},
      {"its right-side variant", {kLeft, {MK::rightControl, MK::rightOption}}, WindowAction::rightHalf, R::duplicate},
      {"the focus toggle's", ProController::defaultFocusShortcut, WindowAction::fill, R::duplicate},
      {"the focus toggle's, right side", {kF, {MK::rightControl, MK::leftOption}}, WindowAction::fill, R::duplicate},
      {"the drawer's", kDrawer, WindowAction::center, R::duplicate},
      {"the drawer's, right side", {kD, {MK::rightControl, MK::rightOption}}, WindowAction::center, R::duplicate},
      {"the audio output's", {kOne, {MK::rightCommand, MK::leftShift}}, WindowAction::center, R::duplicate},
      {"the system's, also another action's", ProController::defaultWindowShortcut(WindowAction::fill),
       WindowAction::center, R::systemConflict},
      {"a bare letter, also the system's", {kA, {}}, WindowAction::center, R::notAllowed},
      {"the action's own default again", kControlOptionLeft, WindowAction::leftHalf, R::saved},
      {"a free key", {kF, {MK::leftCommand, MK::rightOption}}, WindowAction::fill, R::saved},
  };
  // A bare A counts as a system key, so its case shows notAllowed winning over the system
  // conflict.
  systemKeys.insert(ShortcutKey{kA, {}}.storageString());
  // The checks have an order. A bare key is notAllowed before it is checked as a system key. A
  // system key is a systemConflict before it is checked as another action's. An action may take
  // its own default again. The audio case matches through a right-side Command.
  for (const auto& c : cases) {
    EXPECT_EQ(pro->setWindowShortcut(c.key, c.action), c.result) << c.name;
    if (c.result != R::saved) {
      // A refused key never becomes the action's shortcut.
      EXPECT_NE(pro->windowShortcut(c.action), c.key) << c.name << ": stored";
    }
  }
  // Only the last fill case was saved, and it is stored encoded under proShortcut.fill.
  EXPECT_EQ(pro->windowShortcut(WindowAction::fill), (ShortcutKey{kF, {MK::leftCommand, MK::rightOption}}));
  EXPECT_EQ(defaults->string("proShortcut.fill"), ProShortcutStore::encode({kF, {MK::leftCommand, MK::rightOption}}));
}

TEST_F(WindowShortcutsTest, AKeyTheSettingsRefuseIsNotSavedAndChangesNothing) {
  testing_support::TempHome home;
  // The defaults come from a foreign domain that refuses writes, so the save fails.
  defaults = platform::DefaultsDomain::foreign("pommelbox.readonly", platform::paths::preferences());
  make();
  pro->start();
  const auto registered = hotKeys->keys();
  int changes = 0;
  const auto token = pro->objectWillChange().subscribe([&] { ++changes; }, nullptr);
  EXPECT_EQ(pro->setWindowShortcut({kF, {MK::leftCommand, MK::leftShift}}, WindowAction::fill), R::notStored);
  EXPECT_EQ(pro->windowShortcut(WindowAction::fill), ProController::defaultWindowShortcut(WindowAction::fill));
  // A failed save leaves the registered set and the observers untouched.
  EXPECT_EQ(hotKeys->keys(), registered);
  EXPECT_EQ(changes, 0);
}

TEST_F(WindowShortcutsTest, EverySaveOrResetRegistersTheWholeSetOnceStarted) {
  const ShortcutKey mine{kF, {MK::leftCommand, MK::leftShift}};
  // Saving before the start unregisters everything but registers nothing.
  EXPECT_EQ(pro->setWindowShortcut(mine, WindowAction::fill), R::saved);
  EXPECT_TRUE(hotKeys->active.empty()) << "not before the start";
  EXPECT_EQ(timeline.of("hotKeys"), pro_testing::Calls{"unregisterAll"}) << "yet always unregistered first";

  pro->start();
  std::vector<ShortcutKey> expected;
  // Once started, the keys are registered in allWindowActions order, then the focus toggle.
  for (const WindowAction action : allWindowActions) expected.push_back(pro->windowShortcut(action));
  expected.push_back(ProController::defaultFocusShortcut);
  EXPECT_EQ(hotKeys->keys(), expected);
  ASSERT_TRUE(hotKeys->press(mine));
  EXPECT_EQ(mover->performed, std::vector{WindowAction::fill});
  // The replaced default no longer triggers fill.
  EXPECT_FALSE(hotKeys->press(ProController::defaultWindowShortcut(WindowAction::fill)));

  timeline.clear();
  // A reset always unregisters and registers the whole set again.
  pro->resetWindowShortcut(WindowAction::center);  // nothing stored: registered again all the same
  EXPECT_EQ(timeline.of("hotKeys"), pro_testing::Calls{"unregisterAll"});
  EXPECT_EQ(hotKeys->keys(), expected);
  pro->resetWindowShortcut(WindowAction::fill);
  EXPECT_TRUE(hotKeys->press(ProController::defaultWindowShortcut(WindowAction::fill)));
  // Resetting fill removes its stored key, and its default works again.
  EXPECT_EQ(defaults->object("proShortcut.fill"), std::nullopt);
}

TEST_F(WindowShortcutsTest, EachOutcomeHasItsNoticeAndNoTrustNeverReachesTheMover) {
  const struct {
    WindowMoveResult result;
    std::optional<L10n::Key> notice;
  } cases[] = {
      {WindowMoveResult::noWindow, L10n::Key::windowNoticeNoWindow},
      {WindowMoveResult::cannotResize, L10n::Key::windowNoticeCannotResize},
      {WindowMoveResult::unavailable, L10n::Key::windowNoticeUnavailable},
      {WindowMoveResult::noPermission, L10n::Key::windowNoticeNoPermission},
      {WindowMoveResult::moved, std::nullopt},
  };
  // Each mover result sets its own notice; moved clears it.
  for (const auto& c : cases) {
    mover->result = c.result;
    pro->arrange(WindowAction::center);
    EXPECT_EQ(pro->windowNotice(), c.notice ? std::optional(text(*c.notice)) : std::nullopt);
  }
  // A noPermission result from the mover itself shows the notice without prompting.
  EXPECT_EQ(prompts, 0) << "the mover's own refusal asks for nothing";

  mover->performed.clear();
  granted = false;
  pro->arrange(WindowAction::leftHalf);
  pro->arrange(WindowAction::rightHalf);
  EXPECT_TRUE(mover->performed.empty());
  // Without trust, the mover is never called, and every arrange prompts again.
  EXPECT_EQ(prompts, 2) << "asked each time";
  EXPECT_EQ(pro->windowNotice(), text(L10n::Key::windowNoticeNoPermission));
}

// The whole way: a hot key of the tools' own centre, the front application's
// focused window through Accessibility, the screens' usable rectangles.
class WindowActionsTest : public ::testing::Test {
 protected:
  // Builds the controller over the platform services. The mover reads the front application's
  // windows through Accessibility, and hot keys go through HotKeyCenter. A document window "Doc"
  // is placed at (100, 100).
  WindowActionsTest() {
    services.bindMainThread();
    auto d = ProController::nullServices(platform::DefaultsDomain::ephemeral("windows"), services.mainRunLoop());
    d.windows = std::make_shared<AXWindowMover>(windows);
    d.hotKeys = HotKeyCenter::create(*platform::fourCharCode("PBOX"), services.hotKeys());
    d.accessibilityGranted = [ax = services.accessibility()] { return ax->isProcessTrusted(); };
    d.requestAccessibility = [this] { ++prompts; };
    pro = ProController::create(std::move(d));
    pro->start();
    const auto front = controlOf(*services.workspace()).setFrontmostApplication(platform::RunningApplication{});
    app = controlOf(*services.accessibility()).addApplication(front->processIdentifier);
    window = app->addWindow("Doc");
    window->moveTo({100, 100});
  }
  // The press goes through the hot-key service. The pending main-loop work then runs, so the
  // action has finished before the assertions.
  void press(const ShortcutKey& key) {
    ASSERT_TRUE(controlOf(*services.hotKeys()).press(key.keyCode, HotKeyCenter::carbonModifiers(key.modifiers)));
    services.mainRunLoop().runPending();
  }
  void twoScreens() {
    // Adds a second 1920×1080 screen at x 1440, whose usable rectangle equals its frame.
    controlOf(*services.screens())
        .setScreens({services.screens()->screens().front(),
                     {{1440, 0, 1920, 1080}, {1440, 0, 1920, 1080}, 0, std::nullopt, std::nullopt}});
  }
  platform::AXPoint position() const { return window->position(); }

  // The wall clock starts at 10.
  platform::ManualClock clock{10};
  platform::PlatformServices services{{.clock = &clock, .ephemeralDefaults = true}};
  std::shared_ptr<AXWindows> windows =
      std::make_shared<AXWindows>(services.workspace(), services.accessibility(), services.screens());
  std::shared_ptr<ProController> pro;
  std::shared_ptr<platform::SimulatedApplication> app;
  std::shared_ptr<platform::SimulatedWindow> window;
  int prompts = 0;
  L10n::Override english{L10nLanguage::en};
};

TEST_F(WindowActionsTest, ControlOptionLeftPutsTheFrontWindowOnTheLeftHalfOfItsScreen) {
  press(kControlOptionLeft);
  // The usable rectangle, top-left: below the 25-point menu bar.
  EXPECT_EQ(window->position(), (platform::AXPoint{0, 25}));
  // Half of the 1440-point-wide primary screen is 720. The usable height of 875 starts at y 25.
  EXPECT_EQ(window->size(), (platform::AXSize{720, 875}));
  EXPECT_EQ(pro->windowNotice(), std::nullopt);
  using Write = platform::SimulatedWindow::Write;
  // The size is written before and after the position.
  EXPECT_EQ(window->writes(), (std::vector<Write>{{platform::ax::size, platform::AXSize{720, 875}},
                                                  {platform::ax::position, platform::AXPoint{0, 25}},
                                                  {platform::ax::size, platform::AXSize{720, 875}}}));
}

TEST_F(WindowActionsTest, TheNextScreenKeepsTheWindowsPlaceAndNeedsASecondScreen) {
  pro->arrange(WindowAction::nextScreen);
  // With one screen, there is no next screen to move to, and nothing is written.
  EXPECT_EQ(pro->windowNotice(), L10n::t(L10n::Key::windowNoticeUnavailable));
  EXPECT_TRUE(window->writes().empty());

  twoScreens();
  press(ProController::defaultWindowShortcut(WindowAction::nextScreen));
  // The second screen's top lies 180 points above the primary's in the
  // top-left space; the window keeps its offset from the corner.
  EXPECT_EQ(window->position(), (platform::AXPoint{1540, -105}));
  EXPECT_EQ(window->size(), (platform::AXSize{800, 600}));
  pro->arrange(WindowAction::nextScreen);
  // From the second screen, nextScreen wraps back to the primary at (100, 100).
  EXPECT_EQ(window->position(), (platform::AXPoint{100, 100})) << "the last screen wraps to the first";
}

TEST_F(WindowActionsTest, AFixedSizeWindowIsLeftAloneAndWithoutTrustTheMoverIsNotAsked) {
  window->setResizable(false);
  press(ProController::defaultWindowShortcut(WindowAction::fill));
  // A window that cannot be resized is left without any write.
  EXPECT_EQ(pro->windowNotice(), L10n::t(L10n::Key::windowNoticeCannotResize));
  EXPECT_TRUE(window->writes().empty());

  window->setResizable(true);
  controlOf(*services.accessibility()).revoke();
  press(ProController::defaultWindowShortcut(WindowAction::fill));
  EXPECT_EQ(pro->windowNotice(), L10n::t(L10n::Key::windowNoticeNoPermission));
  // A revoked trust prompts once and never reaches the window.
  EXPECT_EQ(prompts, 1);
  EXPECT_TRUE(window->writes().empty());

  controlOf(*services.accessibility()).grant();
  app->closeWindow(*window);
  pro->arrange(WindowAction::fill);
  // With trust back but no window left, the notice says no window.
  EXPECT_EQ(pro->windowNotice(), L10n::t(L10n::Key::windowNoticeNoWindow));
}

}  // namespace
}  // namespace pommelbox::pro_controller_windows_tests
