// The Keyboard pane over a Windows-keys controller whose tap starts only
// while permitted, a function-key mode the test can make unreadable or
// refusing, the tool-features controller and a workspace with installed
// apps.

#include "PommelboxUI/Keyboard/KeyboardPane.h"

#include <gtest/gtest.h>

#include "Platform/AppKit/Workspace.h"
#include "Platform/AppKit/WorkspaceControl.h"
#include "Platform/Events/EventMonitors.h"
#include "Platform/Views/ViewHost.h"
#include "Platform/Views/Views.h"
#include "PommelboxCore/Config/Rule.h"
#include "PommelboxCore/WindowsKeys/WindowsKeysTap.h"
#include "PommelboxUI/Features/PaneParts.h"
#include "PommelboxUI/FunctionKeys/ExternalKeyboardRemapper.h"
#include "PommelboxUI/FunctionKeys/FunctionKeyMode.h"
#include "PommelboxUI/FunctionKeys/FunctionKeysCard.h"
#include "PommelboxUI/FunctionKeys/FunctionKeysSetting.h"
#include "PommelboxUI/PaneShots.h"
#include "PommelboxUI/Pro/ProControllerFixture.h"
#include "PommelboxUI/Shared/CutNoticePresenting.h"
#include "PommelboxUI/WindowsKeys/WindowsKeysCard.h"
#include "PommelboxUI/WindowsKeys/WindowsKeysController.h"
#include "PommelboxUI/WindowsKeys/WindowsKeysFeature.h"
#include "PommelboxUI/WindowsKeys/WindowsShortcutGroup.h"

namespace pommelbox::pro_testing {
namespace {

using L10n::Key;
using platform::views::By;
using platform::views::Environment;
using platform::views::Node;
using platform::views::Role;
using platform::views::ViewHost;
using MK = ModifierKey;
using WS = WindowsShortcut;

class PermittedTap final : public WindowsKeysTapControlling {
 public:
  bool isRunning() const override { return running; }
  // For example, with permitted false and running false the call returns false and the tap stays
  // off; after permitted becomes true, the next call sets running to true and returns true.
  bool start(const WindowsKeysContext&) override { return running = running || permitted; }
  void update(const WindowsKeysContext&) override {}
  void stop() override { running = false; }
  bool permitted = true;
  bool running = false;
};

// Drops every cut notice, so showing one has no effect the tests could see.
class NoCutNotice final : public CutNoticePresenting {
 public:
  void show(const std::string&) override {}
};

// Function-key mode the tests can break. With `readable` false, reading reports no value instead
// of `standard`. With `refuses` true, every write returns false and leaves `standard` as it was.
class TestFunctionKeyMode final : public FunctionKeyModeControlling {
 public:
  std::optional<bool> standardFunctionKeys() const override {
    return readable ? std::optional<bool>(standard) : std::nullopt;
  }
  bool setStandardFunctionKeys(bool value) override {
    if (refuses) return false;
    standard = value;
    return true;
  }
  bool standard = false;
  bool readable = true;
  bool refuses = false;
};

// Builds the controllers through `make()`, then installs Terminal under its system path in the
// workspace, so the excluded-apps list can show the installed app by name.
class KeyboardPaneTest : public ProControllerTest {
 protected:
  KeyboardPaneTest() {
    make();
    // Without this install, `com.apple.Terminal` would be listed only by its identifier, and the
    // "Terminal" lookup in the excluded-apps test would fail.
    controlOf(*workspace).installApplication("com.apple.Terminal", "/System/Applications/Utilities/Terminal.app");
  }
  ~KeyboardPaneTest() override { host.reset(); }

  // As the tool features' pane makes it: the Windows keys' module fills in
  // its cards, over what the pane hands them.
  KeyboardPaneContent content() {
    // The services handed to each card. The privacy-pane actions record which page was asked for
    // in `opened`. `pickApp` returns whatever `picked` holds at tap time, so a test sets `picked`
    // before tapping "add app", and `nullopt` stands for a cancelled pick.
    const KeyboardCardServices given{
        .monitors = monitors,
        .privacyPanes = {.openAccessibility = [this] { opened.push_back("accessibility"); },
                         .openInputMonitoring = [this] { opened.push_back("inputMonitoring"); }},
        .pickApp = [this] { return picked; },
        .workspace = workspace};
    // The Windows-keys card and the remap card come from the factories that WindowsKeysFeature
    // registers into `parts`, each called with `given`. The audio card is passed through as it is
    // and may be empty. The function-keys card is built straight from the setting.
    PaneParts parts;
    WindowsKeysFeature::addPaneParts(parts, keys);
    return {.windowsKeysCard = parts.take(KeyboardPaneSlots::windowsKeysCard)(given),
            .audioShortcutCard = audioCard,
            .functionKeysCard = FunctionKeysCard(functionKeys),
            .remapCard = parts.take(KeyboardPaneSlots::remapCard)(given)};
  }
  void show() {
    // The host draws a 720×2600 area and calls this builder on every rebuild, so each build picks
    // up the current `audioCard` and controller state. With `shown` false it draws an empty view,
    // which takes the pane off screen until the next rebuild with `shown` true.
    host = std::make_unique<ViewHost>(platform::views::Size{720, 2600}, [this] {
      return shown ? KeyboardPane(content()) : platform::views::EmptyView();
    });
  }
  std::optional<Node> find(const By& by) { return host->find(by); }
  // Shortcut checkboxes are found by "windowsKeys.shortcut." followed by the shortcut's raw name;
  // the close-window box, for example, is "windowsKeys.shortcut.closeWindow".
  std::optional<Node> shortcut(WS s) { return find(By::identifier("windowsKeys.shortcut." + std::string(toRaw(s)))); }
  bool shows(Key key) { return find(By::text(text(key))).has_value(); }
  // Vertical position of the first node showing the key's text; the order tests compare these
  // positions to tell which card comes first.
  double top(Key key) { return find(By::text(text(key)))->frame.y; }
  // The excluded-apps section header is labelled with the number of excluded identifiers, so the
  // label searched for must be formatted from the controller's current count, or the tap finds
  // nothing.
  void openExcluded() {
    ASSERT_TRUE(host->tap(
        By::text(L10n::t(Key::wkExcludedCount, static_cast<std::int64_t>(keys->excludedBundleIDs().size())))));
  }

  std::shared_ptr<PermittedTap> tap = std::make_shared<PermittedTap>();
  // Access counts as granted exactly when the tap is permitted, and each request for access only
  // increments `prompts`; settings are stored in the fixture's `defaults`.
  std::shared_ptr<WindowsKeysController> keys =
      WindowsKeysController::create({.tap = tap,
                                     .accessibilityGranted = [this] { return tap->permitted; },
                                     .requestAccessibility = [this] { ++prompts; },
                                     .cutNotice = std::make_shared<NoCutNotice>(),
                                     .settings = defaults});
  std::shared_ptr<TestFunctionKeyMode> mode = std::make_shared<TestFunctionKeyMode>();
  // The setting reads and writes the test mode; the external-keyboard remapper does nothing here.
  std::shared_ptr<FunctionKeysSetting> functionKeys =
      std::make_shared<FunctionKeysSetting>(mode, std::make_shared<NoExternalKeyboardRemapper>());
  std::shared_ptr<platform::EventMonitors> monitors = std::make_shared<platform::EventMonitors>();
  std::shared_ptr<platform::Workspace> workspace = std::make_shared<platform::Workspace>();
  // Returned by the app picker; when it is empty, tapping "add app" leaves the list unchanged, as
  // the excluded-apps test shows.
  std::optional<std::string> picked;
  // Empty by default, so the pane is built without an audio card until a test sets one.
  std::optional<platform::views::View> audioCard;
  std::vector<std::string> opened;
  // Read by the builder on each rebuild; the refused-change test clears it and rebuilds to take
  // the card off screen.
  bool shown = true;
  std::unique_ptr<ViewHost> host;
};

// Checks the card order from top to bottom: Windows keys, then function keys, then remap. An audio
// card, when one is given, goes between Windows keys and function keys.
TEST_F(KeyboardPaneTest, TheCardsComeInTheirOrderAndAnAudioCardTakesTheSecondPlace) {
  show();
  EXPECT_LT(top(Key::menuWindowsKeys), top(Key::fnKeysTitle));
  EXPECT_LT(top(Key::fnKeysTitle), top(Key::remapTitle));
  pane_shots::write(*host, "ToolPanes", "keyboard-remap-card");

  // `show()` builds a new host, so the pane is built again and includes the audio card just set.
  audioCard = platform::views::Text("Audio output hot key");
  show();
  EXPECT_LT(top(Key::menuWindowsKeys), find(By::text("Audio output hot key"))->frame.y);
  EXPECT_LT(find(By::text("Audio output hot key"))->frame.y, top(Key::fnKeysTitle));
}

// With `permitted` false, the toggle's click does not turn the feature on: the controller stays
// off and the switch shows the controller's value. An orange notice appears, and both privacy-page
// buttons record their page.
TEST_F(KeyboardPaneTest, SwitchedOnWithoutPermissionTheFeatureStaysOffWithTheNoticeAndBothPages) {
  tap->permitted = false;
  show();
  ASSERT_TRUE(host->setOn(By::identifier("windowsKeys.enabled"), true));
  EXPECT_FALSE(keys->isEnabled());
  EXPECT_EQ(find(By::identifier("windowsKeys.enabled"))->isOn, false) << "the controller's value, not the click";
  ASSERT_TRUE(keys->notice());
  const auto notice = find(By::text(*keys->notice()));
  ASSERT_TRUE(notice);
  // The expected colour is orange as a default `Environment` resolves it.
  EXPECT_EQ(notice->foreground, Environment{}.resolve(platform::views::Color::orange));
  pane_shots::write(*host, "ToolPanes", "keyboard-windows-keys-notice");
  ASSERT_TRUE(host->tap(By::text(text(Key::actionOpenAccessibility))));
  ASSERT_TRUE(host->tap(By::text(text(Key::actionOpenInputMonitoring))));
  EXPECT_EQ(opened, (std::vector<std::string>{"accessibility", "inputMonitoring"}));
  // The notice row coming in moves neither section's title nor state.
  EXPECT_TRUE(
      find(By::text(L10n::t(Key::wkExcludedCount, static_cast<std::int64_t>(keys->excludedBundleIDs().size())))));
  // Exactly one notes-header button remains, so adding the notice row neither removed nor
  // duplicated that section.
  EXPECT_EQ(host->findAll(By::text(text(Key::wkNotesHeader)).withRole(Role::button)).size(), 1u);
}

// While the feature is off, every shortcut box, the Finder cut option and the Hanja picker are
// disabled. The main switch and the notes header stay usable.
TEST_F(KeyboardPaneTest, WhileOffTheGroupsAndTheHanjaRowCannotBeUsedAndTheRestCan) {
  keys->setEnabled(false);
  show();
  // Checks every shortcut of every group; a failure names the shortcut by its raw name.
  for (const WindowsShortcutGroup group : allWindowsShortcutGroups)
    for (const WS s : shortcuts(group)) EXPECT_FALSE(shortcut(s)->isEnabled) << toRaw(s);
  EXPECT_FALSE(find(By::text(text(Key::finderCutOption)))->isEnabled);
  EXPECT_FALSE(find(By::identifier("windowsKeys.hanjaKey"))->isEnabled);
  EXPECT_TRUE(find(By::identifier("windowsKeys.enabled"))->isEnabled);
  EXPECT_TRUE(find(By::text(text(Key::wkNotesHeader)).withRole(Role::button))->isEnabled);
  pane_shots::write(*host, "ToolPanes", "keyboard-windows-keys-off");

  // Turning on through the switch works here because `permitted` is still true by default, so the
  // tap starts and the controls enable again.
  ASSERT_TRUE(host->setOn(By::identifier("windowsKeys.enabled"), true));
  EXPECT_TRUE(shortcut(WS::copy)->isEnabled);
  EXPECT_TRUE(find(By::identifier("windowsKeys.hanjaKey"))->isEnabled);
}

// For each shortcut, clears then sets its box and checks that the controller's set follows each
// click. Every shortcut is left enabled at the end.
TEST_F(KeyboardPaneTest, ShortcutCheckboxesShowAndSwitchTheControllersSet) {
  keys->setEnabled(true);
  show();
  for (const WindowsShortcutGroup group : allWindowsShortcutGroups) {
    for (const WS s : shortcuts(group)) {
      SCOPED_TRACE(toRaw(s));
      // The box is addressed by the same identifier scheme that the `shortcut` helper uses.
      ASSERT_TRUE(host->setOn(By::identifier("windowsKeys.shortcut." + std::string(toRaw(s))), false));
      EXPECT_FALSE(keys->isShortcutEnabled(s));
      EXPECT_EQ(shortcut(s)->isOn, false);
      ASSERT_TRUE(host->setOn(By::identifier("windowsKeys.shortcut." + std::string(toRaw(s))), true));
      EXPECT_TRUE(keys->isShortcutEnabled(s));
    }
  }
}

TEST_F(KeyboardPaneTest, EachGroupListsItsOwnOrderInTwoColumnsWithItsOwnOption) {
  keys->setEnabled(true);
  show();
  // Finder's own order, two to a row.
  const auto rename = shortcut(WS::finderRename)->frame, open = shortcut(WS::finderOpen)->frame,
             del = shortcut(WS::finderDelete)->frame, folder = shortcut(WS::finderNewFolder)->frame;
  // Finder's four shortcuts fill two rows: rename and open on the first, delete and new folder
  // below them, in the same two columns.
  EXPECT_EQ(rename.y, open.y);
  EXPECT_LT(rename.x, open.x);
  EXPECT_EQ(del.x, rename.x);
  EXPECT_GT(del.y, rename.y);
  EXPECT_EQ(folder.x, open.x);
  // The second column starts halfway, whatever the labels' widths.
  EXPECT_EQ(shortcut(WS::copy)->frame.x, rename.x);
  EXPECT_EQ(shortcut(WS::paste)->frame.x, open.x);

  // The Finder cut option sits below Finder's last row and above the Window group's title. The
  // quit-on-last-window option sits below the force-quit shortcut.
  const double cut = top(Key::finderCutOption), quit = top(Key::windowsKeysQuitOnLastWindow);
  EXPECT_GT(cut, folder.y);
  EXPECT_LT(cut, top(Key::wkGroupWindow));
  EXPECT_GT(quit, shortcut(WS::forceQuit)->frame.y);

  ASSERT_TRUE(host->setOn(By::text(text(Key::finderCutOption)), false));
  EXPECT_FALSE(keys->finderCutEnabled());
  const bool quits = keys->quitOnLastWindow();
  // Flips whatever the current value is, so the check does not depend on the stored default.
  ASSERT_TRUE(host->setOn(By::text(text(Key::windowsKeysQuitOnLastWindow)), !quits));
  EXPECT_EQ(keys->quitOnLastWindow(), !quits);

  // Quitting on the last window needs the close-window shortcut.
  ASSERT_TRUE(host->setOn(By::identifier("windowsKeys.shortcut.closeWindow"), false));
  // With close-window switched off, the quit option is disabled but keeps its value; switching
  // close-window back on enables it again.
  const auto disabled = find(By::text(text(Key::windowsKeysQuitOnLastWindow)));
  EXPECT_FALSE(disabled->isEnabled);
  EXPECT_EQ(disabled->isOn, !quits) << "keeps its value";
  ASSERT_TRUE(host->setOn(By::identifier("windowsKeys.shortcut.closeWindow"), true));
  EXPECT_TRUE(find(By::text(text(Key::windowsKeysQuitOnLastWindow)))->isEnabled);
}

// The picker has a fixed width and offers "none" followed by six keys: right and left Control,
// right and left Option, right and left Command, in that order.
TEST_F(KeyboardPaneTest, TheHanjaPickerOffersNoneAndSixKeysAndShowsAConflict) {
  keys->setEnabled(true);
  show();
  const auto picker = find(By::identifier("windowsKeys.hanjaKey"));
  EXPECT_EQ(picker->frame.width, hanjaKeyPickerWidth);
  EXPECT_EQ(picker->options, (std::vector<std::string>{text(Key::hanjaKeyNone), L10n::keyName(MK::rightControl),
                                                       L10n::keyName(MK::leftControl), L10n::keyName(MK::rightOption),
                                                       L10n::keyName(MK::leftOption), L10n::keyName(MK::rightCommand),
                                                       L10n::keyName(MK::leftCommand)}));
  ASSERT_TRUE(host->choose(By::identifier("windowsKeys.hanjaKey"), L10n::keyName(MK::rightCommand)));
  EXPECT_EQ(keys->hanjaKey(), MK::rightCommand);
  EXPECT_FALSE(shows(Key::hanjaKeyConflict));

  // The new rule uses a right-Command tap as its trigger, the same key just chosen for Hanja, so
  // the orange conflict text appears without a rebuild by the test.
  keys->rulesChanged(
      {Rule{"r", true, Trigger::modifierTap(MK::rightCommand), Action::toggle({"a", "A"}, {"b", "B"}), true}});
  const auto conflict = find(By::text(text(Key::hanjaKeyConflict)));
  ASSERT_TRUE(conflict);
  EXPECT_EQ(conflict->foreground, Environment{}.resolve(platform::views::Color::orange));

  // Choosing "none" clears the Hanja key to `nullopt`, and the picker shows the "none" text as its
  // selection.
  ASSERT_TRUE(host->choose(By::identifier("windowsKeys.hanjaKey"), text(Key::hanjaKeyNone)));
  EXPECT_EQ(keys->hanjaKey(), std::nullopt);
  EXPECT_EQ(find(By::identifier("windowsKeys.hanjaKey"))->selection, text(Key::hanjaKeyNone));
}

TEST_F(KeyboardPaneTest, ExcludedAppsAreListedByNameAndRemovedAddedAndResetThroughTheController) {
  // The stored list holds Terminal twice, in two letter cases, plus an app that is not installed.
  ASSERT_TRUE(defaults->set(WindowsKeysController::excludedKey,
                            platform::PlistValue::Array{"com.apple.Terminal", "COM.APPLE.TERMINAL", "org.gone.App"}));
  // The controller is created again so that it loads the list just stored; access is always
  // granted here.
  keys = WindowsKeysController::create({.tap = tap,
                                        .accessibilityGranted = [] { return true; },
                                        .requestAccessibility = [] {},
                                        .cutNotice = std::make_shared<NoCutNotice>(),
                                        .settings = defaults});
  show();
  EXPECT_FALSE(shows(Key::windowsKeysAddApp)) << "the section starts collapsed";
  pane_shots::write(*host, "ToolPanes", "keyboard-section-closed");
  openExcluded();
  EXPECT_TRUE(find(By::text("Terminal")));
  EXPECT_TRUE(find(By::text("com.apple.Terminal"))) << "the identifier under a name that differs";
  EXPECT_TRUE(find(By::text("org.gone.App"))) << "an app no longer installed, by its identifier";
  // Each remove button's identifier is "windowsKeys.remove." followed by the bundle identifier,
  // and its accessibility label is the localized "remove" text.
  EXPECT_EQ(find(By::identifier("windowsKeys.remove.org.gone.App"))->accessibilityLabel, text(Key::windowsKeysRemove));
  pane_shots::write(*host, "ToolPanes", "keyboard-section-open");

  // Removing the lowercase Terminal entry also drops the uppercase one, leaving a single entry,
  // and the header count changes to 1.
  ASSERT_TRUE(host->tap(By::identifier("windowsKeys.remove.com.apple.Terminal")));
  EXPECT_EQ(keys->excludedBundleIDs(), std::vector<std::string>{"org.gone.App"}) << "case variants go together";
  EXPECT_TRUE(find(By::text(L10n::t(Key::wkExcludedCount, std::int64_t{1})))) << "the count follows";

  // Three taps in a row: a cancelled pick, then "ORG.GONE.APP", which matches the listed
  // "org.gone.App" regardless of case, so neither changes the list. A new identifier is then
  // appended at the end.
  picked = std::nullopt;
  ASSERT_TRUE(host->tap(By::text(text(Key::windowsKeysAddApp))));
  picked = "ORG.GONE.APP";
  ASSERT_TRUE(host->tap(By::text(text(Key::windowsKeysAddApp))));
  EXPECT_EQ(keys->excludedBundleIDs(), std::vector<std::string>{"org.gone.App"}) << "cancelled, then already listed";
  picked = "com.example.Editor";
  ASSERT_TRUE(host->tap(By::text(text(Key::windowsKeysAddApp))));
  EXPECT_EQ(keys->excludedBundleIDs(), (std::vector<std::string>{"org.gone.App", "com.example.Editor"}));

  // Reset puts back the default list; only its length is compared.
  ASSERT_TRUE(host->tap(By::text(text(Key::windowsKeysResetExcluded))));
  EXPECT_EQ(keys->excludedBundleIDs().size(), WindowsKeysContext::defaultExcludedBundleIDs.size());
}

TEST_F(KeyboardPaneTest, ALongIdentifierKeepsToOneLineInsideTheCard) {
  // An identifier about 170 characters long, far wider than the card.
  const std::string longID = "com.example." + std::string(150, 'x') + ".Helper";
  ASSERT_TRUE(defaults->set(WindowsKeysController::excludedKey, platform::PlistValue::Array{"org.gone.App", longID}));
  keys = WindowsKeysController::create({.tap = tap,
                                        .accessibilityGranted = [] { return true; },
                                        .requestAccessibility = [] {},
                                        .cutNotice = std::make_shared<NoCutNotice>(),
                                        .settings = defaults});
  show();
  openExcluded();
  const auto shortRow = find(By::text("org.gone.App"));
  const auto longRow = find(By::text(longID));
  ASSERT_TRUE(shortRow && longRow);
  // The long row keeps the short row's height, so it stays on one line, and it ends before its
  // remove button starts.
  EXPECT_EQ(longRow->frame.height, shortRow->frame.height);
  EXPECT_LT(longRow->frame.maxX(), find(By::identifier("windowsKeys.remove." + longID))->frame.x);
}

TEST(ExcludedAppName, IsTheBundlesFileNameWithoutAppOrTheIdentifier) {
  platform::Workspace workspace;
  controlOf(workspace).installApplication("com.example.a", "/Applications/Mail.app");
  controlOf(workspace).installApplication("com.example.b", "/Applications/My.app Tools.app/");
  controlOf(workspace).installApplication("com.example.c", "/Applications/com.example.c");
  const struct {
    const char* bundleID;
    const char* name;
  } cases[] = {
      {"com.example.a", "Mail"},
      {"com.example.b", "My Tools"},
      {"com.example.c", "com.example.c"},
      {"com.example.none", "com.example.none"},
  };
  for (const auto& c : cases) EXPECT_EQ(excludedAppName(&workspace, c.bundleID), c.name) << c.bundleID;
  EXPECT_EQ(excludedAppName(nullptr, "com.example.a"), "com.example.a");
}

// The mode is first read as true. It is then made unreadable and refusing, so `set(false)` fails.
// Once the pane is on screen, the box is disabled but still shows the last value it read (true),
// and the unavailable text replaces the failure.
TEST_F(KeyboardPaneTest, AnUnreadableModeShowsADisabledCheckboxWithItsValueAndNoFailure) {
  mode->standard = true;
  functionKeys->refresh();
  mode->readable = false;
  mode->refuses = true;
  functionKeys->set(false);
  ASSERT_TRUE(functionKeys->failed());
  show();
  const auto box = find(By::identifier("functionKeys.standard"));
  EXPECT_FALSE(box->isEnabled);
  EXPECT_EQ(box->isOn, true);
  EXPECT_TRUE(shows(Key::fnKeysUnavailable));
  EXPECT_FALSE(shows(Key::fnKeysFailed)) << "coming on screen read the mode again";
  pane_shots::write(*host, "ToolPanes", "keyboard-function-keys-unavailable");
}

// A refused switch-on leaves the box off and shows the failure in orange. The failure remains
// until the card is taken off screen and shown again.
TEST_F(KeyboardPaneTest, ARefusedChangeShowsTheFailureUntilTheCardComesBack) {
  show();
  mode->refuses = true;
  ASSERT_TRUE(host->setOn(By::identifier("functionKeys.standard"), true));
  EXPECT_EQ(find(By::identifier("functionKeys.standard"))->isOn, false);
  const auto failure = find(By::text(text(Key::fnKeysFailed)));
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->foreground, Environment{}.resolve(platform::views::Color::orange));
  pane_shots::write(*host, "ToolPanes", "keyboard-function-keys-failed");

  // Two rebuilds take the card off screen and then bring it back, which clears the failure text.
  shown = false;
  host->rebuild();
  shown = true;
  host->rebuild();
  EXPECT_FALSE(shows(Key::fnKeysFailed));
}

}  // namespace
}  // namespace pommelbox::pro_testing
