/*
 * Checks that FinderSyncHost makes one principal plug-in through its factory and gives it a
 * controller. Through the host's control a case sets the selection and target, asks for a menu,
 * which is passed on only when something is pointed at and every selected item and the target lies
 * in a watched file-URL folder, and chooses items, whose action runs on the item's target while
 * that object still exists. run() turns command-line arguments into a menu request and an optional
 * choice, and prints the offered items. load() refuses a bundle with a readable reason.
 */
#include "Platform/Finder/FinderSyncHost.h"
#include "Platform/Finder/FinderSyncHostControl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Platform/AppKit/Workspace.h"
#include "Support/TempDir.h"

namespace platform {
namespace {

// A plug-in that watches the folders it is given, shows what the
// controller tells it in its menu, and records the actions it performs.
class Plugin final : public FinderSync, public std::enable_shared_from_this<Plugin> {
 public:
  // Registers its folders through the controller on construction, so the host can check them on
  // every menu request.
  Plugin(std::shared_ptr<FinderSyncController> controller, std::set<std::string> folders)
      : FinderSync(std::move(controller)) {
    this->controller().setDirectoryURLs(std::move(folders));
  }

  // Records every request and what it saw. A toolbar request gets no menu; any other kind gets
  // Alpha, a separator, Beta Two, and an item with no target.
  std::optional<Menu> menu(FinderMenuKind kind) override {
    kinds.push_back(kind);
    seen.push_back({controller().selectedItemURLs(), controller().targetedURL()});
    if (kind == FinderMenuKind::toolbarItemMenu) return std::nullopt;
    Menu menu;
    // The item holds only a weak reference, so it does not keep the plug-in alive; weak_from_this
    // works because the factory makes the plug-in with make_shared.
    menu.items.push_back({.title = "Alpha", .action = "alpha:", .target = weak_from_this()});
    menu.items.push_back(MenuItem::separator());
    menu.items.push_back({.title = "Beta Two", .action = "beta:", .target = weak_from_this()});
    menu.items.push_back({.title = "Nobody's", .action = "gamma:"});
    return menu;
  }

  // Records the action and the title, e.g. "beta: Beta Two".
  void performAction(const std::string& action, const MenuItem& sender) override {
    performed.push_back(action + " " + sender.title);
  }

  struct Seen {
    std::vector<std::string> selection;
    std::optional<std::string> target;
    bool operator==(const Seen&) const = default;
  };
  std::vector<FinderMenuKind> kinds;
  std::vector<Seen> seen;
  std::vector<std::string> performed;
};

struct Hosted {
  explicit Hosted(std::set<std::string> folders = {"file:///"}) {
    // The factory captures this by reference and folders by copy; each call bumps made and stores
    // the new object in plugin, so a Hosted must stay where it was built.
    host = std::make_unique<FinderSyncHost>([&, folders](std::shared_ptr<FinderSyncController> controller) {
      ++made;
      plugin = std::make_shared<Plugin>(std::move(controller), folders);
      return plugin;
    });
  }
  FinderSyncHost::Control& control() { return controlOf(*host); }

  int made = 0;
  std::shared_ptr<Plugin> plugin;
  std::unique_ptr<FinderSyncHost> host;
};

TEST(FinderSyncHost, MakesThePrincipalOnceAndRunsChosenActionsOnIt) {
  Hosted hosted;
  // Building the host already called the factory once.
  EXPECT_EQ(hosted.made, 1);
  EXPECT_EQ(hosted.host->principal(), hosted.plugin);
  EXPECT_EQ(hosted.control().directoryURLs(), std::set<std::string>{"file:///"});

  hosted.control().setSelectedItemURLs({"file:///A/a.txt", "file:///A/B/"});
  hosted.control().setTargetedURL("file:///A/");
  const auto menu = hosted.control().menu(FinderMenuKind::contextualMenuForItems);
  ASSERT_TRUE(menu);
  EXPECT_EQ(hosted.plugin->seen.back(),
            (Plugin::Seen{{"file:///A/a.txt", "file:///A/B/"}, std::optional<std::string>("file:///A/")}));
  // items[2] is Beta Two, aimed at the plug-in; items[3] has no target.
  hosted.control().choose(menu->items[2]);
  hosted.control().choose(menu->items[3]);  // no target: nothing
  hosted.control().menu(FinderMenuKind::contextualMenuForContainer);
  hosted.control().choose(menu->items[0]);  // an item of an earlier menu still reaches the object
  EXPECT_EQ(hosted.made, 1) << "one object for every menu";
  EXPECT_EQ(hosted.plugin->performed, (std::vector<std::string>{"beta: Beta Two", "alpha: Alpha"}));

  // The object gone, its items act on nothing.
  const MenuItem orphan = menu->items[0];
  const std::weak_ptr<Plugin> gone = hosted.plugin;
  // Once both owners let go, the object is destroyed and the item's weak target expires.
  hosted.plugin.reset();
  hosted.host.reset();
  EXPECT_TRUE(gone.expired());
  // A host whose factory returns null has no principal, and choosing the orphaned item does
  // nothing.
  FinderSyncHost other([](const std::shared_ptr<FinderSyncController>&) { return nullptr; });
  controlOf(other).choose(orphan);
  EXPECT_FALSE(controlOf(other).menu(FinderMenuKind::contextualMenuForItems)) << "no principal, no menu";
}

// The principal object kept past its host still finds what it was last
// told: the controller goes with the last of the two.
TEST(FinderSyncHost, ThePrincipalKeptPastItsHostStillReadsItsController) {
  Hosted hosted;
  hosted.control().setSelectedItemURLs({"file:///A/a.txt"});
  const std::shared_ptr<Plugin> kept = hosted.plugin;
  // The host is gone, yet the plug-in still reads the selection it was last given through its
  // controller.
  hosted.host.reset();
  ASSERT_TRUE(kept->menu(FinderMenuKind::contextualMenuForItems));
  // No target was ever set, so it reads nullopt.
  EXPECT_EQ(kept->seen.back(), (Plugin::Seen{{"file:///A/a.txt"}, std::nullopt}));
  EXPECT_EQ(kept->controller().directoryURLs(), std::set<std::string>{"file:///"});
}

TEST(FinderSyncHost, AsksForAMenuOnlyWhereThePluginWatches) {
  struct Case {
    const char* what;
    std::set<std::string> folders;
    std::vector<std::string> selection;
    std::optional<std::string> target;
    bool asked;
  };
  // Folders match by whole path component, with or without a trailing slash, so /A/ does not cover
  // /AB/. Anything that is not a file URL, on either side, means no menu.
  const Case cases[] = {
      {"the whole disk", {"file:///"}, {"file:///etc/passwd"}, "file:///etc/", true},
      {"the folder itself", {"file:///A/"}, {}, "file:///A/", true},
      {"written without the slash", {"file:///A"}, {}, "file:///A/", true},
      {"below it", {"file:///A/"}, {"file:///A/B/c.txt"}, "file:///A/B/", true},
      {"a longer name is another folder", {"file:///A/"}, {}, "file:///AB/", false},
      {"a selected item outside", {"file:///A/"}, {"file:///A/x", "file:///B/y"}, "file:///A/", false},
      {"a target outside", {"file:///A/"}, {"file:///A/x"}, "file:///B/", false},
      {"one of two folders each", {"file:///A/", "file:///B/"}, {"file:///B/y"}, "file:///A/", true},
      {"nothing pointed at", {"file:///"}, {}, std::nullopt, false},
      {"no folders watched", {}, {}, "file:///A/", false},
      {"not a file URL", {"file:///"}, {"https://example.com/A"}, std::nullopt, false},
      {"a watched folder that is no file URL", {"A"}, {}, "file:///A/", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Hosted hosted(c.folders);
    hosted.control().setSelectedItemURLs(c.selection);
    hosted.control().setTargetedURL(c.target);
    const auto menu = hosted.control().menu(FinderMenuKind::contextualMenuForContainer);
    EXPECT_EQ(menu.has_value(), c.asked);
    // A refused request never reaches the plug-in.
    EXPECT_EQ(hosted.plugin->kinds.size(), c.asked ? 1u : 0u);
  }

  // Every kind is handed on as asked; the plug-in decides.
  Hosted hosted;
  hosted.control().setTargetedURL("file:///A/");
  for (const auto kind :
       {FinderMenuKind::contextualMenuForItems, FinderMenuKind::toolbarItemMenu, static_cast<FinderMenuKind>(7)}) {
    hosted.control().menu(kind);
  }
  // The toolbar request returned no menu but was still recorded.
  EXPECT_EQ(hosted.plugin->kinds,
            (std::vector<FinderMenuKind>{FinderMenuKind::contextualMenuForItems, FinderMenuKind::toolbarItemMenu,
                                         static_cast<FinderMenuKind>(7)}));
}

TEST(FinderSyncHost, TheCommandLine) {
  testing_support::TempDir dir;
  const std::string folder = dir.file("Work Files");
  std::filesystem::create_directory(folder);
  const std::string file = dir.file("a&b.txt");
  std::ofstream(file) << "x";
  // Every error message must end with this text.
  const std::string usage = "usage: PommelboxFinder --kind 0|1 [--target FOLDER] [--choose ITEM] [PATH...]\n";
  // One line per titled item: the action without its colon, a tab, then the title; the separator
  // is left out.
  const std::string menu = "alpha\tAlpha\nbeta\tBeta Two\ngamma\tNobody's\n";

  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    int status;
    std::string out;
    std::vector<std::string> performed;
  };
  // Status 0 means the menu was printed, or nothing was pointed at. --choose names an item by its
  // action without the colon, and an item with no target exits 0 having done nothing. Status 2
  // covers items not offered, a kind other than exactly "0" or "1", relative or non-UTF-8 paths
  // and any other option.
  const Case cases[] = {
      {"the item menu", {"--kind", "0", file}, 0, menu, {}},
      {"a choice", {"--choose", "beta", "--kind", "1", "--target", folder}, 0, menu, {"beta: Beta Two"}},
      {"a choice without a target", {"--kind", "0", "--choose", "gamma", file}, 0, menu, {}},
      {"nothing pointed at", {"--kind", "0"}, 0, "", {}},
      {"an item not offered", {"--kind", "0", "--choose", "delta", file}, 2, menu, {}},
      {"nothing offered", {"--kind", "1", "--choose", "alpha"}, 2, "", {}},
      {"another kind", {"--kind", "2", file}, 2, "", {}},
      {"a kind written otherwise", {"--kind", "01", file}, 2, "", {}},
      {"no kind", {file}, 2, "", {}},
      {"a kind without its value", {"--kind"}, 2, "", {}},
      {"a relative path", {"--kind", "0", "a.txt"}, 2, "", {}},
      {"a relative target", {"--kind", "1", "--target", "Work Files"}, 2, "", {}},
      {"a path that is not UTF-8", {"--kind", "0", "/tmp/\xFF"}, 2, "", {}},
      {"an unknown option", {"--kind", "0", "--verbose", file}, 2, "", {}},
      {"a short option", {"--kind", "0", "-x"}, 2, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Hosted hosted;
    std::ostringstream out, err;
    EXPECT_EQ(hosted.host->run(c.arguments, out, err), c.status);
    EXPECT_EQ(out.str(), c.out);
    EXPECT_EQ(hosted.plugin->performed, c.performed);
    // Errors go to err, starting with the program-name prefix and ending with the usage.
    if (c.status == 2) {
      EXPECT_TRUE(err.str().starts_with("PommelboxFinder: ")) << err.str();
      EXPECT_TRUE(err.str().ends_with(usage)) << err.str();
    } else {
      EXPECT_EQ(err.str(), "");
    }
  }

  // The paths are the selection in order, folders ending in "/"; the target
  // is a folder's URL. Nothing is selected or targeted unless given.
  Hosted hosted;
  std::ostringstream out, err;
  // A path that does not exist is still selected. Folders get a trailing slash, a space becomes
  // %20, and & is kept as it is.
  ASSERT_EQ(hosted.host->run({"--kind", "0", "--target", dir.path(), file, folder, "/no/such/item"}, out, err), 0);
  ASSERT_EQ(hosted.plugin->seen.size(), 1u);
  const auto url = [](const std::string& path) { return "file://" + path; };
  EXPECT_EQ(hosted.plugin->seen[0],
            (Plugin::Seen{{url(dir.path()) + "/a&b.txt", url(dir.path()) + "/Work%20Files/", "file:///no/such/item"},
                          url(dir.path()) + "/"}));
}

TEST(FinderSyncHost, LoadsOnlyAFinderSyncBundle) {
  testing_support::TempDir dir;
  // Makes the bundle with an empty executable folder, writing Info.plist only when text is given.
  const auto bundle = [&](const std::string& name, const std::string& info) {
    const std::string path = dir.file(name + ".appex");
    std::filesystem::create_directories(path + "/Contents/MacOS");
    if (!info.empty()) std::ofstream(path + "/Contents/Info.plist") << info;
    return path;
  };
  const auto plist = [](const std::string& point, const std::string& principal, const std::string& executable) {
    return R"({"CFBundleExecutable": ")" + executable + R"(", "NSExtension": {"NSExtensionPointIdentifier": ")" +
           point + R"(", "NSExtensionPrincipalClass": ")" + principal + R"("}})";
  };
  struct Case {
    const char* what;
    std::string path;
    std::string reason;
  };
  // Each case fails a different check: a readable property list, the extension point, a principal
  // class that is a plain name, an executable inside the bundle, then loading the library.
  const Case cases[] = {
      {"no bundle", dir.file("missing.appex"), "no property list"},
      {"no property list", bundle("bare", ""), "no property list"},
      {"another extension point", bundle("share", plist("com.apple.share-services", "Sync", "Sync.so")),
       "is no Finder Sync plug-in"},
      {"no principal class", bundle("anonymous", R"({"CFBundleExecutable": "Sync.so", "NSExtension":
           {"NSExtensionPointIdentifier": "com.apple.FinderSync"}})"),
       "names no principal class"},
      {"a principal that is no name", bundle("odd", plist(finderSyncExtensionPoint, "Sync; rm", "Sync.so")),
       "names no principal class"},
      {"an executable outside the bundle", bundle("escape", plist(finderSyncExtensionPoint, "Sync", "../../x.so")),
       "names no executable"},
      {"no library", bundle("empty", plist(finderSyncExtensionPoint, "Sync", "Sync.so")), "cannot load"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only part of the error message is matched: the reason must appear somewhere in it.
    const auto factory = FinderSyncHost::load(c.path, std::make_shared<Workspace>());
    ASSERT_FALSE(factory);
    EXPECT_NE(factory.error().message.find(c.reason), std::string::npos) << factory.error().message;
  }
}

}  // namespace
}  // namespace platform
