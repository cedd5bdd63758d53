// The Drawer pane of the settings window through a headless host whose keys
// go through the app's monitors, over a coordinator with the drawer's own
// hot-key group on the simulated system.

#include "PommelboxUI/Drawer/DrawerPane.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Platform/AppKit/GlobalHotKeysControl.h"
#include "Platform/AppKit/OpenPanelControl.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Foundation/Paths.h"
#include "Platform/Views/ViewHost.h"
#include "PommelboxCore/Keys/ModifierKey.h"
#include "PommelboxUI/Drawer/DrawerCoordinator.h"
#include "PommelboxUI/Drawer/DrawerFixture.h"
#include "PommelboxUI/Drawer/DrawerPresenting.h"
#include "PommelboxUI/Drawer/DrawerSettings.h"
#include "PommelboxUI/Drawer/PointerWatcher.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/L10n/L10nControl.h"
#include "PommelboxUI/PaneShots.h"
#include "PommelboxUI/Pro/ProController.h"
#include "PommelboxUI/Shared/HotKeyCenter.h"
#include "Support/ClickReach.h"
#include "Support/ImageAccessibility.h"

namespace pommelbox::drawer_pane_tests {
namespace {

using drawer_fixture::DrawerModels;
using L10n::Key;
using platform::views::By;
using platform::views::Role;
using platform::views::ViewHost;
using MK = ModifierKey;

struct NoPresenter final : DrawerPresenting {
  bool isShown() const override { return false; }
  std::optional<ScreenRect> frame() const override { return std::nullopt; }
  void show(DrawerTriggerKind, const DrawerScreen&, bool) override {}
  void hide() override {}
};

class DrawerPaneTest : public ::testing::Test {
 protected:
  // The main thread is bound before start builds anything. The settings sit on standard defaults,
  // which are ephemeral in these services.
  DrawerPaneTest() {
    services.bindMainThread();
    start(std::make_shared<DrawerSettings>(services.standardDefaults()));
  }
  // Runs before any member is destroyed, so the pane's views, built by a closure that reads this,
  // go before the coordinator and the models.
  ~DrawerPaneTest() override { host.reset(); }

  // Can be called again with other settings. The old host goes first, then a new coordinator is
  // made, and its start() runs before the new pane is built over it.
  void start(std::shared_ptr<DrawerSettings> settings) {
    host.reset();
    // The HotKeyCenter gets its own signature and the shared reservations. pro is initialised
    // before the constructor body calls start, so its keys are already reserved when recording
    // checks them. The environment reports no screen, the origin as the mouse, time zero, no drag
    // and no button, and it drops scheduled work, so nothing fires on its own.
    coordinator = DrawerCoordinator::create(std::move(settings), std::make_shared<NoPresenter>(),
                                            PointerWatcher::create(services.eventMonitors()),
                                            HotKeyCenter::create(*platform::fourCharCode("PDRW"), services.hotKeys()),
                                            {.screenUnderMouse = [] { return std::nullopt; },
                                             .mouseLocation = [] { return ScreenPoint{}; },
                                             .now = [] { return 0.0; },
                                             .isDraggingFiles = [] { return false; },
                                             .buttonDown = [] { return false; },
                                             .schedule = [](double, std::function<void()>) {},
                                             .mainQueue = &services.mainQueue(),
                                             .reservations = reservations});
    coordinator->start();
    // The closure runs again on each rebuild, so it always reads the current coordinator and
    // models.
    host = std::make_unique<ViewHost>(platform::views::Size{700, 2400}, [this] {
      // systemConflict treats key codes 49 and 0 as taken by the system whatever the modifiers;
      // the recording test relies on both.
      return DrawerPane({.drawer = coordinator,
                         .search = models.service,
                         .searchSettings = models.service->settings(),
                         .notes = models.settings,
                         .watcher = models.watcher,
                         .clipboard = models.clipboard,
                         .monitors = services.eventMonitors(),
                         .systemConflict = [](const ShortcutKey& key) { return key.keyCode == 49 || key.keyCode == 0; },
                         .choose =
                             [this](const platform::OpenPanel::Request& request) {
                               // The app comes forward before the open panel runs; the folder test
                               // checks this.
                               services.windowServer()->activate();
                               return services.openPanel()->runModal(request);
                             },
                         .workspace = services.workspace(),
                         .now = [this] { return clock.now(); },
                         .locale = "en_US"});
    });
    // Keys pressed on the host pass through the app's event monitors, where the recorder reads
    // them.
    host->routeKeysThrough(services.eventMonitors());
  }
  DrawerSettings& settings() { return *coordinator->settings(); }
  // Runs main-queue work due by now without moving the clock.
  void settle() { services.mainRunLoop().runUntil(clock.now()); }
  // Finds a button by its English text; returns false when no such button is found.
  bool tap(Key key) { return host->tap(By::text(L10n::t(key)).withRole(Role::button)); }
  std::optional<std::string> shown(Key key) {
    const auto node = host->find(By::text(L10n::t(key)));
    return node ? std::optional(node->text) : std::nullopt;
  }
  bool hasText(const std::string& text) { return host->find(By::text(text)).has_value(); }
  // Records a key through the pane's Change button.
  void record(std::uint16_t keyCode, ModifierSet held) {
    // An ASSERT failure here returns from record only, and the calling test goes on. Every caller
    // turns the drawer on first, since the first test shows Change disabled while the drawer is
    // off.
    ASSERT_TRUE(tap(Key::shortcutChange));
    ASSERT_TRUE(hasText(L10n::t(Key::shortcutPress)));
    // flagsFor turns the held modifiers into event flags; an empty set sends the bare key.
    host->pressKey(keyCode, flagsFor(held));
    settle();
  }

  // Keeps English for the whole test, so L10n::t and the pane's words agree.
  L10n::Override english{L10nLanguage::en};
  platform::ManualClock clock{1700000000};
  // Ephemeral defaults keep settings from carrying over between tests.
  platform::PlatformServices services{{.clock = &clock, .ephemeralDefaults = true}};
  testing_support::TempDir dir;
  // Declared after services and dir, which it uses; the same manual clock stamps its stores.
  DrawerModels models{services, dir, DrawerModels::Search::ready, [this] { return clock.now(); }};
  std::shared_ptr<HotKeyReservations> reservations = HotKeyReservations::create();
  // The window actions and focus dimming, whose keys the drawer's must not
  // take, hold them in the same registry.
  std::shared_ptr<ProController> pro = [this] {
    // The lambda lets the null services take the shared reservations before create registers
    // anything.
    auto d = ProController::nullServices(services.standardDefaults(), services.mainRunLoop());
    d.reservations = reservations;
    return ProController::create(std::move(d));
  }();
  std::shared_ptr<DrawerCoordinator> coordinator;
  std::unique_ptr<ViewHost> host;
};

TEST_F(DrawerPaneTest, TheTriggerRowsWaitForTheDrawerAndTheHotKeyRowForItsTrigger) {
  const auto enabled = [this](const std::string& identifier) {
    return host->find(By::identifier(identifier))->isEnabled;
  };
  // With the drawer off by default, the trigger rows and Change are disabled, while both enable
  // switches stay usable.
  EXPECT_FALSE(enabled("drawer.trigger.topLeft")) << "disabled while the drawer is off";
  EXPECT_FALSE(host->find(By::text(L10n::t(Key::shortcutChange)).withRole(Role::button))->isEnabled);
  EXPECT_TRUE(host->find(By::text(L10n::t(Key::drawerEnable)).withRole(Role::toggle))->isEnabled);
  EXPECT_TRUE(host->find(By::text(L10n::t(Key::searchEnable)).withRole(Role::toggle))->isEnabled);
  EXPECT_TRUE(hasText("Left Control + Left Option + D")) << "the default before anything is stored";

  ASSERT_TRUE(host->setOn(By::text(L10n::t(Key::drawerEnable)), true));
  EXPECT_TRUE(settings().enabled());
  EXPECT_TRUE(enabled("drawer.trigger.topLeft"));
  // Choosing topRight removes the Change button and shows the chosen-row image in its row.
  ASSERT_TRUE(host->tap(By::identifier("drawer.trigger.topRight")));
  EXPECT_EQ(settings().trigger(), DrawerTriggerKind::topRight);
  EXPECT_FALSE(host->find(By::text(L10n::t(Key::shortcutChange))));
  EXPECT_TRUE(host->find(By::text("largecircle.fill.circle")));

  // The whole row takes the click, not only its words.
  const auto row = host->find(By::identifier("drawer.trigger.hotkey"));
  // Clicks five points in from the right edge at half height, well away from the row's label.
  ASSERT_TRUE(host->click({row->frame.maxX() - 5, row->frame.y + row->frame.height / 2}));
  EXPECT_EQ(settings().trigger(), DrawerTriggerKind::hotkey);
  EXPECT_TRUE(host->find(By::text(L10n::t(Key::shortcutChange))));
}

TEST_F(DrawerPaneTest, RecordingTheHotKeyChecksPolicySystemAndTheToolsKeysInThatOrder) {
  // The drawer is on and the main queue settled before any recording starts.
  settings().setEnabled(true);
  settle();
  // Each refused case leaves the default in force. The right-side modifiers are refused like the
  // left ones, so the clash check ignores the side. Key 0 is in systemConflict, yet Shift alone
  // gives shortcutNotAllowed, because policy is checked before the system. Key 40 with
  // Control-Option is stored and shows as K.
  const struct {
    const char* name;
    std::uint16_t key;
    ModifierSet held;
    std::optional<Key> message;
    ShortcutKey inForce;
  } cases[] = {
      {"a window action's key",
       123,
       {MK::leftControl, MK::leftOption},
       Key::shortcutDuplicate,
       DrawerSettings::defaultHotkey},
      {"its right-side variant",
       123,
       {MK::rightControl, MK::rightOption},
       Key::shortcutDuplicate,
       DrawerSettings::defaultHotkey},
      {"focus dimming's", 3, {MK::leftControl, MK::leftOption}, Key::shortcutDuplicate, DrawerSettings::defaultHotkey},
      {"the system's", 49, {MK::leftCommand}, Key::shortcutSystemConflict, DrawerSettings::defaultHotkey},
      {"policy before the system", 0, {MK::leftShift}, Key::shortcutNotAllowed, DrawerSettings::defaultHotkey},
      {"a good one", 40, {MK::leftControl, MK::leftOption}, std::nullopt, {40, {MK::leftControl, MK::leftOption}}},
  };
  // The cases run in order over one pane, each starting a new recording.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    record(c.key, c.held);
    EXPECT_FALSE(hasText(L10n::t(Key::shortcutPress))) << "the recording ended";
    // Exactly one refusal text shows for each refused case, and none for the good one.
    for (const Key refusal : {Key::shortcutDuplicate, Key::shortcutSystemConflict, Key::shortcutNotAllowed})
      EXPECT_EQ(hasText(L10n::t(refusal)), c.message == refusal);
    EXPECT_EQ(settings().hotkey(), c.inForce);
  }
  // Escape alone ends a recording with nothing changed and no message.
  record(53, {});
  // Key 40 is still in force from the last case, so this check depends on the case order.
  EXPECT_EQ(settings().hotkey(), (ShortcutKey{40, {MK::leftControl, MK::leftOption}}));
  EXPECT_TRUE(hasText("Left Control + Left Option + K"));

  // Reset after a refusal clears the message and shows the default.
  record(123, {MK::leftControl, MK::leftOption});
  // Key 123 with Control-Option clashes again, which gives Reset a message to clear.
  ASSERT_TRUE(hasText(L10n::t(Key::shortcutDuplicate)));
  ASSERT_TRUE(tap(Key::shortcutReset));
  EXPECT_FALSE(hasText(L10n::t(Key::shortcutDuplicate)));
  EXPECT_TRUE(hasText("Left Control + Left Option + D"));
}

TEST_F(DrawerPaneTest, AKeyTakenElsewhereIsStoredButSaysItDoesNotWork) {
  settings().setEnabled(true);
  settle();
  EXPECT_FALSE(hasText(L10n::t(Key::drawerHotkeyFailed)));
  // Another holder takes key 38 with these flags, so registration fails even though the settings
  // keep the key.
  controlOf(*services.hotKeys()).setHeldElsewhere(38, 0x1800, true);  // Control-Option-J
  record(38, {MK::leftControl, MK::leftOption});
  EXPECT_EQ(settings().hotkey(), (ShortcutKey{38, {MK::leftControl, MK::leftOption}}));
  EXPECT_FALSE(coordinator->hotkeyRegistered());
  EXPECT_TRUE(hasText(L10n::t(Key::drawerHotkeyFailed)));
}

TEST_F(DrawerPaneTest, AKeyTheSettingsCannotStoreSaysSoAndTheKeyInForceStays) {
  testing_support::TempHome home;
  // drawer.enabled is written through a suite and then read under the same name through foreign,
  // so the drawer starts on. Storing the recorded key fails there, so the message shows and the
  // default stays in force.
  auto user = platform::DefaultsDomain::suite("test.drawer.pane", platform::paths::preferences());
  ASSERT_TRUE(user->set("drawer.enabled", platform::PlistValue(true)));
  // start rebuilds the coordinator and host, so settings() now reads these new settings.
  start(std::make_shared<DrawerSettings>(
      platform::DefaultsDomain::foreign("test.drawer.pane", platform::paths::preferences())));
  record(40, {MK::leftControl, MK::leftOption});
  EXPECT_TRUE(hasText(L10n::t(Key::shortcutNotStored)));
  EXPECT_EQ(settings().hotkey(), DrawerSettings::defaultHotkey);
  EXPECT_TRUE(hasText("Left Control + Left Option + D"));
}

TEST_F(DrawerPaneTest, TurningRecordingOrSearchOnAsksFirstAndCancelChangesNothing) {
  // Clipboard recording starts off, so both switches are off before the loop.
  models.settings->setClipboardEnabled(false);
  const struct {
    Key toggle;
    Key confirm;
    std::function<bool()> isOn;
  } cases[] = {
      {Key::notesClipboardEnable, Key::notesClipboardConfirmButton,
       [this] { return models.settings->clipboardEnabled(); }},
      {Key::searchEnable, Key::searchEnableConfirmButton, [this] { return models.service->settings()->enabled(); }},
  };
  // Search is turned off and the service's queued work is run, so the pane starts from a settled
  // off state.
  models.service->settings()->setEnabled(false);
  models.service->refresh();
  models.serviceQueue.runAll();
  for (const auto& c : cases) {
    SCOPED_TRACE(L10n::t(c.toggle));
    // Turning a switch on only opens an alert; the switch still shows off until the user confirms.
    ASSERT_TRUE(host->setOn(By::text(L10n::t(c.toggle)), true));
    EXPECT_TRUE(host->find(By::role(Role::alert)));
    EXPECT_FALSE(c.isOn());
    EXPECT_EQ(host->find(By::text(L10n::t(c.toggle)).withRole(Role::toggle), true)->isOn, false);
    // Both alerts share the same Cancel text.
    ASSERT_TRUE(tap(Key::searchEnableConfirmCancel));
    EXPECT_FALSE(host->find(By::role(Role::alert)));
    EXPECT_FALSE(c.isOn());

    ASSERT_TRUE(host->setOn(By::text(L10n::t(c.toggle)), true));
    // Confirming turns the feature on.
    ASSERT_TRUE(tap(c.confirm));
    EXPECT_TRUE(c.isOn());
    // Off takes effect at once.
    ASSERT_TRUE(host->setOn(By::text(L10n::t(c.toggle)), false));
    EXPECT_FALSE(host->find(By::role(Role::alert)));
    EXPECT_FALSE(c.isOn());
  }
  // While recording is off its options are disabled; the switch is not.
  EXPECT_FALSE(host->find(By::text(L10n::t(Key::notesClearAll)).withRole(Role::button))->isEnabled);
}

TEST_F(DrawerPaneTest, ChosenFoldersAndAppsReachTheSettings) {
  auto& panel = controlOf(*services.openPanel());
  // Archive need not exist: the simulated open panel returns this path as chosen.
  const std::string folder = std::filesystem::weakly_canonical(dir.path()).string() + "/Archive/";
  // chooseNext answers the next open panel with this path.
  panel.chooseNext({folder});
  ASSERT_TRUE(host->find(By::text(L10n::t(Key::searchAdd))));
  ASSERT_TRUE(host->tap(By::text(L10n::t(Key::searchAdd)).withRole(Role::button)));
  EXPECT_EQ(models.service->settings()->extraIgnore(), std::vector<std::string>{folder.substr(0, folder.size() - 1)})
      << "the trailing slash goes";
  EXPECT_TRUE(services.windowServer()->isActive()) << "the app comes forward first";
  panel.cancelNext();
  ASSERT_TRUE(tap(Key::searchChoose));
  // A cancelled Choose leaves the root the fixture gave the search service.
  EXPECT_EQ(models.service->settings()->root(), models.root) << "a cancel changes nothing";
  ASSERT_EQ(panel.requests().size(), 2u);
  EXPECT_TRUE(panel.requests()[0].canChooseDirectories);
  EXPECT_FALSE(panel.requests()[0].canChooseFiles);

  // Apps: one with an identifier joins the excluded apps; one without, and
  // a cancel, add nothing.
  models.settings->setClipboardEnabled(true);
  // Clipboard recording is turned on first, since its options are disabled while it is off. The
  // helper writes an app bundle whose Info.plist is a brace-delimited dictionary of the given
  // members. Plain.app gets an empty one, so it has no identifier.
  const auto app = [this](const std::string& name, const std::string& members) {
    const std::string path = dir.file(name);
    std::filesystem::create_directories(path + "/Contents");
    std::ofstream(path + "/Contents/Info.plist") << "{" << members << "}";
    return path;
  };
  const auto before = models.settings->excludedApps.get();
  panel.chooseNext({app("Plain.app", "")});
  ASSERT_TRUE(tap(Key::notesExcludedAppsAdd));
  panel.cancelNext();
  ASSERT_TRUE(tap(Key::notesExcludedAppsAdd));
  // Neither the app without an identifier nor the cancel changed the list.
  EXPECT_EQ(models.settings->excludedApps.get(), before);
  panel.chooseNext({app("Notes.app", "\"CFBundleIdentifier\": \"com.example.notes\"")});
  ASSERT_TRUE(tap(Key::notesExcludedAppsAdd));
  EXPECT_EQ(models.settings->excludedApps.get().back(), "com.example.notes");
  EXPECT_TRUE(hasText("com.example.notes"));
  // The last panel asked for one application, starting in /Applications.
  const auto& request = panel.requests().back();
  EXPECT_EQ(request.allowedContentTypes, std::vector<std::string>{platform::OpenPanel::applicationType});
  EXPECT_EQ(request.directory, "/Applications");
  EXPECT_FALSE(request.allowsMultipleSelection);
}

TEST_F(DrawerPaneTest, Pictures) {
  // The drawer is on and both features are off, so each switch raises its alert for a picture.
  settings().setEnabled(true);
  models.settings->setClipboardEnabled(false);
  models.service->settings()->setEnabled(false);
  models.service->refresh();
  models.serviceQueue.runAll();
  settle();
  host->setSize({720, 1500});
  pane_shots::write(*host, "Drawer", "pane");
  ASSERT_TRUE(host->setOn(By::text(L10n::t(Key::notesClipboardEnable)), true));
  pane_shots::write(*host, "Drawer", "pane-clipboard-alert");
  // Cancelling the clipboard alert lets the search alert get its own picture.
  ASSERT_TRUE(tap(Key::searchEnableConfirmCancel));
  ASSERT_TRUE(host->setOn(By::text(L10n::t(Key::searchEnable)), true));
  pane_shots::write(*host, "Drawer", "pane-search-alert");
}

// The pane with every row it can show, and each of its alerts, in both
// languages: every control takes a click anywhere in its frame, and no
// image is read aloud without words of its own (the trigger rows' circles
// say which is chosen: the row says it instead).
TEST_F(DrawerPaneTest, EveryControlTakesItsClicksAndNoImageIsReadWithoutWords) {
  settings().setEnabled(true);
  settings().setTrigger(DrawerTriggerKind::hotkey);
  models.settings->setClipboardEnabled(false);
  models.service->settings()->setEnabled(false);
  models.service->refresh();
  models.serviceQueue.runAll();
  settle();
  // Reports every fault through ADD_FAILURE, so one pass lists all faults instead of stopping at
  // the first.
  const auto expectSound = [this](const std::string& what) {
    for (const std::string& fault : layout_checks::clickHoles(*host)) ADD_FAILURE() << what << ": " << fault;
    for (const std::string& fault : layout_checks::unlabelledImages(*host)) ADD_FAILURE() << what << ": " << fault;
  };
  for (const L10nLanguage language : allL10nLanguages) {
    // The override holds for this iteration only; rebuild reruns the pane closure in that
    // language.
    L10n::Override texts(language);
    host->rebuild();
    const std::string in = " (" + std::string(toRaw(language)) + ")";
    expectSound("pane" + in);
    // Only the chosen trigger row carries the selected value; the other rows carry none.
    EXPECT_EQ(host->find(By::identifier("drawer.trigger.hotkey"))->accessibilityValue, L10n::t(Key::selected)) << in;
    EXPECT_EQ(host->find(By::identifier("drawer.trigger.notch"))->accessibilityValue, std::nullopt) << in;
    for (const Key toggle : {Key::notesClipboardEnable, Key::searchEnable}) {
      ASSERT_TRUE(host->setOn(By::text(L10n::t(toggle)), true));
      ASSERT_TRUE(host->find(By::role(Role::alert)));
      expectSound(L10n::t(toggle) + " alert" + in);
      // Cancel closes the alert and leaves the feature off, so the next switch starts clean.
      ASSERT_TRUE(tap(Key::searchEnableConfirmCancel));
    }
  }
}

TEST(DrawerPaneWithoutADrawer, ShowsOnlyItsTitle) {
  L10n::Override english{L10nLanguage::en};
  // With no options at all, the pane has nothing but its title.
  ViewHost host({700, 400}, [] { return DrawerPane({}); });
  EXPECT_EQ(host.texts(), std::vector<std::string>{L10n::t(Key::tabDrawer)});
}

}  // namespace
}  // namespace pommelbox::drawer_pane_tests
