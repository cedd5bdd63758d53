/*
 * Checks that a save panel answers scripted choices and cancels in turn, and records each request.
 * Once the script runs out, it answers the requested folder joined with the proposed name, or
 * cancels when that name is not a plain file name.
 */
#include "Platform/AppKit/SavePanel.h"

#include <gtest/gtest.h>

#include "Platform/AppKit/SavePanelControl.h"
#include "Support/TempDir.h"

namespace platform {
namespace {

TEST(SavePanel, AnswersTheScriptedChoicesInTurnThenTheProposedName) {
  SavePanel panel("/home/me");
  auto& control = SavePanel::Control::of(panel);
  const SavePanel::Request request{.nameFieldValue = "report.txt",
                                   .directory = "/home/me/Downloads",
                                   .allowedContentTypes = {SavePanel::plainTextType},
                                   .canCreateDirectories = true};
  control.chooseNext("/tmp/elsewhere.txt");
  control.cancelNext();
  EXPECT_EQ(panel.runModal(request), "/tmp/elsewhere.txt");
  EXPECT_EQ(panel.runModal(request), std::nullopt);
  // Unscripted: "/home/me/Downloads" joined with "report.txt".
  EXPECT_EQ(panel.runModal(request), "/home/me/Downloads/report.txt");
  ASSERT_EQ(control.requests().size(), 3u);
  EXPECT_EQ(control.requests().back(), request);
}

// With no folder asked for, the panel starts in the home folder it was
// made with, whatever HOME says.
TEST(SavePanel, UnscriptedTheUserTakesTheProposedNameOrCancelsWhenItIsNoFileName) {
  testing_support::TempDir home;
  testing_support::TempHome processHome;
  SavePanel panel(home.path());
  // No folder in the request, so the panel's own home folder is used; TempHome changes the
  // process's home, which must not matter.
  EXPECT_EQ(panel.runModal({.nameFieldValue = "a.txt"}), home.path() + "/a.txt");
  for (const char* name : {"", ".", "..", "../escape.txt", "sub/a.txt"})
    EXPECT_EQ(panel.runModal({.nameFieldValue = name, .directory = "/tmp"}), std::nullopt) << name;
}

}  // namespace
}  // namespace platform
