// Folder access through simulated security-scoped bookmarks: outside the
// sandbox every body runs; inside it, only within a grant that covers the
// folder, asked for in an open panel when none does.

#include "PommelboxUI/Pro/LiveFolderAccess.h"

#include <gtest/gtest.h>

#include "Platform/AppKit/OpenPanel.h"
#include "Platform/AppKit/OpenPanelControl.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Privacy/SecurityScopedBookmarks.h"
#include "Platform/Privacy/SecurityScopedBookmarksControl.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/L10n/L10nControl.h"

namespace pommelbox {
namespace {

using platform::PlistValue;

// Each test sets up the defaults domain, bookmarks and panel through their controls, then creates
// the access with access(), which reads accountHome at that moment.
class LiveFolderAccessTest : public ::testing::Test {
 protected:
  std::shared_ptr<LiveFolderAccess> access(bool sandboxed = true) {
    // The activation callback only counts calls, so a test can check the app is brought forward
    // before the panel opens.
    return LiveFolderAccess::create({defaults, sandboxed, bookmarks, panel, [this] { ++activations; }, accountHome});
  }
  // Runs a body in `folder`: whether it ran.
  bool run(LiveFolderAccess& live, const std::string& folder) {
    bool ran = false;
    const bool performed = live.perform(folder, [&] {
      ran = true;
      // Captured inside the body, so it shows which grants are open exactly while the body runs.
      accessedWhileRunning = controlOf(*bookmarks).accessing();
    });
    // perform's answer must match whether the body ran.
    EXPECT_EQ(performed, ran);
    return ran;
  }
  // Stores a bookmark as data for each folder, in the order given, which is the order in which
  // grants are tried.
  void grant(const std::vector<std::string>& folders) {
    PlistValue::Array list;
    for (const std::string& folder : folders) list.emplace_back(*bookmarks->create(folder));
    ASSERT_TRUE(defaults->set(LiveFolderAccess::bookmarksKey, PlistValue(std::move(list))));
  }
  std::vector<std::string> grants() {
    std::vector<std::string> out;
    const auto stored = defaults->object(LiveFolderAccess::bookmarksKey);
    // A missing value, or one that is not an array, counts as no grants.
    if (!stored || !stored->array()) return out;
    for (const PlistValue& data : *stored->array()) out.push_back(bookmarks->resolve(*data.data())->path);
    return out;
  }

  L10n::Override english{L10nLanguage::en};
  std::shared_ptr<platform::DefaultsDomain> defaults = platform::DefaultsDomain::ephemeral("folders");
  std::shared_ptr<platform::SecurityScopedBookmarks> bookmarks = std::make_shared<platform::SecurityScopedBookmarks>();
  std::shared_ptr<platform::OpenPanel> panel = std::make_shared<platform::OpenPanel>();
  // The account's home as the machine records it.
  std::optional<std::string> accountHome = "/Users/a";
  std::vector<std::string> accessedWhileRunning;
  int activations = 0;
};

TEST_F(LiveFolderAccessTest, OutsideTheSandboxEveryBodyRunsWithoutAGrant) {
  auto live = access(false);
  EXPECT_TRUE(run(*live, "/Users/a/Documents"));
  EXPECT_TRUE(controlOf(*panel).requests().empty());
  EXPECT_EQ(defaults->object(LiveFolderAccess::bookmarksKey), std::nullopt);
  // Without the sandbox no bookmark is stored or opened and no panel is shown.
  EXPECT_TRUE(controlOf(*bookmarks).accessed().empty());
}

TEST_F(LiveFolderAccessTest, TheFirstCoveringGrantWinsAndIsAccessedOnlyWhileTheBodyRuns) {
  // Documents is listed before /Users/a, so it wins for Documents/x; Desktop is covered only by
  // /Users/a.
  grant({"/Users/a/Documents", "/Users/a"});
  auto live = access();
  EXPECT_TRUE(run(*live, "/Users/a/Documents/x"));
  EXPECT_EQ(accessedWhileRunning, std::vector<std::string>{"/Users/a/Documents"});
  EXPECT_TRUE(run(*live, "/Users/a/Desktop"));
  EXPECT_EQ(accessedWhileRunning, std::vector<std::string>{"/Users/a"});
  EXPECT_TRUE(controlOf(*bookmarks).accessing().empty()) << "each access stopped";
  EXPECT_TRUE(controlOf(*panel).requests().empty());

  // Refused access: the body runs all the same, and nothing needs stopping.
  controlOf(*bookmarks).setAccessRefused("/Users/a", true);
  // With access refused the body still runs, and nothing is opened while it does.
  EXPECT_TRUE(run(*live, "/Users/a/Desktop"));
  EXPECT_TRUE(accessedWhileRunning.empty());
}

TEST_F(LiveFolderAccessTest, AStaleGrantIsMadeAnewInItsPlaceAndAnUnresolvableOneIsPassedOver) {
  // The unresolvable grant is passed over but kept. The stale Documents grant is made anew at the
  // same index, so the list stays at three.
  grant({"/Volumes/gone", "/Users/a/Documents", "/Users/a"});
  controlOf(*bookmarks).setUnresolvable("/Volumes/gone", true);
  controlOf(*bookmarks).makeStale("/Users/a/Documents");
  // The stale bookmark at index 1, kept to show it was replaced.
  const auto before = defaults->object(LiveFolderAccess::bookmarksKey)->array()->at(1);
  auto live = access();
  EXPECT_TRUE(run(*live, "/Users/a/Documents/x"));
  const PlistValue stored = *defaults->object(LiveFolderAccess::bookmarksKey);
  const PlistValue::Array& after = *stored.array();
  ASSERT_EQ(after.size(), 3u) << "the unresolvable grant stays";
  EXPECT_NE(after[1], before);
  EXPECT_FALSE(bookmarks->resolve(*after[1].data())->isStale) << "refreshed in its place";

  // A refresh that fails keeps the old grant and still uses it.
  controlOf(*bookmarks).makeStale("/Users/a");
  // Stale again with creation refused: the old data stays at index 2 and still serves the body.
  controlOf(*bookmarks).setCreationRefused("/Users/a", true);
  const auto kept = after[2];
  EXPECT_TRUE(run(*live, "/Users/a/Desktop"));
  EXPECT_EQ(defaults->object(LiveFolderAccess::bookmarksKey)->array()->at(2), kept);
}

TEST_F(LiveFolderAccessTest, WithoutAGrantTheUserIsAskedAndOnlyACoveringChoiceIsKept) {
  auto live = access();
  // The chosen Desktop does not cover Documents, so nothing runs or is stored. The panel asks for
  // one folder, opens in the account home, and shows the localized message and button.
  controlOf(*panel).chooseNext({"/Users/a/Desktop"});
  EXPECT_FALSE(run(*live, "/Users/a/Documents"));
  EXPECT_TRUE(grants().empty()) << "a folder that does not cover the target grants nothing";
  ASSERT_EQ(controlOf(*panel).requests().size(), 1u);
  const platform::OpenPanel::Request& asked = controlOf(*panel).requests()[0];
  EXPECT_FALSE(asked.canChooseFiles);
  EXPECT_TRUE(asked.canChooseDirectories);
  EXPECT_FALSE(asked.allowsMultipleSelection);
  EXPECT_EQ(asked.directory, "/Users/a");
  EXPECT_EQ(asked.message, L10n::t(L10n::Key::newFileAccessMessage));
  EXPECT_EQ(asked.prompt, L10n::t(L10n::Key::newFileAccessButton));
  EXPECT_EQ(activations, 1) << "the app comes forward first";

  // A cancel, then a choice whose bookmark cannot be made, both leave the body unrun.
  controlOf(*panel).cancelNext();
  EXPECT_FALSE(run(*live, "/Users/a/Documents"));
  controlOf(*bookmarks).setCreationRefused("/Users/a", true);
  controlOf(*panel).chooseNext({"/Users/a"});
  EXPECT_FALSE(run(*live, "/Users/a/Documents")) << "no bookmark, no grant";
  controlOf(*bookmarks).setCreationRefused("/Users/a", false);

  controlOf(*panel).chooseNext({"/Users/a"});
  EXPECT_TRUE(run(*live, "/Users/a/Documents"));
  EXPECT_EQ(grants(), std::vector<std::string>{"/Users/a"});
  EXPECT_TRUE(run(*live, "/Users/a/Music"));
  // Four panels in all: Desktop, the cancel, the refused bookmark and the kept choice. Music,
  // under /Users/a, needed none.
  EXPECT_EQ(controlOf(*panel).requests().size(), 4u) << "the kept grant serves the next request";
}

// The panel starts where the machine's account database puts the account's
// home, whoever runs the process; where the machine records none, in the
// folder asked for.
TEST_F(LiveFolderAccessTest, ThePanelStartsInTheMachinesAccountHomeElseInTheFolderAskedFor) {
  const struct {
    std::optional<std::string> accountHome;
    std::string starts;
  } cases[] = {
      {"/Users/someone", "/Users/someone"},
      {std::nullopt, "/Users/a/Documents"},
  };
  // Each round queues a cancel, so the run fails and only the folder the panel opened in is
  // compared.
  for (const auto& c : cases) {
    accountHome = c.accountHome;
    controlOf(*panel).cancelNext();
    EXPECT_FALSE(run(*access(), "/Users/a/Documents"));
    ASSERT_FALSE(controlOf(*panel).requests().empty());
    EXPECT_EQ(controlOf(*panel).requests().back().directory, c.starts) << c.accountHome.value_or("none");
  }
}

TEST_F(LiveFolderAccessTest, AStoredValueOfAnotherKindCountsAsNoGrantAndIsReplaced) {
  // A lone string, and an array holding a non-data element, both count as no grant. After the
  // user's choice, the stored value holds just the new grant.
  for (const PlistValue& stored :
       {PlistValue("bookmark"), PlistValue(PlistValue::Array{PlistValue(PlistValue::Data{1, 2}), PlistValue(3)})}) {
    ASSERT_TRUE(defaults->set(LiveFolderAccess::bookmarksKey, stored));
    auto live = access();
    controlOf(*panel).chooseNext({"/Users/a"});
    EXPECT_TRUE(run(*live, "/Users/a/Documents"));
    EXPECT_EQ(grants(), std::vector<std::string>{"/Users/a"}) << stored.toJSON();
  }
}

}  // namespace
}  // namespace pommelbox
