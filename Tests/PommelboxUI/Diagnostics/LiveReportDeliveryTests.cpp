/*
 * Exercises LiveReportDelivery against platform services with a temporary home folder and a manual
 * clock. saveFile opens the save panel in Downloads with the suggested name and brings the app to
 * the front. It writes to the chosen path and reveals the file only when the write succeeds.
 * copyToClipboard replaces the pasteboard with plain text, and openMail hands the URL to the
 * workspace.
 */
#include "PommelboxUI/Diagnostics/LiveReportDelivery.h"

#include <gtest/gtest.h>

#include "Platform/AppKit/Pasteboard.h"
#include "Platform/AppKit/SavePanel.h"
#include "Platform/AppKit/SavePanelControl.h"
#include "Platform/AppKit/Window.h"
#include "Platform/AppKit/Workspace.h"
#include "Platform/AppKit/WorkspaceControl.h"
#include "Platform/Foundation/Files.h"
#include "Platform/Services/PlatformServices.h"
#include "Support/TempDir.h"

namespace pommelbox {
namespace {

namespace files = platform::files;

class LiveReportDeliveryTest : public ::testing::Test {
 protected:
  LiveReportDeliveryTest() {
    // Binds this thread as the main thread before the panel, pasteboard or workspace are used.
    services.bindMainThread();
    // Downloads must exist, since it is the panel's starting directory.
    EXPECT_TRUE(files::createDirectories(downloads));
  }
  std::vector<std::vector<std::string>> revealed() { return controlOf(*services.workspace()).revealed(); }

  testing_support::TempDir home;
  std::string downloads = home.path() + "/Downloads";
  platform::ManualClock clock{100};
  platform::PlatformServices services{{.clock = &clock, .ephemeralDefaults = true, .homeFolder = home.path()}};
  // Test control of the save panel: it records each request and scripts the user's next choice.
  platform::SavePanel::Control& user = controlOf(*services.savePanel());
  LiveReportDelivery delivery{
      {services.savePanel(), services.pasteboard(), services.workspace(), services.windowServer(), downloads}};
};

TEST_F(LiveReportDeliveryTest, OkSavesThePlainTextInDownloadsAndRevealsIt) {
  // With no scripted choice, the panel accepts the suggested name in Downloads.
  const std::string path = downloads + "/Pommelbox-report-2024-05-01 10.00.00.txt";
  EXPECT_EQ(delivery.saveFile("Pommelbox-report-2024-05-01 10.00.00.txt", "보고서\n"),
            (SaveFileResult{SaveFileResult::Saved{path}}));
  EXPECT_EQ(files::readFile(path), "보고서\n");
  ASSERT_EQ(user.requests().size(), 1u);
  EXPECT_EQ(user.requests()[0],
            (platform::SavePanel::Request{.nameFieldValue = "Pommelbox-report-2024-05-01 10.00.00.txt",
                                          .directory = downloads,
                                          .allowedContentTypes = {"public.plain-text"},
                                          .canCreateDirectories = true}));
  EXPECT_TRUE(services.windowServer()->isActive());  // the panel comes up in front
  EXPECT_EQ(revealed(), std::vector<std::vector<std::string>>{{path}});

  // Saving over it replaces it.
  user.chooseNext(path);
  // A scripted choice overrides the suggested name, and writing to an existing file replaces its
  // contents.
  EXPECT_EQ(delivery.saveFile("report.txt", "second"), (SaveFileResult{SaveFileResult::Saved{path}}));
  EXPECT_EQ(files::readFile(path), "second");
}

TEST_F(LiveReportDeliveryTest, ACancelOrAFailedWriteRevealsNothing) {
  user.cancelNext();
  EXPECT_EQ(delivery.saveFile("report.txt", "text"), SaveFileResult{SaveFileResult::Cancelled{}});
  EXPECT_FALSE(files::exists(downloads + "/report.txt"));

  // A path inside a folder that does not exist makes the write fail.
  user.chooseNext(home.path() + "/missing/report.txt");
  const SaveFileResult failed = delivery.saveFile("report.txt", "text");
  EXPECT_TRUE(std::holds_alternative<SaveFileResult::Failed>(failed.value));
  EXPECT_TRUE(revealed().empty());
}

TEST_F(LiveReportDeliveryTest, CopiesReplaceThePasteboardAndMailOpensTheURL) {
  auto& pasteboard = *services.pasteboard();
  // The earlier HTML contents must be gone after the copy: only the string type remains, and the
  // change count rises by one.
  pasteboard.clearContents();
  pasteboard.setString("<b>old</b>", "public.html");
  const auto before = pasteboard.changeCount();
  delivery.copyToClipboard("report");
  EXPECT_EQ(pasteboard.changeCount(), before + 1);
  EXPECT_EQ(pasteboard.types(), std::vector<std::string>{platform::Pasteboard::typeString});
  EXPECT_EQ(pasteboard.stringForType(platform::Pasteboard::typeString), "report");

  delivery.openMail("mailto:support@pommelfield.net?subject=Pommelbox");
  EXPECT_EQ(controlOf(*services.workspace()).openedURLs(),
            std::vector<std::string>{"mailto:support@pommelfield.net?subject=Pommelbox"});
}

TEST(NoReportDelivery, SavesNothingAndCountsAsCancelled) {
  NoReportDelivery none;
  // NoReportDelivery returns Cancelled, so callers handle it exactly like a user cancel.
  EXPECT_EQ(none.saveFile("report.txt", "text"), SaveFileResult{SaveFileResult::Cancelled{}});
}

}  // namespace
}  // namespace pommelbox
