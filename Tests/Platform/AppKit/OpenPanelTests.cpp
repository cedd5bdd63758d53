/*
 * Checks that an open panel answers each modal run from a queue of scripted choices and cancels,
 * one per run. Once the queue is used up it returns no paths. It also records every request it was
 * run with, in order.
 */
#include "Platform/AppKit/OpenPanel.h"

#include <gtest/gtest.h>

#include "Platform/AppKit/OpenPanelControl.h"

namespace platform {
namespace {

TEST(OpenPanel, AnswersTheScriptedChoicesInTurnThenCancels) {
  OpenPanel panel;
  auto& control = controlOf(panel);
  control.chooseNext({"/Users/me/Documents"});
  control.cancelNext();
  control.chooseNext({"/a", "/b"});

  const OpenPanel::Request folders{.canChooseFiles = false, .canChooseDirectories = true};
  const OpenPanel::Request apps{
      .allowedContentTypes = {OpenPanel::applicationType}, .directory = "/Applications", .prompt = "Add"};
  EXPECT_EQ(panel.runModal(folders), (std::vector<std::string>{"/Users/me/Documents"}));
  EXPECT_TRUE(panel.runModal(apps).empty());
  EXPECT_EQ(panel.runModal(folders), (std::vector<std::string>{"/a", "/b"}));
  // The three scripted answers are spent by now, so this fourth run falls back to an empty list,
  // like a cancel.
  EXPECT_TRUE(panel.runModal(folders).empty()) << "nobody there to choose";
  EXPECT_EQ(control.requests(), (std::vector<OpenPanel::Request>{folders, apps, folders, folders}));
}

}  // namespace
}  // namespace platform
