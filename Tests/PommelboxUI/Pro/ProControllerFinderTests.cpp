// The Finder extension's requests in temporary folders: what each creates,
// reveals, opens or copies, the menu switches that refuse them, the grants
// a sandboxed app needs, and the requests dropped without a word.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Platform/AppKit/OpenPanel.h"
#include "Platform/AppKit/OpenPanelControl.h"
#include "Platform/AppKit/Workspace.h"
#include "Platform/AppKit/WorkspaceControl.h"
#include "Platform/Foundation/Files.h"
#include "Platform/Privacy/SecurityScopedBookmarks.h"
#include "PommelboxCore/Pro/FinderCopyPath.h"
#include "PommelboxCore/Pro/FinderRequestURL.h"
#include "PommelboxCore/Pro/FinderTerminal.h"
#include "PommelboxCore/Pro/NewFile.h"
#include "PommelboxUI/Pro/LiveFolderAccess.h"
#include "PommelboxUI/Pro/ProControllerFixture.h"
#include "Support/CapturedLog.h"
#include "Support/TempDir.h"

namespace pommelbox {
namespace {

namespace files = platform::files;
using platform::QueryItem;

// Builds the controller through make() and an empty Desktop folder in a temporary directory;
// requests act on that folder.
class FinderRequestsTest : public pro_testing::ProControllerTest {
 protected:
  FinderRequestsTest() {
    make();
    EXPECT_TRUE(files::createDirectories(folder));
  }
  // The result is dereferenced, so build must succeed for every host and item list the tests pass.
  std::string request(std::string_view host, const std::vector<QueryItem>& items) {
    return *FinderRequestURL::build(host, items);
  }
  // True only when no path was revealed, no terminal opened, no text copied and no file created in
  // the folder.
  bool nothingHappened() {
    return revealed.empty() && terminals.empty() && copied.empty() && std::filesystem::is_empty(folder);
  }

  testing_support::TempDir dir;
  std::string folder = dir.file("Desktop");
};

// The second text file takes "untitled 2.txt" because "untitled.txt" exists; files are created
// empty; a folder request goes to "untitled folder".
TEST_F(FinderRequestsTest, NewTextFilesTakeTheFirstFreeNameAndAreRevealed) {
  pro->handleFinderURL(NewFile::url(folder, NewFileKind::text));
  pro->handleFinderURL(NewFile::url(folder, NewFileKind::text));
  EXPECT_EQ(revealed, (std::vector<std::string>{folder + "/untitled.txt", folder + "/untitled 2.txt"}));
  EXPECT_EQ(files::readFile(folder + "/untitled 2.txt"), "") << "empty";
  pro->handleNewFileRequest(NewFile::url(folder, NewFileKind::folder));
  EXPECT_TRUE(files::isDirectory(folder + "/untitled folder"));
}

// With three items switched off, their requests do nothing even though the URLs arrive; the folder
// item, left on, still works.
TEST_F(FinderRequestsTest, ASwitchedOffItemIsRefusedEvenWhenAnOldMenuStillOffersIt) {
  pro->setFinderItem(FinderMenuItem::newTextFile, false);
  pro->setFinderItem(FinderMenuItem::openTerminal, false);
  pro->setFinderItem(FinderMenuItem::copyPath, false);
  pro->handleFinderURL(NewFile::url(folder, NewFileKind::text));
  pro->handleFinderURL(FinderTerminal::url(folder));
  pro->handleFinderURL(*FinderCopyPath::url({folder}));
  EXPECT_TRUE(nothingHappened());

  pro->handleFinderURL(NewFile::url(folder, NewFileKind::folder));
  EXPECT_EQ(revealed, std::vector<std::string>{folder + "/untitled folder"}) << "the folder item is still on";
}

// The stored array is sorted (copyPath before openTerminal) whatever order the items were switched
// in. Setting an unchanged set publishes nothing, so four changes give four notices. With a null
// queue the observer runs before setFinderItem returns, which is why seen can be read at once.
TEST_F(FinderRequestsTest, TheSwitchesAreStoredSortedAndPublished) {
  std::vector<FinderMenuItems> seen;
  const auto token =
      pro->observeFinderDisabledItems([&](const FinderMenuItems& items) { seen.push_back(items); }, {.queue = nullptr});
  pro->setFinderItem(FinderMenuItem::openTerminal, false);
  pro->setFinderItem(FinderMenuItem::copyPath, false);
  EXPECT_EQ(defaults->object("finderMenuDisabled"),
            platform::PlistValue(platform::PlistValue::Array{"copyPath", "openTerminal"}));
  EXPECT_FALSE(pro->isFinderItemEnabled(FinderMenuItem::copyPath));
  pro->setFinderItem(FinderMenuItem::copyPath, false);  // the same set again
  pro->setFinderItem(FinderMenuItem::openTerminal, true);
  pro->setFinderItem(FinderMenuItem::copyPath, true);
  EXPECT_EQ(defaults->object("finderMenuDisabled"), platform::PlistValue(platform::PlistValue::Array{}));
  EXPECT_EQ(seen.size(), 4u) << "each new set once";
}

// Two paths become one copied string with a single line feed between them and no trailing one.
TEST_F(FinderRequestsTest, CopyPathJoinsThePathsWithALineFeed) {
  pro->handleFinderURL(*FinderCopyPath::url({"/Users/me/a b.txt", "/Users/me/c"}));
  EXPECT_EQ(copied, std::vector<std::string>{"/Users/me/a b.txt\n/Users/me/c"});
}

// A folder opens at itself and a file opens at its parent, so both requests record the same
// folder.
TEST_F(FinderRequestsTest, ATerminalOpensAtTheFolderOrAtTheFilesFolder) {
  const std::string file = folder + "/notes.txt";
  ASSERT_TRUE(files::writeAtomically(file, "x", 0644));
  pro->handleFinderURL(FinderTerminal::url(folder));
  pro->handleFinderURL(FinderTerminal::url(file));
  EXPECT_EQ(terminals, (std::vector<std::string>{folder, folder}));
}

// Only the app's checked delivery and the core's parsers let a request
// through; anything else is dropped without a notice.
TEST_F(FinderRequestsTest, MalformedRequestsAreDroppedSilently) {
  // A real file, used where a folder is required.
  const std::string file = dir.file("file.txt");
  ASSERT_TRUE(files::writeAtomically(file, "x", 0644));
  // 501 entries, a count the copy-path parser refuses.
  std::vector<std::string> paths(501, folder);
  // Each case is refused by the parsers or by the controller's checks; the names only label the
  // cases and the loop ignores them.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"relative dir", request("newfile", {{"dir", "Users/me"}, {"kind", "txt"}})},
      {"a file as dir", request("newfile", {{"dir", file}, {"kind", "txt"}})},
      {"kind TXT", request("newfile", {{"dir", folder}, {"kind", "TXT"}})},
      {"no kind", request("newfile", {{"dir", folder}})},
      {"line feed in dir", request("newfile", {{"dir", folder + "\n"}, {"kind", "txt"}})},
      {"501 paths", *FinderCopyPath::url(paths)},
      {"control character", *FinderCopyPath::url({folder, "/a\tb"})},
      {"zero-width joiner", *FinderCopyPath::url({"/a\u200Db"})},
      {"relative terminal", request("terminal", {{"path", "tmp"}})},
      {"gone folder", FinderTerminal::url(dir.file("gone"))},
      {"capital T", "pommelbox://Terminal?path=" + platform::percentEncoded(folder, platform::UrlPart::queryItem)},
      {"other host", request("format", {{"dir", folder}, {"kind", "txt"}})},
      {"other scheme", "https://newfile?dir=%2Ftmp&kind=txt"},
      {"not a URL", "pommelbox://newfile?dir=/tmp a&kind=txt"},
  };
  // Captures the "tools" log so the test can also require that no record was written for any
  // refused request.
  testing_support::CapturedLog finder("tools");
  for (const auto& [name, url] : cases) pro->handleFinderURL(url);
  EXPECT_TRUE(nothingHappened());
  EXPECT_TRUE(finder.records().empty());
}

// Uses a folder access that asks through the open panel: a cancelled panel creates nothing, and a
// chosen folder lets the request through.
TEST_F(FinderRequestsTest, WithoutAGrantNothingIsCreated) {
  auto bookmarks = std::make_shared<platform::SecurityScopedBookmarks>();
  auto panel = std::make_shared<platform::OpenPanel>();
  pro->setFolderAccess(
      LiveFolderAccess::create(LiveFolderAccess::Dependencies{defaults, true, bookmarks, panel, [] {}, std::nullopt}));
  controlOf(*panel).cancelNext();
  pro->handleFinderURL(NewFile::url(folder, NewFileKind::text));
  EXPECT_TRUE(nothingHappened());

  controlOf(*panel).chooseNext({folder});
  pro->handleFinderURL(NewFile::url(folder, NewFileKind::text));
  EXPECT_EQ(revealed, std::vector<std::string>{folder + "/untitled.txt"});
  pro->handleFinderURL(NewFile::url(folder, NewFileKind::text));
  // Two panels: the cancelled one and the chosen one; the grant from the second covers the third
  // request.
  EXPECT_EQ(controlOf(*panel).requests().size(), 2u) << "the grant is kept: no third panel";
  EXPECT_EQ(revealed.size(), 2u);
}

// The app gives the controller its folder access as it makes it: the
// requests ask for a grant from the first one on.
TEST_F(FinderRequestsTest, TheFolderAccessItIsMadeWithGuardsTheFirstRequest) {
  auto panel = std::make_shared<platform::OpenPanel>();
  // Starts from the fixture's dependencies so only the folder access differs from what make()
  // built.
  auto given = dependencies();
  given.folderAccess = LiveFolderAccess::create(LiveFolderAccess::Dependencies{
      defaults, true, std::make_shared<platform::SecurityScopedBookmarks>(), panel, [] {}, std::nullopt});
  // Drops the controller make() built, then makes one that holds the folder access from creation,
  // so no setFolderAccess call is needed.
  pro.reset();
  pro = ProController::create(std::move(given));
  controlOf(*panel).cancelNext();
  pro->handleFinderURL(NewFile::url(folder, NewFileKind::text));
  EXPECT_TRUE(nothingHappened());
  EXPECT_EQ(controlOf(*panel).requests().size(), 1u) << "the grant was asked for";
}

// The terminal starts in the folder with a fixed argument list: nothing of
// the folder's name is ever read as an argument or a command. A name with a
// line break never gets that far through a request (the parser refuses
// control characters), but the opener takes it as safely.
class FinderTerminalRequest : public ::testing::Test {
 protected:
  // Writes a shell stub, makes it executable and installs it as the terminal app; openTerminal
  // goes through the real openInTerminal on this workspace.
  FinderTerminalRequest() {
    // The stub writes its argument count and working directory as "count|dir" to the log, so the
    // test sees what it was started with.
    std::ofstream(terminal) << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$PWD\" > '" << log << "'\n";
    EXPECT_EQ(chmod(terminal.c_str(), 0700), 0);
    controlOf(workspace).installApplication(ProController::terminalBundleID, terminal);
    auto d = ProController::nullServices(platform::DefaultsDomain::ephemeral("terminal"), loop);
    d.openTerminal = [this](const std::string& path) { ProController::openInTerminal(workspace, path); };
    pro = ProController::create(std::move(d));
  }
  // What the stub wrote once it ran; empty when it did not run in time.
  std::string started() {
    // Polls up to 2000 times with 5 ms pauses, about ten seconds, then deletes the log so the next
    // call waits for a fresh write.
    std::string text;
    for (int i = 0; i < 2000 && text.empty(); ++i) {
      std::ifstream in(log);
      text.assign(std::istreambuf_iterator<char>(in), {});
      if (text.empty()) usleep(5000);
    }
    std::remove(log.c_str());
    return text;
  }

  testing_support::TempDir dir;
  std::string terminal = dir.file("terminal");
  std::string log = dir.file("started.log");
  // launchesApplications makes the workspace actually run the stub.
  platform::Workspace workspace{{.launchesApplications = true}};
  platform::ManualClock clock;
  platform::RunLoop loop{clock};
  std::shared_ptr<ProController> pro;
};

TEST_F(FinderTerminalRequest, AStubTerminalRunsInTheFolderAndNothingElseRuns) {
  // A name full of quotes, a semicolon, a hash and a command substitution; "0|" plus the folder
  // shows the stub got no arguments and started in that folder.
  const std::string folder = dir.file("a\"; touch pwned #$(id)");
  ASSERT_TRUE(files::createDirectories(folder));
  pro->handleFinderURL(FinderTerminal::url(folder));
  EXPECT_EQ(started(), "0|" + folder);

  // A line break makes the request parser refuse the path, so only the direct openInTerminal call
  // reaches the stub.
  const std::string broken = dir.file("a\"; touch pwned #$(id)\nb");
  ASSERT_TRUE(files::createDirectories(broken));
  pro->handleFinderURL(FinderTerminal::url(broken));
  EXPECT_EQ(controlOf(workspace).openedFolders().size(), 1u) << "the request with a line break is dropped";
  ProController::openInTerminal(workspace, broken);
  EXPECT_EQ(started(), "0|" + broken);
  EXPECT_FALSE(files::exists(dir.file("pwned")));
  EXPECT_FALSE(files::exists(folder + "/pwned"));
  EXPECT_FALSE(files::exists(broken + "/pwned"));

  // No terminal installed: nothing opens.
  controlOf(workspace).installApplication(ProController::terminalBundleID, "");
  pro->handleFinderURL(FinderTerminal::url(folder));
  // Two entries: the first request and the direct call; the request made with no terminal adds
  // none.
  EXPECT_EQ(controlOf(workspace).openedFolders().size(), 2u);
}

}  // namespace
}  // namespace pommelbox
