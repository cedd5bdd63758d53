// Choosing an application answers its bundle identifier, never its path.

#include "PommelboxUI/Pro/AppBundlePicker.h"

#include <gtest/gtest.h>

#include "Platform/AppKit/OpenPanel.h"
#include "Platform/AppKit/OpenPanelControl.h"
#include "Platform/Foundation/Files.h"
#include "Support/TempDir.h"

namespace pommelbox {
namespace {

namespace files = platform::files;

// Each pick takes the next queued panel answer in order. The editor bundle yields its identifier,
// while a bundle without the key, one whose identifier is a number, a path with no Info.plist, and
// a cancel each yield nothing.
TEST(AppBundlePicker, AnswersTheChosenBundlesIdentifierOrNothing) {
  testing_support::TempDir dir;
  // Writes a bare .app directory whose Info.plist is JSON text and returns its path.
  const auto bundle = [&](const std::string& name, const std::string& info) {
    const std::string path = dir.file(name);
    EXPECT_TRUE(files::createDirectories(path + "/Contents"));
    EXPECT_TRUE(files::writeAtomically(path + "/Contents/Info.plist", info, 0644));
    return path;
  };
  const std::string editor = bundle("Editor.app", R"({"CFBundleIdentifier": "com.example.editor"})");
  const std::string anonymous = bundle("Anonymous.app", R"({"CFBundleName": "Anonymous"})");
  const std::string numbered = bundle("Numbered.app", R"({"CFBundleIdentifier": 7})");

  platform::OpenPanel panel;
  auto& user = controlOf(panel);
  user.chooseNext({editor});
  user.chooseNext({anonymous});
  user.chooseNext({numbered});
  // dir.file only names a path; nothing is created there, so no Info.plist exists under it.
  user.chooseNext({dir.file("NotABundle")});
  user.cancelNext();
  EXPECT_EQ(AppBundlePicker::pick(panel), "com.example.editor");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(AppBundlePicker::pick(panel), std::nullopt) << i;

  const platform::OpenPanel::Request& asked = user.requests().front();
  EXPECT_EQ(asked.allowedContentTypes, std::vector<std::string>{platform::OpenPanel::applicationType});
  EXPECT_EQ(asked.directory, "/Applications");
  EXPECT_TRUE(asked.canChooseFiles);
  EXPECT_FALSE(asked.canChooseDirectories);
  EXPECT_FALSE(asked.allowsMultipleSelection);
}

}  // namespace
}  // namespace pommelbox
