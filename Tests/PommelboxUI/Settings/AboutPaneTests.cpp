/*
 * Tests for the About settings pane, rendered in a ViewHost and queried by text, role and frame.
 * The first fixture builds the pane from plain content: a version string, What's New hooks that
 * read fixture fields when called, a workspace that records opened URLs, and the update status row
 * taken from the updates module's pane parts. Update checks run against a scripted feed on a
 * manual background queue. A test taps the check button, drains the queue, and then sees the next
 * state. A second fixture builds the same pane through the windows module's registrations, to
 * check how that module passes the version and the What's New hooks.
 */
#include "PommelboxUI/Settings/AboutPane.h"

#include <gtest/gtest.h>

#include "Platform/AppKit/Workspace.h"
#include "Platform/AppKit/WorkspaceControl.h"
#include "Platform/Network/HttpTransport.h"
#include "Platform/Views/Bitmap.h"
#include "Platform/Views/ViewHost.h"
#include "Platform/Views/Views.h"
#include "PommelboxCore/Update/UpdateChecking.h"
#include "PommelboxUI/App/AppWindowsFeature.h"
#include "PommelboxUI/L10n/L10nControl.h"
#include "PommelboxUI/PaneShots.h"
#include "PommelboxUI/Settings/SettingsView.h"
#include "PommelboxUI/Settings/ShellModelsFixture.h"
#include "PommelboxUI/Shared/AppIcon.h"
#include "PommelboxUI/Shared/FeedbackLink.h"
#include "PommelboxUI/Update/UpdateController.h"
#include "PommelboxUI/Update/UpdatesFeature.h"
#include "Support/ManualQueue.h"

namespace pommelbox {
namespace {

using namespace platform::views;

// latest returns next when it is set, and throws a not-connected URL error when it is unset, which
// is how a test produces the failed state.
class ScriptedFeed final : public UpdateChecking {
 public:
  std::optional<LatestRelease> next;
  LatestRelease latest() override {
    // Throwing here, on the background queue, is what the update row shows as a failed check.
    if (!next) throw platform::network::UrlError(platform::network::UrlError::Code::notConnectedToInternet);
    return *next;
  }
};

// The pane over plain values: the version, an update controller over a
// scripted feed, and the What's New hooks as the test sets them.
class AboutPaneTest : public ::testing::Test {
 protected:
  // By default the icon is loaded from the source tree's Assets folder; passing null builds the
  // pane with no icon.
  ViewHost& pane(std::shared_ptr<const Bitmap> icon = AppIcon::load(std::string(POMMELBOX_SOURCE_DIR) + "/Assets")) {
    AboutPaneContent content{.version = "1.4.0",
                             .whatsNewAvailable = [this] { return whatsNewAvailable; },
                             .showWhatsNew =
                                 [this] {
                                   // The hook is read when tapped, so a test can replace or clear
                                   // onShowWhatsNew after the pane is built.
                                   if (onShowWhatsNew) onShowWhatsNew();
                                 },
                             .workspace = workspace};
    // The update check's row, as its module fills it in.
    PaneParts parts;
    // The updates module adds its row builder to parts, and take hands back the builder for the
    // updateStatus slot, which is called once here.
    UpdatesFeature::addPaneParts(parts, updates);
    content.updateStatus = parts.take(AboutPaneSlots::updateStatus)();
    // The builder captures copies of content and icon, so rebuild() renders the same content while
    // the hooks inside still read the fixture's current fields.
    host = std::make_unique<ViewHost>(Size{720, 600}, [content, icon] { return component<AboutPane>(content, icon); });
    return *host;
  }
  // Counts images 96 points wide, the icon's size, so the result has one entry with an icon and
  // none without.
  std::vector<Role> roles() {
    std::vector<Role> list;
    for (const Node& node : host->findAll(By::role(Role::image)))
      if (node.frame.width == 96) list.push_back(Role::image);
    return list;
  }

  L10n::Override english{L10nLanguage::en};
  std::shared_ptr<ScriptedFeed> feed = std::make_shared<ScriptedFeed>();
  testing_support::ManualQueue background;
  std::shared_ptr<platform::Workspace> workspace = std::make_shared<platform::Workspace>();
  // The controller checks the scripted feed, keeps its state in an ephemeral domain, and queues
  // its work on background, so nothing runs until runAll.
  std::shared_ptr<UpdateController> updates =
      UpdateController::create({.currentVersion = "1.4.0",
                                .checker = feed,
                                .defaults = platform::DefaultsDomain::ephemeral("about.updates"),
                                .workspace = workspace,
                                .background = background.scheduler()});
  bool whatsNewAvailable = false;
  std::function<void()> onShowWhatsNew;
  std::unique_ptr<ViewHost> host;
};

TEST_F(AboutPaneTest, ShowsTheIconVersionStatusPrivacyAndFeedback) {
  ViewHost& h = pane();
  const auto texts = h.texts();
  EXPECT_EQ(texts.front(), "Pommelbox");
  EXPECT_TRUE(h.find(By::text("Keyboard tools for people who type Korean and English")));
  EXPECT_EQ(roles().size(), 1u) << "the 96-point icon";
  // The title beside it names the app: the icon says nothing more.
  for (const Node& image : h.findAll(By::role(Role::image))) {
    if (image.frame.width == 96) {
      EXPECT_TRUE(image.isAccessibilityHidden);
    }
  }
  const auto version = h.find(By::text("Version 1.4.0"));
  ASSERT_TRUE(version);
  // The version line uses the secondary label color, compared as resolved for the light scheme.
  EXPECT_EQ(version->foreground, Color::secondaryLabel.resolve(ColorScheme::light, {}));
  EXPECT_TRUE(h.find(By::text("Check for Updates").withRole(Role::button)));
  EXPECT_TRUE(h.find(By::text("What you type and your data stay on this Mac.")));
  EXPECT_TRUE(h.find(By::text("lock.shield")));
  EXPECT_TRUE(h.find(By::text("Ideas and bug reports are welcome.")));
  EXPECT_TRUE(h.tap(By::text("Send Feedback")));
  // Tapping Send Feedback opens FeedbackLink::url through the workspace and nothing else.
  EXPECT_EQ(platform::controlOf(*workspace).openedURLs(), std::vector<std::string>{std::string(FeedbackLink::url)});
}

TEST_F(AboutPaneTest, WithoutAnIconTheVersionComesFirst) {
  ViewHost& h = pane(nullptr);
  EXPECT_TRUE(roles().empty());
  const auto version = h.find(By::text("Version 1.4.0"));
  const auto title = h.find(By::text("Pommelbox"));
  ASSERT_TRUE(version && title);
  // Without the icon, the title and the version sit closer together than the icon's 96-point
  // height.
  EXPECT_LT(version->frame.y - title->frame.y, 96) << "no room left for an icon";
}

TEST_F(AboutPaneTest, TheWhatsNewButtonShowsOnlyWhenTheVersionHasNotes) {
  int shown = 0;
  onShowWhatsNew = [&shown] { ++shown; };
  ViewHost& h = pane();
  // whatsNewAvailable is read when the pane is built, so rebuild() is needed after it changes.
  EXPECT_FALSE(h.find(By::text("What's New").withRole(Role::button)));
  whatsNewAvailable = true;
  h.rebuild();
  EXPECT_TRUE(h.tap(By::text("What's New")));
  EXPECT_EQ(shown, 1);
  onShowWhatsNew = nullptr;
  // With the hook cleared, the button is still there and tapping it calls nothing.
  EXPECT_TRUE(h.tap(By::text("What's New"))) << "does nothing, and does not fail";
}

// Writes a picture at each step. Idle comes first. Tapping shows checking until the queue runs. An
// unset feed then throws, giving failed. The same version gives up to date, and a higher one gives
// available with a Download button.
TEST_F(AboutPaneTest, PicturesInEachUpdateState) {
  ViewHost& h = pane();
  pane_shots::write(h, "About", "about-idle");
  h.tap(By::text("Check for Updates"));
  pane_shots::write(h, "About", "about-checking");
  background.runAll();
  pane_shots::write(h, "About", "about-failed");
  feed->next = LatestRelease{"1.4.0", "https://pommelfield.net/1.4.0.dmg", std::nullopt};
  h.tap(By::text("Check for Updates"));
  background.runAll();
  EXPECT_TRUE(h.find(By::text("Pommelbox is up to date.")));
  pane_shots::write(h, "About", "about-uptodate");
  feed->next = LatestRelease{"1.5.0", "https://pommelfield.net/1.5.0.dmg", "Faster switching."};
  // This only brings back the What's New button for the pictures that follow; the update row does
  // not read it.
  whatsNewAvailable = true;
  h.tap(By::text("Check for Updates"));
  background.runAll();
  EXPECT_TRUE(h.find(By::text("A new version is available: 1.5.0")));
  pane_shots::write(h, "About", "about-available");
  // Download opens the download URL of the release the feed returned.
  EXPECT_TRUE(h.tap(By::text("Download")));
  EXPECT_EQ(platform::controlOf(*workspace).openedURLs(),
            std::vector<std::string>{"https://pommelfield.net/1.5.0.dmg"});
}

}  // namespace

namespace models_test {
namespace {

// The pane as the windows module builds it, with the app's version.
class AboutPaneWiringTest : public ShellModelsTest {
 protected:
  // What the windows module hands the pane, read when used.
  AppWindowsFeature::PaneActions actions{
      .whatsNewAvailable = [this] { return whatsNewAvailable && whatsNewAvailable(); },
      .showWhatsNew =
          [this] {
            // The hook is read at tap time, so clearing it later turns the tap into a no-op.
            if (onShowWhatsNew) onShowWhatsNew();
          }};
  // Left empty until a test sets it, and the action treats an empty function as false.
  std::function<bool()> whatsNewAvailable;
  std::function<void()> onShowWhatsNew;
};

TEST_F(AboutPaneWiringTest, ShowsTheVersionAndItsWhatsNewHooks) {
  started();
  auto workspace = std::make_shared<platform::Workspace>();
  ViewHost h({720, 600}, [this, workspace] {
    // panes builds the registrations with version "1.4.0" and these actions; registrationOf picks
    // the About pane, and make builds its view over the test's workspace.
    return registrationOf(AppWindowsFeature::panes(switching, shell, "1.4.0", {}, actions),
                          AppWindowsFeature::aboutPane)
        ->make({.workspace = workspace});
  });
  EXPECT_TRUE(h.find(By::text("Version 1.4.0")));
  EXPECT_FALSE(h.find(By::text("What's New").withRole(Role::button)));
  int shown = 0;
  whatsNewAvailable = [] { return true; };
  onShowWhatsNew = [&shown] { ++shown; };
  // Rebuilding calls whatsNewAvailable again, which now returns true.
  h.rebuild();
  EXPECT_TRUE(h.tap(By::text("What's New")));
  EXPECT_EQ(shown, 1);
  // The hooks are read when used.
  onShowWhatsNew = nullptr;
  EXPECT_TRUE(h.tap(By::text("What's New")));
  // Feedback goes through the workspace passed to make, not through one owned by the module.
  EXPECT_TRUE(h.tap(By::text("Send Feedback")));
  EXPECT_EQ(platform::controlOf(*workspace).openedURLs(), std::vector<std::string>{std::string(FeedbackLink::url)});
}

}  // namespace
}  // namespace models_test
}  // namespace pommelbox
