#include "Platform/Foundation/Paths.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace paths = platform::paths;

namespace {

// Sets or clears an environment variable for a scope.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) previous_ = old;
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    if (previous_) {
      ::setenv(name_, previous_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

}  // namespace

TEST(PathsTests, FoldersFollowHome) {
  testing_support::TempHome home;
  const std::string h = home.path();
  EXPECT_EQ(paths::home(), h);
  EXPECT_EQ(paths::applicationSupport(), h + "/Library/Application Support");
  EXPECT_EQ(paths::preferences(), h + "/Library/Preferences");
  EXPECT_EQ(paths::inputMethods(), h + "/Library/Input Methods");
  EXPECT_EQ(paths::downloads(), h + "/Downloads");
  EXPECT_EQ(paths::trash(), h + "/.local/share/Trash");

  ScopedEnvironment slash{"HOME", "/somewhere/else/"};
  EXPECT_EQ(paths::home(), "/somewhere/else");
  EXPECT_EQ(paths::preferences(), "/somewhere/else/Library/Preferences");
}

TEST(PathsTests, HomeFallsBackToTheUserEntryWithoutHome) {
  ScopedEnvironment unset{"HOME", nullptr};
  EXPECT_FALSE(paths::home().empty());
  EXPECT_EQ(paths::home().front(), '/');
  ScopedEnvironment empty{"HOME", ""};
  EXPECT_EQ(paths::home().front(), '/');
}

TEST(PathsTests, TemporaryFolderComesFromTmpdir) {
  {
    ScopedEnvironment tmp{"TMPDIR", "/var/tmp/"};
    EXPECT_EQ(paths::temporary(), "/var/tmp");
  }
  ScopedEnvironment none{"TMPDIR", nullptr};
  EXPECT_EQ(paths::temporary(), "/tmp");
}
