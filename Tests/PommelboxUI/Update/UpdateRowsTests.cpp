/*
 * Tests the update status row, the update banner and the automatic-check switch against a real
 * update controller whose checker returns scripted answers. The fixture builds the controller with
 * an ephemeral defaults domain, a workspace and a manually run background queue. A check started
 * by a tap or by check() stays pending until answer() queues a result and runs that queue. Each
 * test then reads the hosted view tree by text, role or identifier, and checks what reached the
 * workspace or the defaults.
 */
#include "PommelboxUI/Update/UpdateRows.h"

#include <gtest/gtest.h>

#include <deque>

#include "Platform/AppKit/Workspace.h"
#include "Platform/AppKit/WorkspaceControl.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Network/HttpTransport.h"
#include "Platform/Views/ViewHost.h"
#include "Platform/Views/Views.h"
#include "PommelboxCore/Update/UpdateChecking.h"
#include "PommelboxUI/L10n/L10nControl.h"
#include "PommelboxUI/Update/UpdateController.h"
#include "Support/ManualQueue.h"

namespace pommelbox {
namespace {

using namespace platform::views;

// Returns queued answers in order. An empty optional, or a queue with nothing left, turns into a
// not-connected URL error, and that error is how the tests reach the failed state.
class QueuedChecker final : public UpdateChecking {
 public:
  std::deque<std::optional<LatestRelease>> answers;
  LatestRelease latest() override {
    // The front is read before popping, so a queued nullopt and an exhausted queue both end up at
    // the throw below.
    auto next = answers.empty() ? std::nullopt : answers.front();
    if (!answers.empty()) answers.pop_front();
    if (!next) throw platform::network::UrlError(platform::network::UrlError::Code::notConnectedToInternet);
    return *next;
  }
};

class UpdateRowsTest : public ::testing::Test {
 protected:
  // English texts let the tests match literal strings such as "Check for Updates".
  L10n::Override english{L10nLanguage::en};
  // Background work runs only on runAll, so the checking state can be seen between a tap and its
  // answer.
  testing_support::ManualQueue background;
  std::shared_ptr<QueuedChecker> checker = std::make_shared<QueuedChecker>();
  std::shared_ptr<platform::DefaultsDomain> defaults = platform::DefaultsDomain::ephemeral("rows.test");
  std::shared_ptr<platform::Workspace> workspace = std::make_shared<platform::Workspace>();
  // No main queue: the outcome is published as soon as the checker answers.
  std::shared_ptr<UpdateController> updates = UpdateController::create({.currentVersion = "1.2",
                                                                        .checker = checker,
                                                                        .defaults = defaults,
                                                                        .workspace = workspace,
                                                                        .background = background.scheduler()});
  // Queues one result and runs the background work, so the pending check finishes and its outcome
  // is published before this returns.
  void answer(std::optional<LatestRelease> release) {
    checker->answers.push_back(std::move(release));
    background.runAll();
  }
};

TEST_F(UpdateRowsTest, TheStatusRowShowsEachStateAndDisablesCheckWhileChecking) {
  ViewHost host({600, 60}, [this] { return component<UpdateStatusRow>(updates); });
  EXPECT_EQ(host.texts(), std::vector<std::string>{"Check for Updates"});
  EXPECT_TRUE(host.find(By::text("Check for Updates").withRole(Role::button))->isEnabled);

  // The tap starts a check that stays pending, so the row shows its checking line and disables the
  // button.
  EXPECT_TRUE(host.tap(By::text("Check for Updates")));
  EXPECT_EQ(host.texts(), (std::vector<std::string>{"Check for Updates", "Checking…"}));
  EXPECT_FALSE(host.find(By::text("Check for Updates").withRole(Role::button))->isEnabled);
  // Tapping a disabled button reports false, and no second check is queued.
  EXPECT_FALSE(host.tap(By::text("Check for Updates")));

  // The checker throws, the row shows the failure in orange, and the button is enabled again.
  answer(std::nullopt);
  const auto failed = host.find(By::text("Could not check for updates."));
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->foreground, Color::orange.resolve(ColorScheme::light, {}));
  EXPECT_TRUE(host.find(By::text("Check for Updates").withRole(Role::button))->isEnabled);

  host.tap(By::text("Check for Updates"));
  // The same version as the running "1.2" counts as up to date.
  answer(LatestRelease{"1.2", "https://pommelfield.net/1.2.dmg", std::nullopt});
  EXPECT_TRUE(host.find(By::text("Pommelbox is up to date.")));

  host.tap(By::text("Check for Updates"));
  // 1.4 is newer than the running 1.2, so the row offers Download, which opens the release URL
  // through the workspace.
  answer(LatestRelease{"1.4", "https://pommelfield.net/1.4.dmg", std::nullopt});
  const auto available = host.find(By::text("A new version is available: 1.4"));
  ASSERT_TRUE(available);
  EXPECT_EQ(available->font->weight, FontWeight::semibold);
  EXPECT_TRUE(host.tap(By::text("Download")));
  EXPECT_EQ(platform::controlOf(*workspace).openedURLs(), std::vector<std::string>{"https://pommelfield.net/1.4.dmg"});
}

TEST_F(UpdateRowsTest, TheBannerShowsOnlyWhileAReleaseIsAvailable) {
  ViewHost host({700, 200}, [this] {
    return VStack(HAlign::leading, 20, {component<UpdateBanner>(updates), Text("Status")});
  });
  // No release is known yet, so the banner adds nothing above the status text.
  EXPECT_EQ(host.texts(), std::vector<std::string>{"Status"});
  const double statusWithoutBanner = host.find(By::text("Status"))->frame.y;

  struct Case {
    std::optional<std::string> notes;
    std::vector<std::string> lines;
  };
  // Missing notes and empty notes both add no line. Non-empty notes appear as one text with their
  // newline kept.
  for (const Case& c : {Case{std::nullopt, {}}, Case{"", {}}, Case{"Faster\nswitching", {"Faster\nswitching"}}}) {
    updates->check(true);
    answer(LatestRelease{"1.4", "https://pommelfield.net/1.4.dmg", c.notes});
    std::vector<std::string> expected{"A new version is available: 1.4"};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    expected.insert(expected.end(), {"Download", "Status"});
    EXPECT_EQ(host.texts(), expected);
  }
  // The banner pushes the status text down by more than the stack's 20-point spacing.
  EXPECT_GT(host.find(By::text("Status"))->frame.y, statusWithoutBanner + 20);
  EXPECT_TRUE(host.find(By::text("arrow.down.circle.fill"))->isAccessibilityHidden) << "the line beside it says it";

  // An automatic check hides it while it runs; a failure brings it back.
  updates->check(false);
  // While the automatic check is pending, the banner is gone and the status text is back at its
  // original position.
  EXPECT_EQ(host.texts(), std::vector<std::string>{"Status"});
  EXPECT_DOUBLE_EQ(host.find(By::text("Status"))->frame.y, statusWithoutBanner);
  // The failed check brings back the last available release, and its Download opens a URL, the
  // only one opened in this test.
  answer(std::nullopt);
  EXPECT_TRUE(host.find(By::text("A new version is available: 1.4")));
  EXPECT_TRUE(host.tap(By::text("Download")));
  EXPECT_EQ(platform::controlOf(*workspace).openedURLs().size(), 1u);
}

TEST_F(UpdateRowsTest, TheAutomaticCheckSwitchReadsAndStoresTheChoice) {
  ViewHost host({500, 40}, [this] { return component<UpdateAutoRow>(updates); });
  EXPECT_TRUE(host.find(By::text("Check for updates automatically")));
  // With nothing stored, the switch starts on. Flipping it updates the controller and writes false
  // under the auto-check key.
  EXPECT_EQ(host.find(By::role(Role::toggle))->isOn, true);
  EXPECT_TRUE(host.flip(By::role(Role::toggle)));
  EXPECT_FALSE(updates->autoCheck());
  EXPECT_EQ(defaults->object(UpdateController::autoCheckKey), platform::PlistValue(false));
  EXPECT_EQ(host.find(By::role(Role::toggle))->isOn, false);
}

}  // namespace
}  // namespace pommelbox
