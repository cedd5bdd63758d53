// What the Pommelbox program reads at launch, run as a user runs it: from a
// copy of the bundle the build assembled, far from the source tree, in a
// home of its own. Its text tables come from the bundle, in either language;
// a rule file that does not load is logged and shown, and never piles up
// copies of itself.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/Files.h"
#include "Pommelbox/StatusMenus.h"
#include "Support/ChildProgram.h"
#include "Support/TempDir.h"

namespace pommelbox {
namespace {

namespace fs = std::filesystem;
namespace files = platform::files;
using status_menus::englishMenu;
using status_menus::koreanMenu;
using testing_support::ChildProgram;

std::size_t count(const std::vector<std::string>& lines, const std::string& text) {
  return static_cast<std::size_t>(std::count_if(
      lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

std::vector<std::string> folderContents(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class AppFiles : public ::testing::Test {
 protected:
  AppFiles() {
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    fs::copy(POMMELBOX_APP_BUNDLE, bundle, fs::copy_options::recursive);
  }

  // `language` is "en" or "ko". The resources are the ones beside the
  // program: the variable that would point elsewhere is cleared. Returns
  // once the launch is done.
  std::unique_ptr<ChildProgram> start(const std::string& language, std::vector<std::string> environment = {}) {
    environment.insert(environment.end(), {"HOME=" + home.path(), "XDG_RUNTIME_DIR=" + runtime, "LANGUAGE=" + language,
                                           "LANG=" + language + (language == "ko" ? "_KR" : "_US") + ".UTF-8",
                                           "POMMELBOX_LOG=debug", "POMMELBOX_RESOURCES=",
                                           // Nothing of these launches leaves the machine.
                                           "POMMELBOX_UPDATE_FEED=off"});
    auto app = std::make_unique<ChildProgram>(program, std::vector<std::string>{}, environment,
                                              ChildProgram::Errors::withOutput);
    EXPECT_TRUE(app->waitForText("launched, version"));
    return app;
  }

  // Asks for the status menu and gives the `nth` one printed, as many lines
  // as `expected` holds up to its last line; all lines read when that line
  // never came, to show what came instead. The menu is written at once, so
  // no log line falls into it.
  static std::vector<std::string> menu(ChildProgram& app, const std::vector<std::string>& expected,
                                       std::size_t nth = 1) {
    app.signal(SIGUSR1);
    const std::string& last = expected.back();
    const auto printed = [&] {
      return static_cast<std::size_t>(std::count(app.lines().begin(), app.lines().end(), last));
    };
    if (!app.waitFor([&](const std::string&) { return printed() >= nth; })) return app.lines();
    const auto& lines = app.lines();
    auto end = lines.begin();
    for (std::size_t found = 0; found < nth; ++end)
      if (*end == last) ++found;
    const auto size = std::min(static_cast<std::ptrdiff_t>(expected.size()), end - lines.begin());
    return {end - size, end};
  }

  testing_support::TempDir home;
  testing_support::TempDir dir;
  std::string runtime = dir.file("runtime");
  std::string bundle = dir.file("Pommelbox.app");
  std::string program = bundle + "/Contents/MacOS/Pommelbox";
  std::string resources = bundle + "/Contents/Resources";
};

TEST_F(AppFiles, TheBundleCarriesItsTextTablesAndTheMenuIsExactInBothLanguages) {
  // Nothing of the source tree is compiled into the program: it runs the
  // same wherever that tree went.
  const platform::Result<std::string> binary = files::readFile(program);
  ASSERT_TRUE(binary);
  EXPECT_EQ(binary->find(POMMELBOX_SOURCE_DIR "/Assets"), std::string::npos);

  const struct {
    std::string language;
    const std::vector<std::string>& menu;
  } cases[] = {{"en", englishMenu}, {"ko", koreanMenu}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    auto app = start(c.language);
    EXPECT_EQ(menu(*app, c.menu), c.menu);
    EXPECT_EQ(count(app->lines(), "text table"), 0u) << "every table found";
    app->signal(SIGTERM);
    EXPECT_EQ(app->waitForExit(), 0);
  }
}

// Under the usual umask the folders of a fresh home used to come out 0755:
// the Finder menu file, the first thing written at launch, made them so.
TEST_F(AppFiles, EveryFolderItMakesInTheLibraryIsPrivateWhateverTheUmask) {
  const mode_t umaskBefore = ::umask(022);
  auto app = start("en");
  ::umask(umaskBefore);
  app->signal(SIGTERM);
  EXPECT_EQ(app->waitForExit(), 0);

  const fs::path library = fs::path(home.path()) / "Library";
  ASSERT_TRUE(fs::is_directory(library / "Application Support" / "Pommelbox"));
  std::vector<fs::path> folders{library};
  for (const auto& entry : fs::recursive_directory_iterator(library)) {
    if (entry.is_directory() && !entry.is_symlink()) folders.push_back(entry.path());
  }
  for (const fs::path& folder : folders) {
    EXPECT_EQ(files::permissions(folder.string()), 0700u) << folder;
  }
}

TEST_F(AppFiles, AMissingTableIsLoggedOnceAndEnglishShowsInItsPlace) {
  fs::remove_all(resources + "/ko.lproj");
  auto app = start("ko");
  EXPECT_EQ(menu(*app, englishMenu), englishMenu);
  EXPECT_EQ(menu(*app, englishMenu, 2), englishMenu) << "built again at the next signal";
  EXPECT_EQ(count(app->lines(), "no ko text table: no ko.lproj/Localizable.strings in " + resources), 1u);
  EXPECT_EQ(count(app->lines(), "text table"), 1u);
  app->signal(SIGTERM);
  EXPECT_EQ(app->waitForExit(), 0);
}

// Each launch loads the rule file anew. One that does not load is logged
// with its path and the reason at every launch, the menu says so, and
// nothing piles up beside it.
TEST_F(AppFiles, ARuleFileThatDoesNotLoadIsLoggedAndShownAndNeverPilesUpCopies) {
  const std::string folder = dir.file("rules");
  const std::string config = folder + "/config.json";
  const std::string damaged = R"({"schemaVersion":1,"rules":[)";
  const struct {
    const char* name;
    std::function<void()> make;
    std::string logged;
    std::vector<std::string> leftInFolder;
  } cases[] = {
      // As a launch before this one left it: the same bytes already set aside.
      {"damaged",
       [&] {
         ASSERT_TRUE(files::writeAtomically(config, damaged));
         ASSERT_TRUE(files::writeAtomically(config + ".corrupt-1700000000", damaged));
       },
       "rule file not loaded: " + config +
           " cannot be decoded (not JSON: parse error at line 1, column 29: syntax error while parsing value - "
           "unexpected end of input; expected '[', '{', or a literal); a copy is at " +
           config + ".corrupt-1700000000",
       {"config.json", "config.json.corrupt-1700000000"}},
      // 64 MiB that take no room on disk; read, they would fill memory.
      {"oversized",
       [&] {
         ASSERT_TRUE(files::writeAtomically(config, ""));
         fs::resize_file(config, 64u << 20);
       },
       "rule file not loaded: cannot read " + config + ": 67108864 bytes, more than the 2097152 a rule file may hold",
       {"config.json"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    c.make();
    for (int launch = 0; launch < 2; ++launch) {
      SCOPED_TRACE(launch);
      auto app = start("en", {"POMMELBOX_CONFIG=" + config});
      std::vector<std::string> expected = englishMenu;
      *(std::find(expected.begin(), expected.end(), "Status") + 1) = "    The rule file has a problem";
      EXPECT_EQ(menu(*app, expected), expected);
      EXPECT_EQ(count(app->lines(), c.logged), 1u);
      EXPECT_EQ(count(app->lines(), "rule file not loaded"), 1u);
      app->signal(SIGTERM);
      EXPECT_EQ(app->waitForExit(), 0);
    }
    EXPECT_EQ(folderContents(folder), c.leftInFolder);
  }
}

}  // namespace
}  // namespace pommelbox
