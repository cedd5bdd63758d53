#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "Platform/Foundation/Files.h"
#include "PommelboxCore/Pro/FinderTerminal.h"
#include "Support/TempDir.h"

using namespace pommelbox;

TEST(FinderTerminal, Requests) {
  testing_support::TempDir dir;
  const std::string& d = dir.path();
  ASSERT_TRUE(platform::files::writeAtomically(dir.file("notes.txt"), "x"));
  ASSERT_TRUE(platform::files::createDirectories(dir.file("a b&c")));
  // The link points at a name that never exists, so following it finds nothing.
  ASSERT_EQ(::symlink(dir.file("gone").c_str(), dir.file("dangling").c_str()), 0);
  const LiveFinderFileSystem fs;
  struct Case {
    std::string url;
    std::optional<std::string> folder;
  };
  // A later path item does not displace a valid earlier one, and an unknown item before the path
  // is skipped, unlike in copy-path requests.
  const Case cases[] = {
      {FinderTerminal::url(d), d},
      {FinderTerminal::url(dir.file("notes.txt")), d},
      {FinderTerminal::url(dir.file("a b&c")), dir.file("a b&c")},
      {"pommelbox://terminal?path=" + d + "&path=/nowhere", d},
      {"pommelbox://terminal?x=1&path=" + d, d},
      {FinderTerminal::url("/"), "/"},
      {FinderTerminal::url(dir.file("gone")), std::nullopt},
      {FinderTerminal::url(dir.file("dangling")), std::nullopt},
      {FinderTerminal::url(d.substr(1)), std::nullopt},
      {FinderTerminal::url(d + "\n"), std::nullopt},
      {FinderTerminal::url(d + "\xE2\x80\x8B"), std::nullopt},
      {"pommelbox://terminal?path", std::nullopt},
      {"pommelbox://terminal", std::nullopt},
      {"pommelbox://Terminal?path=" + d, std::nullopt},
      {"pommelbox://newfile?path=" + d, std::nullopt},
      {"ssh://terminal?path=" + d, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(FinderTerminal::request(c.url, fs), c.folder);
  }
  // url percent-encodes the space and the UTF-8 bytes but leaves '/' as it is.
  EXPECT_EQ(FinderTerminal::url("/a b/한"), "pommelbox://terminal?path=/a%20b/%ED%95%9C");
}
