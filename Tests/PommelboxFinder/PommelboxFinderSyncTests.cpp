// The Finder extension over the Finder Sync host stand-in: the menu of each
// kind for what the user points at, less the items the app's file switches
// off, with titles in English and Korean, and the URL each item sends.

#include "PommelboxFinder/PommelboxFinderSync.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include "FinderExtensionFixture.h"
#include "Platform/AppKit/AppSocket.h"
#include "Platform/AppKit/Workspace.h"
#include "Platform/AppKit/WorkspaceControl.h"
#include "Platform/Finder/FinderSyncHost.h"
#include "Platform/Finder/FinderSyncHostControl.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Unicode.h"
#include "Platform/Foundation/Url.h"
#include "Support/FileAttacks.h"
#include "Support/TempDir.h"
#include "SwitchedOffFiles.h"

namespace pommelbox {
namespace {

namespace fs = std::filesystem;
using platform::FinderMenuKind;
using testing_support::awkwardNames;
using testing_support::FinderExtensionFixture;

// Shorthands for the two menu kinds the extension builds a menu for; the sidebar and toolbar kinds
// are spelled out in full where the tests expect no menu.
constexpr auto items = FinderMenuKind::contextualMenuForItems;
constexpr auto container = FinderMenuKind::contextualMenuForContainer;

// What one item is expected to look like: its visible title and the name of its symbol image.
struct Shown {
  std::string title;
  std::string symbol;
};

// Keyed by language, then by item identifier. The symbol is the same in both languages, so only
// the title changes with the language. Every lookup uses at(), so a row may only name these four
// identifiers, and the loop may only use "ko" and "en".
const std::map<std::string, std::map<std::string, Shown>> shownIn = {
    {"en",
     {{"newFolder", {"New Folder", "folder.badge.plus"}},
      {"newTextFile", {"New Text File", "doc.badge.plus"}},
      {"copyPath", {"Copy Path", "doc.on.doc"}},
      {"openTerminal", {"Open in Terminal", "terminal"}}}},
    {"ko",
     {{"newFolder", {"새로운 폴더", "folder.badge.plus"}},
      {"newTextFile", {"새로운 텍스트 파일", "doc.badge.plus"}},
      {"copyPath", {"경로 복사", "doc.on.doc"}},
      {"openTerminal", {"터미널에서 열기", "terminal"}}}},
};

// Adds nothing to the shared fixture; its helpers makeHost, controlOf, principal, switchOff,
// menuFile, sent, workspace, home and userHome carry every test here.
class FinderExtension : public FinderExtensionFixture {};

// Each row is checked in both languages. Titles and images are compared in both, but items are
// chosen only in the English pass, so each row's URLs are sent exactly once.
TEST_F(FinderExtension, TheMenuOfEachKindAndTheRequestOfEachItem) {
  struct Row {
    const char* what;
    FinderMenuKind kind;
    // With no value, the row removes the file of switched-off items instead of writing one.
    std::optional<std::string> switchedOff;  // none: no file
    std::vector<std::string> selection;
    std::optional<std::string> target;
    // The items in menu order, each with the URL it sends.
    std::vector<std::pair<std::string, std::string>> sends;
  };
  // One identifier per line; the rows that use it expect exactly copyPath and newFolder to be
  // missing.
  const std::string file = "copyPath\nnewFolder";
  // Worked cases from the rows. For selected items, new folders and files go in the target and
  // copyPath takes every selected path, so a selected folder /A/B still gives dir=/A. With nothing
  // selected, every item falls back to the target /A. With no target, /A comes from the parent of
  // /A/a.txt. The root keeps dir=/ and is never emptied. Only the item menu lists newFolder. A
  // menu whose items are all switched off, and the sidebar or toolbar kinds, yield no menu at all.
  const Row rows[] = {
      {"three files of /A",
       items,
       std::nullopt,
       {"file:///A/a.txt", "file:///A/b%20c.txt", "file:///A/d.txt"},
       "file:///A/",
       {{"newFolder", "pommelbox://newfile?dir=/A&kind=folder"},
        {"newTextFile", "pommelbox://newfile?dir=/A&kind=txt"},
        {"copyPath", "pommelbox://copypath?path=/A/a.txt&path=/A/b%20c.txt&path=/A/d.txt"},
        {"openTerminal", "pommelbox://terminal?path=/A/a.txt"}}},
      {"the folder /A/B: new items beside it, not in it",
       items,
       std::nullopt,
       {"file:///A/B/"},
       "file:///A/",
       {{"newFolder", "pommelbox://newfile?dir=/A&kind=folder"},
        {"newTextFile", "pommelbox://newfile?dir=/A&kind=txt"},
        {"copyPath", "pommelbox://copypath?path=/A/B"},
        {"openTerminal", "pommelbox://terminal?path=/A/B"}}},
      {"the background of /A",
       container,
       std::nullopt,
       {"file:///A/x.txt"},
       "file:///A/",
       {{"newTextFile", "pommelbox://newfile?dir=/A&kind=txt"},
        {"copyPath", "pommelbox://copypath?path=/A"},
        {"openTerminal", "pommelbox://terminal?path=/A"}}},
      {"the item menu without a selection",
       items,
       std::nullopt,
       {},
       "file:///A/",
       {{"newFolder", "pommelbox://newfile?dir=/A&kind=folder"},
        {"newTextFile", "pommelbox://newfile?dir=/A&kind=txt"},
        {"copyPath", "pommelbox://copypath?path=/A"},
        {"openTerminal", "pommelbox://terminal?path=/A"}}},
      {"a selected item without a target",
       items,
       std::nullopt,
       {"file:///A/a.txt"},
       std::nullopt,
       {{"newFolder", "pommelbox://newfile?dir=/A&kind=folder"},
        {"newTextFile", "pommelbox://newfile?dir=/A&kind=txt"},
        {"copyPath", "pommelbox://copypath?path=/A/a.txt"},
        {"openTerminal", "pommelbox://terminal?path=/A/a.txt"}}},
      {"a file at the root",
       items,
       std::nullopt,
       {"file:///a.txt"},
       "file:///",
       {{"newFolder", "pommelbox://newfile?dir=/&kind=folder"},
        {"newTextFile", "pommelbox://newfile?dir=/&kind=txt"},
        {"copyPath", "pommelbox://copypath?path=/a.txt"},
        {"openTerminal", "pommelbox://terminal?path=/a.txt"}}},
      {"the root's background",
       container,
       std::nullopt,
       {},
       "file:///",
       {{"newTextFile", "pommelbox://newfile?dir=/&kind=txt"},
        {"copyPath", "pommelbox://copypath?path=/"},
        {"openTerminal", "pommelbox://terminal?path=/"}}},
      {"a folder on another volume, as written",
       container,
       std::nullopt,
       {},
       "file:///Volumes/Data/Work%20Files/",
       {{"newTextFile", "pommelbox://newfile?dir=/Volumes/Data/Work%20Files&kind=txt"},
        {"copyPath", "pommelbox://copypath?path=/Volumes/Data/Work%20Files"},
        {"openTerminal", "pommelbox://terminal?path=/Volumes/Data/Work%20Files"}}},
      {"copy path and new folder off",
       items,
       file,
       {"file:///A/a.txt"},
       "file:///A/",
       {{"newTextFile", "pommelbox://newfile?dir=/A&kind=txt"},
        {"openTerminal", "pommelbox://terminal?path=/A/a.txt"}}},
      {"copy path and new folder off, the background",
       container,
       file,
       {},
       "file:///A/",
       {{"newTextFile", "pommelbox://newfile?dir=/A&kind=txt"}, {"openTerminal", "pommelbox://terminal?path=/A"}}},
      {"the container's three off: new folder alone",
       items,
       "newTextFile\ncopyPath\nopenTerminal",
       {"file:///A/a.txt"},
       "file:///A/",
       {{"newFolder", "pommelbox://newfile?dir=/A&kind=folder"}}},
      {"the container's three off: no menu, never an empty one",
       container,
       "newTextFile\ncopyPath\nopenTerminal",
       {},
       "file:///A/",
       {}},
      {"all four off", items, "copyPath\nnewFolder\nnewTextFile\nopenTerminal", {"file:///A/a.txt"}, "file:///A/", {}},
      {"all four off, the background",
       container,
       "copyPath\nnewFolder\nnewTextFile\nopenTerminal",
       {},
       "file:///A/",
       {}},
      {"the sidebar", FinderMenuKind::contextualMenuForSidebar, std::nullopt, {}, "file:///A/", {}},
      {"the toolbar item", FinderMenuKind::toolbarItemMenu, std::nullopt, {"file:///A/a.txt"}, "file:///A/", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Every row either writes the file or removes it, so no row inherits the previous row's
    // switched-off items.
    if (row.switchedOff) {
      switchOff(*row.switchedOff);
    } else {
      fs::remove(menuFile());
    }
    // Korean runs first, so its titles are checked before the English pass chooses items and adds
    // to sent().
    for (const std::string language : {"ko", "en"}) {
      SCOPED_TRACE(language);
      // A fresh host for each language, because the preferred languages are given to makeHost.
      auto host = makeHost({language});
      auto& control = controlOf(*host);
      control.setSelectedItemURLs(row.selection);
      control.setTargetedURL(row.target);
      const std::optional<platform::Menu> menu = control.menu(row.kind);
      // An empty list of sends stands for no menu at all; the extension must never hand back a
      // menu with no items.
      if (row.sends.empty()) {
        EXPECT_FALSE(menu);
        continue;
      }
      ASSERT_TRUE(menu);
      EXPECT_EQ(menu->title, "");
      ASSERT_EQ(menu->items.size(), row.sends.size());
      for (std::size_t i = 0; i < row.sends.size(); ++i) {
        const platform::MenuItem& item = menu->items[i];
        const std::string& identifier = row.sends[i].first;
        const Shown& shown = shownIn.at(language).at(identifier);
        // Each action is the identifier followed by a colon; the other tests recover the
        // identifier by dropping that last character.
        EXPECT_EQ(item.action, identifier + ":");
        EXPECT_EQ(item.title, shown.title);
        EXPECT_EQ(item.image, platform::views::SymbolName{shown.symbol});
        EXPECT_EQ(item.keyEquivalent, "");
        EXPECT_TRUE(item.enabled);
        // Each item's target is held weakly and must lock to the host's principal object, the one
        // that performs the action.
        EXPECT_EQ(item.target.lock(), host->principal());
        if (language != "en") continue;
        // Counting before and after proves that one choice sends exactly one request and that it
        // comes last.
        const std::size_t before = sent().size();
        control.choose(item);
        const std::vector<std::string> now = sent();
        ASSERT_EQ(now.size(), before + 1) << identifier;
        EXPECT_EQ(now.back(), row.sends[i].second) << identifier;
      }
    }
  }
  // Checked once, after all rows, against every opening the workspace control recorded while items
  // were chosen.
  for (const auto& opening : controlOf(*workspace).openings()) {
    EXPECT_FALSE(opening.configuration.activates) << "no request brings the app forward";
  }
}

// Before any menu is built, lastMenuKind reads as the container kind. Only the item and container
// menus change it. The sidebar, the toolbar and out-of-range values such as 4 and UINT64_MAX all
// return no menu and leave the item kind in place.
TEST_F(FinderExtension, OnlyTheTwoContextMenusAreBuiltAndTheLastKindIsKept) {
  auto host = makeHost();
  auto& sync = principal(*host);
  EXPECT_EQ(sync.lastMenuKind(), container) << "before any menu";
  EXPECT_TRUE(sync.menu(items));
  EXPECT_EQ(sync.lastMenuKind(), items);
  for (const auto kind : {FinderMenuKind::contextualMenuForSidebar, FinderMenuKind::toolbarItemMenu,
                          static_cast<FinderMenuKind>(4), static_cast<FinderMenuKind>(UINT64_MAX)}) {
    EXPECT_FALSE(sync.menu(kind));
    EXPECT_EQ(sync.lastMenuKind(), items) << static_cast<std::uint64_t>(kind);
  }
  // A menu that comes out empty still counts as built.
  switchOff("newTextFile\ncopyPath\nopenTerminal");
  // All three container items are off, so no menu comes back, yet the kind still moves to
  // container.
  EXPECT_FALSE(sync.menu(container));
  EXPECT_EQ(sync.lastMenuKind(), container);
  // The only watched directory is the root, which covers every folder.
  EXPECT_EQ(controlOf(*host).directoryURLs(), std::set<std::string>{"file:///"}) << "every folder";
}

TEST_F(FinderExtension, ActionsUseWhatTheUserPointsAtWhenTheyRun) {
  auto host = makeHost();
  auto& control = controlOf(*host);
  auto& sync = principal(*host);

  // Before any menu: the target, whatever is selected.
  control.setSelectedItemURLs({"file:///A/B/c.txt"});
  control.setTargetedURL("file:///A/B/");
  sync.newTextFile();
  sync.copyPath();
  sync.openTerminal();
  EXPECT_EQ(sent(), (std::vector<std::string>{"pommelbox://newfile?dir=/A/B&kind=txt", "pommelbox://copypath?path=/A/B",
                                              "pommelbox://terminal?path=/A/B"}));
  EXPECT_EQ(sync.targetDirectory(), "/A/B");

  // Neither a selection nor a target: nothing is sent, in either menu.
  control.setSelectedItemURLs({});
  control.setTargetedURL(std::nullopt);
  for (const auto kind : {items, container}) {
    sync.menu(kind);
    sync.newFolder();
    sync.newTextFile();
    sync.copyPath();
    sync.openTerminal();
    EXPECT_EQ(sync.targetDirectory(), std::nullopt);
  }
  EXPECT_EQ(sent().size(), 3u);

  // What changed after the menu was built is what counts.
  control.setTargetedURL("file:///A/");
  // The menu is built while the target is /A and nothing is selected.
  const auto menu = control.menu(items);
  ASSERT_TRUE(menu);
  // The selection changes after the menu was built. Choosing newTextFile (items[1]) reads it at
  // that moment, so dir is /Z, the parent of /Z/z.txt, and not /A.
  control.setSelectedItemURLs({"file:///Z/z.txt"});
  control.choose(menu->items[1]);
  EXPECT_EQ(sent().back(), "pommelbox://newfile?dir=/Z&kind=txt");

  // An action name it does not know does nothing.
  sync.performAction("delete:", menu->items[0]);
  EXPECT_EQ(sent().size(), 4u);
}

TEST_F(FinderExtension, TheSwitchedOffItemsAreReadAfreshForEveryMenu) {
  auto host = makeHost();
  auto& sync = principal(*host);
  // Lists the actions of the item menu; with no menu at all, the list is empty.
  const auto shown = [&] {
    std::vector<std::string> actions;
    if (const auto menu = sync.menu(items)) {
      for (const auto& item : menu->items) actions.push_back(item.action);
    }
    return actions;
  };
  EXPECT_EQ(shown(), (std::vector<std::string>{"newFolder:", "newTextFile:", "copyPath:", "openTerminal:"}));
  switchOff("openTerminal");
  EXPECT_EQ(shown(), (std::vector<std::string>{"newFolder:", "newTextFile:", "copyPath:"}));
  // An empty file hides nothing.
  switchOff("");
  EXPECT_EQ(shown().size(), 4u);
  switchOff("newFolder\nnewTextFile\ncopyPath\nopenTerminal");
  EXPECT_EQ(shown(), std::vector<std::string>{});
  // Removing the file brings all four items back at once, which shows the file is read again for
  // each menu.
  fs::remove(menuFile());
  EXPECT_EQ(shown().size(), 4u);
}

TEST_F(FinderExtension, EveryWayOfWritingTheFileHidesWhatItLists) {
  auto host = makeHost();
  auto& sync = principal(*host);
  const std::set<std::string> all{"newFolder", "newTextFile", "copyPath", "openTerminal"};
  // Each shared case pairs a file's contents with the set of items it must hide. The hidden set is
  // computed as all four items minus the shown actions, with the colon stripped.
  for (const testing_support::SwitchedOffFile& file : testing_support::switchedOffFiles()) {
    SCOPED_TRACE(file.what);
    switchOff(file.contents);
    std::set<std::string> hidden = all;
    if (const auto menu = sync.menu(items)) {
      for (const auto& item : menu->items) hidden.erase(item.action.substr(0, item.action.size() - 1));
    }
    EXPECT_EQ(hidden, file.hidden);
  }
}

TEST_F(FinderExtension, NothingIsHiddenWhenTheFileCannotBeHad) {
  // This folder becomes the current directory. Below it, at a relative path starting with home/,
  // is a file that switches everything off. A home read relative to the current folder would hide
  // all four items and fail every case.
  testing_support::TempDir elsewhere;
  // A relative home must never be read against the current folder, where
  // this one would hide everything.
  fs::create_directories(elsewhere.file("home/Library/Application Support/Pommelbox"));
  std::ofstream(elsewhere.file("home/Library/Application Support/Pommelbox/finder-menu"))
      << "newFolder\nnewTextFile\ncopyPath\nopenTerminal";
  // The member previous is set before the constructor body changes the folder, so it holds the
  // original folder. The destructor restores it even when an assertion ends the test early.
  struct InFolder {
    explicit InFolder(const std::string& folder) { fs::current_path(folder); }
    ~InFolder() { fs::current_path(previous); }
    fs::path previous = fs::current_path();
  } there(elsewhere.path());

  struct Case {
    const char* what;
    std::function<void()> arrange;
  };
  // Each case breaks one way of reaching the file: the file is missing, a folder or a FIFO stands
  // in its place, a link points at a missing file, or the home from the user database is missing,
  // empty or relative.
  const Case cases[] = {
      {"no file", [] {}},
      {"a folder in its place", [&] { fs::create_directories(menuFile()); }},
      {"a FIFO in its place", [&] { ASSERT_TRUE(testing_support::makeFifo(menuFile())); }},
      {"a link to nowhere", [&] { fs::create_symlink(home.file("nowhere"), menuFile()); }},
      {"no entry in the user database", [&] { userHome = std::nullopt; }},
      {"an empty home folder", [&] { userHome = ""; }},
      {"a relative home folder", [&] { userHome = "home"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the real temporary home, with the parent folder present and nothing at
    // the file's path. remove_all also clears the folder that an earlier case left there.
    userHome = home.path();
    fs::create_directories(fs::path(menuFile()).parent_path());
    fs::remove_all(menuFile());
    c.arrange();
    auto host = makeHost();
    // The FIFO case is where a plain open for reading would wait for a writer. took is expected to
    // be true, which shows the menu did not wait.
    const auto took = testing_support::timeToRun([&] {
      const auto menu = principal(*host).menu(items);
      ASSERT_TRUE(menu);
      EXPECT_EQ(menu->items.size(), 4u);
      // Besides a full menu, the extension reports no disabled items.
      EXPECT_EQ(principal(*host).disabledItems(), std::set<std::string>{});
    });
    EXPECT_TRUE(took) << "never blocks";
  }
}

TEST_F(FinderExtension, RandomFilesNeverBreakTheMenu) {
  auto host = makeHost();
  auto& sync = principal(*host);
  // A fixed seed, so a failing file comes out the same on every run.
  std::mt19937 rng(32);
  const std::string pieces[] = {"copyPath",
                                "newFolder",
                                "\n",
                                "\r\n",
                                " ",
                                "\xC2\xA0",
                                "\xE3\x80\x80",
                                "\xEF\xBB\xBF",
                                "\xE2\x80\xA8",
                                "\xFF",
                                "\xC2",
                                std::string(1, '\0'),
                                "\t"};
  // 2000 files of 0 to 11 pieces each. About a third of the pieces are single random bytes, and
  // the rest come from the table above.
  for (int i = 0; i < 2000; ++i) {
    std::string contents;
    const int count = static_cast<int>(rng() % 12);
    for (int k = 0; k < count; ++k) {
      if (rng() % 3 == 0) {
        contents += static_cast<char>(rng() % 256);
      } else {
        contents += pieces[rng() % std::size(pieces)];
      }
    }
    switchOff(contents);
    const auto menu = sync.menu(items);
    // Whatever the bytes, the result is either no menu or one to four items, never an empty menu.
    if (menu) {
      EXPECT_FALSE(menu->items.empty());
      EXPECT_LE(menu->items.size(), 4u);
    }
    // The static parser is checked directly: every line it lists is non-empty and valid UTF-8.
    const std::set<std::string> listed = PommelboxFinderSync::listedItems(contents);
    for (const std::string& line : listed) {
      EXPECT_FALSE(line.empty());
      EXPECT_TRUE(platform::unicode::isValidUtf8(line));
    }
  }
}

TEST_F(FinderExtension, TitlesComeFromTheFirstPreferredLanguageWithATable) {
  testing_support::TempDir resources;
  // Writes <language>.lproj/Localizable.strings under the temporary resources folder, which is
  // handed to makeHost.
  const auto table = [&](const std::string& language, const std::string& contents) {
    fs::create_directories(resources.file(language + ".lproj"));
    std::ofstream(resources.file(language + ".lproj/Localizable.strings")) << contents;
  };
  table("en", R"("menu.newFolder" = "New Folder"; "menu.newTextFile" = "New Text File"; )"
              R"("menu.openTerminal" = "Open in Terminal";)");
  table("ko", R"("menu.newFolder" = "새로운 폴더";)");
  table("fr", R"("menu.newFolder" = "Nouveau dossier")");  // no ";": does not read
  table("de-CH", R"x("menu.newFolder" = "Neuer Ordner (CH)";)x");

  struct Case {
    std::vector<std::string> languages;
    std::vector<std::string> titles;
  };
  // Worked cases. ko-KR finds the ko table once the region is dropped. ja has no table, so ko is
  // used. fr's table does not read and de has none, since de-CH does not match de, so English is
  // used. An empty list gives English. A key missing from the chosen table shows the key itself
  // and is not filled in from English, as with menu.copyPath.
  const Case cases[] = {
      {{"en"}, {"New Folder", "New Text File", "menu.copyPath", "Open in Terminal"}},
      {{"ko-KR", "en"}, {"새로운 폴더", "menu.newTextFile", "menu.copyPath", "menu.openTerminal"}},
      {{"ja", "ko"}, {"새로운 폴더", "menu.newTextFile", "menu.copyPath", "menu.openTerminal"}},
      {{"fr", "de"}, {"New Folder", "New Text File", "menu.copyPath", "Open in Terminal"}},
      {{"de-CH"}, {"Neuer Ordner (CH)", "menu.newTextFile", "menu.copyPath", "menu.openTerminal"}},
      {{}, {"New Folder", "New Text File", "menu.copyPath", "Open in Terminal"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.languages));
    auto host = makeHost(c.languages, resources.path());
    const auto menu = principal(*host).menu(items);
    ASSERT_TRUE(menu);
    std::vector<std::string> titles;
    for (const auto& item : menu->items) titles.push_back(item.title);
    EXPECT_EQ(titles, c.titles);
  }

  // No table at all: every title is its key.
  testing_support::TempDir none;
  // With no table in any language, the first item of the container menu, newTextFile, shows its
  // key.
  auto host = makeHost({"en"}, none.path());
  const auto menu = principal(*host).menu(container);
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->items[0].title, "menu.newTextFile");
}

TEST_F(FinderExtension, AwkwardNamesAreSentAsGiven) {
  auto host = makeHost();
  auto& control = controlOf(*host);
  for (const std::string& name : awkwardNames()) {
    SCOPED_TRACE(name);
    const std::string folder = "/Users/me/" + name;
    // The target is given as a folder URL and the selection as a file of the same name inside it.
    control.setTargetedURL(platform::fileUrl(folder, true)->string());
    control.setSelectedItemURLs({*platform::fileUrl(folder + "/" + name, false)->string()});
    // The container menu makes newTextFile use the target, and the item menu makes copyPath and
    // openTerminal use the selected file. This sends three URLs in that order, read back from the
    // end of sent().
    principal(*host).menu(container);
    principal(*host).newTextFile();
    principal(*host).menu(items);
    principal(*host).copyPath();
    principal(*host).openTerminal();
    const std::vector<std::string> urls = sent();
    ASSERT_GE(urls.size(), 3u);
    const auto value = [](const std::string& url, const char* item) {
      const auto parts = platform::UrlComponents::parse(url);
      return parts ? parts->queryValue(item) : std::nullopt;
    };
    const std::string& newFile = urls[urls.size() - 3];
    EXPECT_EQ(value(newFile, "dir"), folder) << newFile;
    EXPECT_EQ(value(newFile, "kind"), "txt");
    EXPECT_EQ(value(urls[urls.size() - 2], "path"), folder + "/" + name);
    EXPECT_EQ(value(urls.back(), "path"), folder + "/" + name);
    // A single '&' shows that any '&' in the name was escaped and kept out of the query's
    // separators.
    EXPECT_EQ(std::count(newFile.begin(), newFile.end(), '&'), 1) << "only between the two items";
    for (const char special : {'#', '+', ' ', '\n'}) {
      EXPECT_EQ(newFile.find(special), std::string::npos) << "escaped: " << special;
    }
  }
}

TEST_F(FinderExtension, TenThousandSelectedItemsGoInOneRequest) {
  auto host = makeHost();
  std::vector<std::string> selection;
  // Each URL escapes the space as %20; the parsed query values below carry the space decoded.
  for (int i = 0; i < 10'000; ++i) selection.push_back("file:///Data/item%20" + std::to_string(i) + ".txt");
  controlOf(*host).setSelectedItemURLs(selection);
  principal(*host).menu(items);
  principal(*host).copyPath();
  ASSERT_EQ(sent().size(), 1u);
  const auto parts = platform::UrlComponents::parse(sent()[0]);
  ASSERT_TRUE(parts && parts->queryItems);
  ASSERT_EQ(parts->queryItems->size(), 10'000u);
  // The items keep the order of the selection, from the first to the ten-thousandth.
  EXPECT_EQ((*parts->queryItems)[0], (platform::QueryItem{"path", "/Data/item 0.txt"}));
  EXPECT_EQ((*parts->queryItems)[9'999], (platform::QueryItem{"path", "/Data/item 9999.txt"}));
}

// Through a real socket to an app that trusts this test program as the
// extension's host.
TEST_F(FinderExtension, RequestsReachTheAppsSocketWithoutBringingItForward) {
  testing_support::TempDir runtime;
  platform::ManualClock clock;
  platform::RunLoop loop{clock};
  std::vector<std::string> urls;
  int activations = 0;
  // The receiver trusts this test's own executable as the sender, since the extension runs inside
  // this process.
  platform::URLReceiver app({.socketPath = platform::appSocketPath(platform::appBundleIdentifier, runtime.path()),
                             .trustedSender = platform::bundle::executablePath().value_or(""),
                             .loop = &loop,
                             .onURL = [&](const std::string& url) { urls.push_back(url); },
                             .onActivate = [&] { ++activations; }});
  ASSERT_TRUE(app.isListening()) << app.failureReason();
  // Replaces the fixture's workspace with a platform::Workspace whose lock folder is the runtime
  // folder where the receiver listens.
  workspace = std::make_shared<platform::Workspace>(platform::Workspace::Options{.lockFolder = runtime.path()});
  {
    auto host = makeHost();
    auto& control = controlOf(*host);
    // One request over the socket's bound is dropped; the next goes.
    control.setSelectedItemURLs({"file:///" + std::string(4 * 1024 * 1024, 'a'), "file:///b"});
    control.setTargetedURL("file:///A/");
    principal(*host).menu(items);
    principal(*host).copyPath();
    principal(*host).newTextFile();
    // The host goes first. Resetting the workspace then waits for the requests under way, and only
    // after that does the loop hand them to onURL.
    host.reset();
    workspace.reset();  // waits for what is under way
  }
  loop.runPending();
  EXPECT_EQ(urls, std::vector<std::string>{"pommelbox://newfile?dir=/&kind=txt"});
  EXPECT_EQ(activations, 0);
}

}  // namespace
}  // namespace pommelbox
