// The Finder pane over the tool-features controller: the four items by
// their names in both languages, switched through the controller, and the
// way to the Extensions settings.

#include "PommelboxUI/Pro/FinderPane.h"

#include <gtest/gtest.h>

#include "Platform/AppKit/Workspace.h"
#include "Platform/AppKit/WorkspaceControl.h"
#include "Platform/Views/ViewHost.h"
#include "PommelboxUI/PaneShots.h"
#include "PommelboxUI/Pro/ProControllerFixture.h"

namespace pommelbox::pro_testing {
namespace {

using L10n::Key;
using platform::views::By;
using platform::views::Role;
using platform::views::ViewHost;

class FinderPaneTest : public ProControllerTest {
 protected:
  FinderPaneTest() { make(); }

  // The item toggles' labels, top to bottom.
  std::vector<std::string> toggles() {
    std::vector<std::string> labels;
    for (const auto& node : host.findAll(By::role(Role::toggle))) labels.push_back(node.text);
    return labels;
  }

  std::shared_ptr<platform::Workspace> workspace = std::make_shared<platform::Workspace>();
  // The host builds the pane from this closure, so a change made to pro or the language shows only
  // after rebuild().
  ViewHost host{{640, 600}, [this] { return FinderPane(pro, workspace); }};
};

// Each language is set by an override that lives for one loop round. The host is rebuilt under it
// so the labels are made in that language, and the tab's title is checked in the same language.
TEST_F(FinderPaneTest, TheFourItemsAreNamedAsTheMenuNamesThemInEitherLanguage) {
  const struct {
    L10nLanguage language;
    std::vector<std::string> names;
  } cases[] = {
      {L10nLanguage::en, {"New Folder", "New Text File", "Copy Path", "Open in Terminal"}},
      {L10nLanguage::ko, {"새로운 폴더", "새로운 텍스트 파일", "경로 복사", "터미널에서 열기"}},
  };
  for (const auto& c : cases) {
    L10n::Override language{c.language};
    host.rebuild();
    EXPECT_EQ(toggles(), c.names);
    EXPECT_TRUE(host.find(By::text(L10n::t(Key::tabFinder))));
  }
}

TEST_F(FinderPaneTest, TogglesSwitchTheItemsThroughTheController) {
  // Switching a toggle off adds its item to the controller's disabled set and writes that set to
  // defaults as an array of item names.
  ASSERT_TRUE(host.setOn(By::text(L10n::finderItemName(FinderMenuItem::copyPath)), false));
  ASSERT_TRUE(host.setOn(By::text(L10n::finderItemName(FinderMenuItem::openTerminal)), false));
  EXPECT_EQ(pro->finderDisabledItems(), (FinderMenuItems{FinderMenuItem::copyPath, FinderMenuItem::openTerminal}));
  EXPECT_EQ(defaults->object(ProController::finderMenuDisabledKey),
            platform::PlistValue(platform::PlistValue::Array{"copyPath", "openTerminal"}));
  EXPECT_EQ(host.find(By::text(L10n::finderItemName(FinderMenuItem::copyPath)))->isOn, false);

  // Switching copyPath back on removes just that item, leaving openTerminal.
  ASSERT_TRUE(host.setOn(By::text(L10n::finderItemName(FinderMenuItem::copyPath)), true));
  EXPECT_EQ(pro->finderDisabledItems(), FinderMenuItems{FinderMenuItem::openTerminal});
}

TEST_F(FinderPaneTest, WithEveryItemOffTheButtonAndHintStayAndOpenTheExtensionsSettings) {
  // These items are changed through the controller rather than the toggles, so rebuild() is needed
  // before the toggles show them off.
  for (const FinderMenuItem item : allFinderMenuItems) pro->setFinderItem(item, false);
  host.rebuild();
  for (const auto& node : host.findAll(By::role(Role::toggle))) EXPECT_EQ(node.isOn, false) << node.text;
  EXPECT_TRUE(host.find(By::text(L10n::t(Key::newFileHint))));
  // Writes finder-all-off-light.png and finder-all-off-dark.png under the gallery's ToolPanes
  // folder.
  pane_shots::write(host, "ToolPanes", "finder-all-off");

  ASSERT_TRUE(host.tap(By::text(L10n::t(Key::newFileEnable))));
  EXPECT_EQ(controlOf(*workspace).openedURLs(),
            std::vector<std::string>{"x-apple.systempreferences:com.apple.ExtensionsPreferences"});
}

}  // namespace
}  // namespace pommelbox::pro_testing
