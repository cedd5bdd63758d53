#pragma once
// The Finder extension as the file manager holds it, in a temporary home of
// its own (the user database's home is handed in, so the user's own file
// never counts), with its shipped tables and a workspace that records what
// it opens. Tests play the user through the host's control face.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Platform/AppKit/Workspace.h"
#include "Platform/AppKit/WorkspaceControl.h"
#include "Platform/Finder/FinderSyncHost.h"
#include "Platform/Finder/FinderSyncHostControl.h"
#include "Platform/Foundation/Files.h"
#include "Platform/Foundation/Paths.h"
#include "Platform/Foundation/Unicode.h"
#include "PommelboxFinder/PommelboxFinderSync.h"
#include "Support/TempDir.h"

namespace testing_support {

class FinderExtensionFixture : public ::testing::Test {
 protected:
  static std::string shippedTables() { return POMMELBOX_SOURCE_DIR "/Assets/PommelboxFinder"; }

  // A host whose principal object reads `languages` from `resources`.
  std::unique_ptr<platform::FinderSyncHost> makeHost(std::vector<std::string> languages = {"en"},
                                                     std::string resources = shippedTables()) {
    return std::make_unique<platform::FinderSyncHost>(
        [this, languages = std::move(languages),
         resources = std::move(resources)](std::shared_ptr<platform::FinderSyncController> controller) {
          return pommelbox::PommelboxFinderSync::make(std::move(controller), {.userHome = [this] { return userHome; },
                                                                              .workspace = workspace,
                                                                              .resourceFolder = resources,
                                                                              .preferredLanguages = languages});
        });
  }
  static pommelbox::PommelboxFinderSync& principal(platform::FinderSyncHost& host) {
    return static_cast<pommelbox::PommelboxFinderSync&>(*host.principal());
  }

  // The app's file of switched-off items in the test's home.
  std::string menuFile() const { return home.file("Library/Application Support/Pommelbox/finder-menu"); }
  void switchOff(const std::string& contents) const {
    std::filesystem::create_directories(std::filesystem::path(menuFile()).parent_path());
    // A fresh file each time: rewriting one in place makes the file system
    // flush it to disk at every close.
    std::filesystem::remove(menuFile());
    std::ofstream(menuFile(), std::ios::binary) << contents;
  }

  // The URLs the extension opened, oldest first.
  std::vector<std::string> sent() const { return controlOf(*workspace).openedURLs(); }

  TempDir home;
  // What the user database says of the home folder.
  std::optional<std::string> userHome = home.path();
  std::shared_ptr<platform::Workspace> workspace = std::make_shared<platform::Workspace>();
};

// What the user's own file switches off, as a host program reads it: from
// the home folder the user database records, whatever HOME says.
inline std::set<std::string> switchedOffByTheUser() {
  const auto home = platform::paths::userDatabaseHome();
  if (!home || !home->starts_with('/')) return {};
  const auto contents =
      platform::files::readFile(platform::files::join(*home, "Library/Application Support/Pommelbox/finder-menu"));
  return contents ? pommelbox::PommelboxFinderSync::listedItems(*contents) : std::set<std::string>{};
}

// Folder and file names that URLs and shells take for something else, and
// text outside ASCII in both normal forms.
inline std::vector<std::string> awkwardNames() {
  const std::string korean = "한글 폴더";
  return {"Work Files",
          "a&b",
          "a=b",
          "#1",
          "100%",
          "%41",
          "a+b",
          "what?",
          "a;b",
          korean,
          platform::unicode::nfd(korean),
          "cat \xF0\x9F\x90\x88",
          "-rf",
          "line\nfeed"};
}

}  // namespace testing_support
