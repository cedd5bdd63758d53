#include "PommelboxUI/Settings/GeneralPane.h"

#include <gtest/gtest.h>

#include "Platform/Foundation/Files.h"
#include "Platform/Views/ViewHost.h"
#include "Platform/Views/Views.h"
#include "PommelboxCore/Update/UpdateChecking.h"
#include "PommelboxUI/App/AppModel.h"
#include "PommelboxUI/App/AppModelFixture.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/PaneShots.h"
#include "PommelboxUI/StatusMenu/MenuBuilder.h"
#include "PommelboxUI/Update/UpdateController.h"

namespace pommelbox::app_model_test {
namespace {

using namespace platform::views;

class OfferingChecker final : public UpdateChecking {
 public:
  LatestRelease latest() override { return {"2.0", "https://pommelfield.net/2.0.dmg", "Faster switching everywhere."}; }
};

class GeneralPaneTest : public AppModelTest {
 protected:
  // A model whose status line is `line`, started afresh.
  void startWith(StatusLine line) {
    preferences->setEngineEnabled(line != StatusLine::paused);
    (void)platform::files::removeItem(configPath);
    if (line == StatusLine::configProblem) {
      ASSERT_TRUE(platform::files::writeAtomically(configPath, "{", 0600));
    }
    store = std::make_shared<RuleStore>(configPath);
    engine->stateAfterStart = line == StatusLine::starting ? EngineState::stopped()
                              : line == StatusLine::permissionMissing
                                  ? EngineState::degraded(DegradedReason::permissionMissing)
                              : line == StatusLine::tapDisabled ? EngineState::degraded(DegradedReason::tapDisabled)
                                                                : EngineState::running();
    engine->setShortcutStatus(line == StatusLine::accessibilityMissing ? ShortcutStatus::unavailable
                                                                       : ShortcutStatus::notNeeded);
    started();
    ASSERT_EQ(model->statusLine(), line);
  }
  ViewHost& pane() {
    host = std::make_unique<ViewHost>(Size{720, 600}, [m = model] { return component<GeneralPane>(m); });
    return *host;
  }
  RGBA dotColour() {
    for (const Node& node : host->findAll(By::role(Role::shape)))
      if (node.frame.width == 9 && node.frame.height == 9)
        return host->render(1, false).at({node.frame.midX(), node.frame.midY()});
    ADD_FAILURE() << "no status dot";
    return {};
  }
  void offerAnUpdate() {
    const auto updates = UpdateController::make({.currentVersion = "1.4.0",
                                                 .checker = std::make_shared<OfferingChecker>(),
                                                 .defaults = platform::DefaultsDomain::ephemeral("general.updates")});
    updates->check(true);
    model->setUpdates(updates);
  }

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
  const std::vector<std::string> all = {"Open Privacy Settings…", "Open Accessibility Settings…",
                                        "Open Input Monitoring Settings…"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    startWith(c.line);
    ViewHost& h = pane();
    EXPECT_TRUE(h.find(By::text("Status")));
    EXPECT_TRUE(h.find(By::text(MenuBuilder::statusTitle(c.line))));
    EXPECT_LT(channelDistance(dotColour(), c.dot.resolve(ColorScheme::light, {})), 3);
    for (const auto& title : all) {
      const bool shown = std::find(c.buttons.begin(), c.buttons.end(), title) != c.buttons.end();
      EXPECT_EQ(h.find(By::text(title).withRole(Role::button)).has_value(), shown) << title;
    }
    pane_shots::write(h, "General", std::string("general-") + c.name);
  }
  startWith(StatusLine::accessibilityMissing);
  ViewHost& h = pane();
  EXPECT_TRUE(h.tap(By::text("Open Accessibility Settings…")));
  EXPECT_TRUE(h.tap(By::text("Open Input Monitoring Settings…")));
  EXPECT_EQ(calls, (Calls{"settings.openAccessibility", "settings.openInputMonitoring"}));
  startWith(StatusLine::permissionMissing);
  pane();
  EXPECT_TRUE(host->tap(By::text("Open Privacy Settings…")));
  EXPECT_EQ(calls, (Calls{"settings.openInputMonitoring"}));
}

TEST_F(GeneralPaneTest, TheLoginSwitchShowsWhatTheSystemReports) {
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
    loginItem->current = c.status;
    started();
    ViewHost& h = pane();
    const auto toggles = h.findAll(By::role(Role::toggle));
    ASSERT_EQ(toggles.size(), 3u);
    EXPECT_EQ(toggles[0].isOn, c.on);
    EXPECT_EQ(toggles[0].isEnabled, c.enabled);
    EXPECT_EQ(h.find(By::text("Waiting for your approval in Login Items.")).has_value(), c.approvalRow);
    pane_shots::write(h, "General", std::string("general-login-") + c.name);
  }
  // Waiting for approval, the switch turns the login item off; the row goes.
  loginItem->current = LoginItemStatus::requiresApproval;
  started();
  ViewHost& h = pane();
  calls.clear();
  EXPECT_TRUE(h.tap(By::text("Open Login Items")));
  EXPECT_TRUE(h.setOn(By::identifier("generalLaunchAtLogin"), false));
  EXPECT_EQ(calls, (Calls{"settings.openLoginItems", "login.disable"}));
  EXPECT_FALSE(h.find(By::text("Waiting for your approval in Login Items.")));
  EXPECT_EQ(h.findAll(By::role(Role::toggle))[0].isOn, false);
}

TEST_F(GeneralPaneTest, TheLabelAndUpdateSwitchesWriteTheirSettings) {
  started();
  ViewHost& h = pane();
  const auto toggles = h.findAll(By::role(Role::toggle));
  ASSERT_EQ(toggles.size(), 3u);
  EXPECT_TRUE(toggles[1].isOn.value_or(false));
  EXPECT_TRUE(h.flip(By::identifier("generalShowLabel")));
  EXPECT_FALSE(model->showSourceLabel());
  EXPECT_FALSE(preferences->showCurrentSourceLabel());
  EXPECT_TRUE(h.find(By::text("Check for updates automatically")));
  EXPECT_TRUE(h.find(By::text(L10n::t(L10n::Key::updAutoHint))));
  EXPECT_EQ(h.findAll(By::role(Role::toggle))[2].isOn, model->updates()->autoCheck());
}

TEST_F(GeneralPaneTest, RunOnboardingAgainClearsTheFlagBeforeOpeningTheWindow) {
  started();
  model->markOnboardingCompleted();
  std::optional<bool> flagWhenAsked;
  model->onRequestOnboarding = [this, &flagWhenAsked] { flagWhenAsked = preferences->onboardingCompleted(); };
  ViewHost& h = pane();
  EXPECT_TRUE(h.tap(By::text("Run Setup Again…")));
  EXPECT_EQ(flagWhenAsked, false);
  EXPECT_FALSE(model->onboardingCompleted());
  // With nobody to open the window only the flag changes.
  model->markOnboardingCompleted();
  model->onRequestOnboarding = nullptr;
  EXPECT_TRUE(h.tap(By::text("Run Setup Again…")));
  EXPECT_FALSE(model->onboardingCompleted());
}

TEST_F(GeneralPaneTest, TheBannerShowsAboveTheStatusCardWhileAReleaseIsAvailable) {
  started();
  ViewHost& h = pane();
  const double statusWithout = h.find(By::text("Status"))->frame.y;
  EXPECT_FALSE(h.find(By::text("A new version is available: 2.0")));
  offerAnUpdate();
  pane();
  ASSERT_TRUE(host->find(By::text("A new version is available: 2.0")));
  EXPECT_TRUE(host->find(By::text("Faster switching everywhere.")));
  EXPECT_GT(host->find(By::text("Status"))->frame.y, statusWithout + 20);
  pane_shots::write(*host, "General", "general-banner");
}

}  // namespace
}  // namespace pommelbox::app_model_test
