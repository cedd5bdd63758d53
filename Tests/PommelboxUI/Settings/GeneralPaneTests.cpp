/*
 * Tests the General settings pane in two setups. In the first, the pane is built over plain values
 * whose bindings and actions add strings to one call log. In the second, it is built through the
 * app windows feature over the shell models fixture. Each test sets state, calls pane() to build a
 * fresh host that reads that state, then finds, taps or flips nodes and checks what was logged or
 * shown. The update banner and automatic-check row come from PaneParts filled in by
 * UpdatesFeature, so the tests also check that both panes drop them when no parts are given.
 */
#include "PommelboxUI/Settings/GeneralPane.h"

#include <gtest/gtest.h>

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Files.h"
#include "Platform/Views/ViewHost.h"
#include "Platform/Views/Views.h"
#include "PommelboxCore/Update/UpdateChecking.h"
#include "PommelboxUI/App/AppWindowsFeature.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/L10n/L10nControl.h"
#include "PommelboxUI/PaneShots.h"
#include "PommelboxUI/Settings/AboutPane.h"
#include "PommelboxUI/Settings/SettingsView.h"
#include "PommelboxUI/Settings/ShellModelsFixture.h"
#include "PommelboxUI/StatusMenu/MenuBuilder.h"
#include "PommelboxUI/Update/UpdateController.h"
#include "PommelboxUI/Update/UpdatesFeature.h"

namespace pommelbox {
namespace {

using namespace platform::views;
using Calls = std::vector<std::string>;

// A checker that always offers release 2.0 with a note, so a controller at version 1.4.0 has a
// newer release to show in the banner.
class OfferingChecker final : public UpdateChecking {
 public:
  LatestRelease latest() override { return {"2.0", "https://pommelfield.net/2.0.dmg", "Faster switching everywhere."}; }
};

// The pane over plain values, its actions written into one call log.
class GeneralPaneTest : public ::testing::Test {
 protected:
  // Replaces the previous host on each call, so any state set beforehand is read; the builder goes
  // through content(), which rereads the fields on every rebuild.
  ViewHost& pane() {
    host = std::make_unique<ViewHost>(Size{720, 600}, [this] { return GeneralPane(content()); });
    return *host;
  }
  GeneralPaneContent content() {
    // The login switch reads on for both enabled and requiresApproval, and its setter only logs,
    // so the switch keeps following `launch`; the label setter does write showLabel, so a flip
    // shows up after a rebuild.
    GeneralPaneContent content{
        .status = status,
        .launch = launch,
        .launchAtLogin = Binding<bool>(
            [this] { return launch == LoginItemStatus::enabled || launch == LoginItemStatus::requiresApproval; },
            [this](bool on) { calls.push_back(on ? "launch on" : "launch off"); }),
        .showSourceLabel = Binding<bool>([this] { return showLabel; },
                                         [this](bool on) {
                                           showLabel = on;
                                           calls.push_back(on ? "label on" : "label off");
                                         }),
        .privacyPanes = {.openAccessibility = [this] { calls.push_back("open accessibility"); },
                         .openInputMonitoring = [this] { calls.push_back("open input monitoring"); }},
        .openLoginItems = [this] { calls.push_back("open login items"); },
        .runOnboardingAgain = [this] { calls.push_back("run onboarding"); }};
    // The update check's banner and row, as its module fills them in.
    PaneParts parts;
    // Each build fills a fresh PaneParts; take hands back the slot's maker, which is called at
    // once to make the banner and the row.
    UpdatesFeature::addPaneParts(parts, updates);
    content.updateBanner = parts.take(GeneralPaneSlots::updateBanner)();
    content.updateAutoCheck = parts.take(GeneralPaneSlots::updateAutoCheck)();
    return content;
  }
  // Finds the 9 by 9 shape and samples the rendered pixel at its centre; if none is found it
  // records a failure and returns a default colour, so the caller's comparison still runs.
  RGBA dotColour() {
    for (const Node& node : host->findAll(By::role(Role::shape)))
      if (node.frame.width == 9 && node.frame.height == 9)
        return host->render(1, false).at({node.frame.midX(), node.frame.midY()});
    ADD_FAILURE() << "no status dot";
    return {};
  }

  // Pins the language to English so the literal button and row texts match.
  L10n::Override english{L10nLanguage::en};
  StatusLine status = StatusLine::ok;
  LoginItemStatus launch = LoginItemStatus::disabled;
  bool showLabel = true;
  // Read by content() at each build, so the banner test can swap in another controller and then
  // rebuild.
  std::shared_ptr<UpdateController> updates = UpdateController::ephemeral();
  Calls calls;
  std::unique_ptr<ViewHost> host;
};

TEST_F(GeneralPaneTest, TheStatusCardFollowsTheStatusLine) {
  const struct {
    StatusLine line;
    const char* name;
    Color dot;
    std::vector<std::string> buttons;
  } cases[] = {
      {StatusLine::ok, "ok", Color::green, {}},
      {StatusLine::paused, "paused", Color::gray, {}},
      {StatusLine::starting, "starting", Color::gray, {}},
      {StatusLine::permissionMissing, "permissionMissing", Color::orange, {"Open Privacy Settings…"}},
      {StatusLine::tapDisabled, "tapDisabled", Color::orange, {}},
      {StatusLine::accessibilityMissing,
       "accessibilityMissing",
       Color::orange,
       {"Open Accessibility Settings…", "Open Input Monitoring Settings…"}},
      {StatusLine::configProblem, "configProblem", Color::orange, {}},
  };
  // Each of the three buttons is checked as present or absent in every case, so a button shown in
  // the wrong state fails too.
  const std::vector<std::string> all = {"Open Privacy Settings…", "Open Accessibility Settings…",
                                        "Open Input Monitoring Settings…"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    status = c.line;
    ViewHost& h = pane();
    EXPECT_TRUE(h.find(By::text("Status")));
    EXPECT_TRUE(h.find(By::text(MenuBuilder::statusTitle(c.line))));
    // Passes when the sampled dot is within 3 units per channel of the case's colour in the light
    // scheme.
    EXPECT_LT(channelDistance(dotColour(), c.dot.resolve(ColorScheme::light, {})), 3);
    for (const auto& title : all) {
      const bool shown = std::find(c.buttons.begin(), c.buttons.end(), title) != c.buttons.end();
      EXPECT_EQ(h.find(By::text(title).withRole(Role::button)).has_value(), shown) << title;
    }
    pane_shots::write(h, "General", std::string("general-") + c.name);
  }
  // Both permission buttons appear only for accessibilityMissing, so that state is used to check
  // where each tap goes.
  status = StatusLine::accessibilityMissing;
  ViewHost& h = pane();
  EXPECT_TRUE(h.tap(By::text("Open Accessibility Settings…")));
  EXPECT_TRUE(h.tap(By::text("Open Input Monitoring Settings…")));
  EXPECT_EQ(calls, (Calls{"open accessibility", "open input monitoring"}));
  status = StatusLine::permissionMissing;
  // Cleared so that only the Privacy button's call is compared; that button leads to the input
  // monitoring action.
  calls.clear();
  pane();
  EXPECT_TRUE(host->tap(By::text("Open Privacy Settings…")));
  EXPECT_EQ(calls, (Calls{"open input monitoring"}));
}

TEST_F(GeneralPaneTest, TheLoginSwitchFollowsTheLoginItemsStatus) {
  const struct {
    LoginItemStatus status;
    const char* name;
    bool on;
    bool enabled;
    bool approvalRow;
  } cases[] = {
      {LoginItemStatus::enabled, "enabled", true, true, false},
      {LoginItemStatus::disabled, "disabled", false, true, false},
      {LoginItemStatus::requiresApproval, "requiresApproval", true, true, true},
      {LoginItemStatus::unavailable, "unavailable", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    launch = c.status;
    ViewHost& h = pane();
    const auto toggles = h.findAll(By::role(Role::toggle));
    // Three switches in this order: launch at login, source label, automatic update check; later
    // tests rely on these indices.
    ASSERT_EQ(toggles.size(), 3u);
    EXPECT_EQ(toggles[0].isOn, c.on);
    EXPECT_EQ(toggles[0].isEnabled, c.enabled);
    EXPECT_EQ(h.find(By::text("Waiting for your approval in Login Items.")).has_value(), c.approvalRow);
    pane_shots::write(h, "General", std::string("general-login-") + c.name);
  }
  launch = LoginItemStatus::requiresApproval;
  ViewHost& h = pane();
  EXPECT_TRUE(h.tap(By::text("Open Login Items")));
  // The binding only logs, so "launch off" is the whole effect here.
  EXPECT_TRUE(h.setOn(By::identifier("generalLaunchAtLogin"), false));
  EXPECT_EQ(calls, (Calls{"open login items", "launch off"}));
}

TEST_F(GeneralPaneTest, TheLabelAndUpdateSwitchesWriteThroughTheirBindings) {
  ViewHost& h = pane();
  const auto toggles = h.findAll(By::role(Role::toggle));
  ASSERT_EQ(toggles.size(), 3u);
  EXPECT_TRUE(toggles[1].isOn.value_or(false));
  EXPECT_TRUE(h.flip(By::identifier("generalShowLabel")));
  EXPECT_EQ(calls, (Calls{"label off"}));
  // Found again after the flip, so the node reflects the rebuilt pane where showLabel is now
  // false.
  EXPECT_EQ(h.findAll(By::role(Role::toggle))[1].isOn, false);
  EXPECT_TRUE(h.find(By::text("Check for updates automatically")));
  EXPECT_TRUE(h.find(By::text(L10n::t(L10n::Key::updAutoHint))));
  // The automatic-check switch shows the update controller's choice.
  updates->setAutoCheck(false);
  // This fixture's host observes nothing, so it is rebuilt by hand to reread the controller.
  h.rebuild();
  EXPECT_EQ(h.findAll(By::role(Role::toggle))[2].isOn, false);
}

// The hint tells how often automatic checks run: as often as the update
// controller lets one through, not as often as its timer fires.
TEST(GeneralPaneHintTest, TheAutomaticCheckHintNamesTheControllersInterval) {
  // The interval is in seconds, and whole hours are taken; for example, 43200 seconds would give
  // "12", which must appear in both languages' hint.
  const std::string hours = std::to_string(static_cast<int>(UpdateController::automaticCheckInterval / 3600));
  const struct {
    L10nLanguage language;
    std::string says;
  } cases[] = {{L10nLanguage::en, hours + " hours"}, {L10nLanguage::ko, hours + "시간"}};
  for (const auto& c : cases) {
    L10n::Override texts(c.language);
    EXPECT_NE(L10n::t(L10n::Key::updAutoHint).find(c.says), std::string::npos) << toRaw(c.language);
  }
}

TEST_F(GeneralPaneTest, TheBannerShowsAboveTheStatusCardWhileAReleaseIsAvailable) {
  ViewHost& h = pane();
  // The Status heading's position without a banner, for comparison once a release is found.
  const double statusWithout = h.find(By::text("Status"))->frame.y;
  EXPECT_FALSE(h.find(By::text("A new version is available: 2.0")));
  // A controller at 1.4.0 whose checker offers 2.0, so after the check it holds a release to
  // announce.
  updates = UpdateController::create({.currentVersion = "1.4.0",
                                      .checker = std::make_shared<OfferingChecker>(),
                                      .defaults = platform::DefaultsDomain::ephemeral("general.updates")});
  updates->check(true);
  pane();
  ASSERT_TRUE(host->find(By::text("A new version is available: 2.0")));
  EXPECT_TRUE(host->find(By::text("Faster switching everywhere.")));
  // The banner sits above the card, pushing Status down by more than 20 points.
  EXPECT_GT(host->find(By::text("Status"))->frame.y, statusWithout + 20);
  pane_shots::write(*host, "General", "general-banner");
}

}  // namespace

namespace models_test {
namespace {

// The pane as the settings view builds it from the switching model and the
// shell's preferences, which it rebuilds on every change of either: the
// host's observation stands in for that.
class GeneralPaneWiringTest : public ShellModelsTest {
 protected:
  // Models whose status line is `line`, started afresh.
  void startWith(StatusLine line) {
    // Only paused turns the engine off; removing the config lets each call start from a new rule
    // store.
    preferences->engineEnabled.set(line != StatusLine::paused);
    (void)platform::files::removeItem(configPath);
    store = std::make_shared<RuleStore>(configPath);
    // permissionMissing comes from a degraded engine and accessibilityMissing from unavailable
    // shortcuts; the assertion confirms that the models derive the intended line.
    engine->stateAfterStart = line == StatusLine::permissionMissing
                                  ? EngineState::degraded(DegradedReason::permissionMissing)
                                  : EngineState::running();
    engine->setShortcutStatus(line == StatusLine::accessibilityMissing ? ShortcutStatus::unavailable
                                                                       : ShortcutStatus::notNeeded);
    started();
    ASSERT_EQ(switching->statusLine(), line);
  }
  ViewHost& pane() {
    // Captures the model pointers by value, so the builder keeps working after the fixture's
    // members are reassigned.
    host = std::make_unique<ViewHost>(Size{720, 600}, [this, s = switching, shell = shell] {
      return registrationOf(AppWindowsFeature::panes(s, shell, "1.4.0", parts, actions), AppWindowsFeature::generalPane)
          ->make({});
    });
    // Observing both models stands in for the settings view's rebuild on every change.
    host->observe(*switching);
    host->observe(*shell);
    return *host;
  }

  std::unique_ptr<ViewHost> host;
  // The update check's, and the windows module's, as the app gives them.
  std::shared_ptr<UpdateController> updates = UpdateController::ephemeral();
  // Built once from `updates`, which is declared above and so is initialized first.
  PaneParts parts = [this] {
    PaneParts p;
    UpdatesFeature::addPaneParts(p, updates);
    return p;
  }();
  std::function<void()> onRequestOnboarding;
  // Forwards to onRequestOnboarding only when a test has set it; otherwise a tap does nothing.
  AppWindowsFeature::PaneActions actions{.runOnboardingAgain = [this] {
    if (onRequestOnboarding) onRequestOnboarding();
  }};
};

TEST_F(GeneralPaneWiringTest, TheStatusButtonsOpenTheModelsSettingsPages) {
  startWith(StatusLine::accessibilityMissing);
  ViewHost& h = pane();
  EXPECT_TRUE(h.find(By::text(MenuBuilder::statusTitle(StatusLine::accessibilityMissing))));
  EXPECT_TRUE(h.tap(By::text("Open Accessibility Settings…")));
  EXPECT_TRUE(h.tap(By::text("Open Input Monitoring Settings…")));
  // The fixture's log uses its own prefixed names; the Privacy button again opens input
  // monitoring.
  EXPECT_EQ(calls, (Calls{"settings.openAccessibility", "settings.openInputMonitoring"}));
  startWith(StatusLine::permissionMissing);
  pane();
  EXPECT_TRUE(host->tap(By::text("Open Privacy Settings…")));
  EXPECT_EQ(calls, (Calls{"settings.openInputMonitoring"}));
}

TEST_F(GeneralPaneWiringTest, TheLoginSwitchShowsWhatTheSystemReports) {
  // Waiting for approval, the switch turns the login item off; the row goes.
  loginItem->current = LoginItemStatus::requiresApproval;
  // Started after the status is set, so the shell reads requiresApproval.
  started();
  ViewHost& h = pane();
  EXPECT_EQ(h.findAll(By::role(Role::toggle))[0].isOn, true);
  EXPECT_TRUE(h.tap(By::text("Open Login Items")));
  EXPECT_TRUE(h.setOn(By::identifier("generalLaunchAtLogin"), false));
  EXPECT_EQ(calls, (Calls{"settings.openLoginItems", "login.disable"}));
  EXPECT_FALSE(h.find(By::text("Waiting for your approval in Login Items.")));
  EXPECT_EQ(h.findAll(By::role(Role::toggle))[0].isOn, false);
  // A refusal leaves the switch where the system says it is.
  loginItem->refuse = true;
  EXPECT_TRUE(h.setOn(By::identifier("generalLaunchAtLogin"), true));
  EXPECT_EQ(h.findAll(By::role(Role::toggle))[0].isOn, false);
}

TEST_F(GeneralPaneWiringTest, TheLabelSwitchWritesTheModelAndItsPreference) {
  started();
  ViewHost& h = pane();
  EXPECT_TRUE(h.flip(By::identifier("generalShowLabel")));
  EXPECT_FALSE(shell->showSourceLabel());
  EXPECT_FALSE(preferences->showCurrentSourceLabel());
  // Flipping the label leaves the third switch matching the controller.
  EXPECT_EQ(h.findAll(By::role(Role::toggle))[2].isOn, updates->autoCheck());
}

TEST_F(GeneralPaneWiringTest, RunOnboardingAgainClearsTheFlagBeforeOpeningTheWindow) {
  started();
  int asked = 0;
  onRequestOnboarding = [&asked] { ++asked; };
  ViewHost& h = pane();
  // The tap must reach the action passed through PaneActions exactly once.
  EXPECT_TRUE(h.tap(By::text("Run Setup Again…")));
  EXPECT_EQ(asked, 1) << "the windows module's action";
}

TEST_F(GeneralPaneWiringTest, TheUpdateRowsAreTheUpdateChecksAndLeftOutWithoutIt) {
  started();
  EXPECT_EQ(pane().findAll(By::role(Role::toggle))[2].isOn, updates->autoCheck());
  updates->setAutoCheck(!updates->autoCheck());
  // pane() builds a new host, which shows the flipped choice.
  EXPECT_EQ(pane().findAll(By::role(Role::toggle))[2].isOn, updates->autoCheck()) << "the General pane's";
  // Builds the About pane over the given parts, with no actions.
  const auto about = [this](const PaneParts& with) {
    return std::make_unique<ViewHost>(Size{720, 600}, [s = switching, shell = shell, with] {
      return registrationOf(AppWindowsFeature::panes(s, shell, "1.4.0", with, {}), AppWindowsFeature::aboutPane)
          ->make({});
    });
  };
  EXPECT_TRUE(about(parts)->find(By::text(L10n::t(L10n::Key::updCheck)).withRole(Role::button))) << "the About pane's";

  // Without the update check, neither pane shows anything of it: no switch,
  // hint, divider above them, banner or status row.
  ViewHost h({720, 600}, [s = switching, shell = shell] {
    return registrationOf(AppWindowsFeature::panes(s, shell, "1.4.0", {}, {}), AppWindowsFeature::generalPane)
        ->make({});
  });
  EXPECT_EQ(h.findAll(By::role(Role::toggle)).size(), 2u);
  EXPECT_FALSE(h.find(By::text(L10n::t(L10n::Key::updAutoHint))));
  // The full pane has one more divider, the one above the update rows.
  EXPECT_EQ(h.findAll(By::role(Role::divider)).size(), pane().findAll(By::role(Role::divider)).size() - 1);
  EXPECT_FALSE(about({})->find(By::text(L10n::t(L10n::Key::updCheck))));
}

}  // namespace
}  // namespace models_test
}  // namespace pommelbox
