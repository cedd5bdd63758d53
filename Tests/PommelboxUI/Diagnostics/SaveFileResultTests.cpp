/*
 * Drives saveTextFile through a scripted save panel over a temporary folder and checks its three
 * outcomes. Saved carries the chosen path once the text is written, Cancelled writes nothing, and
 * Failed carries a reason when the write cannot happen.
 */
#include "PommelboxUI/Diagnostics/SaveFileResult.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "Platform/AppKit/SavePanelControl.h"
#include "Platform/Foundation/Files.h"
#include "Support/TempDir.h"

namespace pommelbox {
namespace {

namespace files = platform::files;
using platform::SavePanel;

class SaveTextFileTest : public ::testing::Test {
 protected:
  testing_support::TempDir folder;
  SavePanel panel{folder.path()};
  // Reaches into this panel to script its next answer; with none scripted, the first test expects
  // it to accept the request's name in its directory.
  SavePanel::Control& user = SavePanel::Control::of(panel);
  SavePanel::Request request{.nameFieldValue = "report.txt", .directory = folder.path()};
};

TEST_F(SaveTextFileTest, OkWritesTheTextWhereTheUserChose) {
  EXPECT_EQ(saveTextFile(panel, request, "첫 줄\n"),
            (SaveFileResult{SaveFileResult::Saved{folder.file("report.txt")}}));
  EXPECT_EQ(files::readFile(folder.file("report.txt")), "첫 줄\n");
  EXPECT_EQ(files::permissions(folder.file("report.txt")), 0644);

  // Over an existing file: replaced whole, nothing left beside it.
  user.chooseNext(folder.file("report.txt"));
  EXPECT_EQ(saveTextFile(panel, request, "second"), (SaveFileResult{SaveFileResult::Saved{folder.file("report.txt")}}));
  EXPECT_EQ(files::readFile(folder.file("report.txt")), "second");
  // Exactly one entry is left in the folder, so the replacement left no side file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

TEST_F(SaveTextFileTest, ACancelWritesNothing) {
  user.cancelNext();
  EXPECT_EQ(saveTextFile(panel, request, "text"), SaveFileResult{SaveFileResult::Cancelled{}});
  EXPECT_FALSE(files::exists(folder.file("report.txt")));
}

TEST_F(SaveTextFileTest, AWriteThatFailsIsAFailureNotACancel) {
  // A file under a folder that does not exist, and a path that is the folder itself; neither may
  // be created or replaced.
  for (const std::string& path : {folder.file("missing/report.txt"), folder.path()}) {
    user.chooseNext(path);
    const SaveFileResult result = saveTextFile(panel, request, "text");
    ASSERT_TRUE(std::holds_alternative<SaveFileResult::Failed>(result.value)) << path;
    EXPECT_FALSE(std::get<SaveFileResult::Failed>(result.value).reason.empty());
  }
  EXPECT_TRUE(files::isDirectory(folder.path()));
  EXPECT_FALSE(files::exists(folder.file("missing")));
}

}  // namespace
}  // namespace pommelbox
