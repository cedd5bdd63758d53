/*
 * Tests FinderRequestURL::isPlainAbsolutePath directly, then feeds 30000 seeded random URLs to the
 * NewFile, FinderCopyPath and FinderTerminal parsers. Each request they accept must meet their
 * checks: plain absolute paths, and existing directories where a folder is returned. Over the run
 * each parser must accept at least once, and the temporary folder must end with only the two
 * entries made up front, which shows that parsing creates nothing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "Platform/Foundation/Files.h"
#include "PommelboxCore/Pro/FinderCopyPath.h"
#include "PommelboxCore/Pro/FinderRequestURL.h"
#include "PommelboxCore/Pro/FinderTerminal.h"
#include "PommelboxCore/Pro/NewFile.h"
#include "Support/TempDir.h"

using namespace pommelbox;

// A plain absolute path starts with '/' and is valid UTF-8. Percent-escapes are not decoded here,
// so "/a%0A" passes as literal text.
TEST(FinderRequestURL, PlainAbsolutePaths) {
  for (const char* path : {"/", "/a b", "/한글", "/a%0A", "/\xF0\x9F\x98\x80", "/a\xE2\x80\xA8"}) {
    EXPECT_TRUE(FinderRequestURL::isPlainAbsolutePath(path)) << path;
  }
  // Empty, relative and tilde paths fail, as do paths with control characters, DEL or C1 codes,
  // the listed format characters, a byte-order mark, or a byte that is not valid UTF-8.
  for (const char* path : {"", "a", "./a", "~/a", "/a\n", "/\t", "/a\x7F", "/\xC2\x80", "/\xE2\x80\x8D",
                           "/\xEF\xBB\xBF", "/\xE2\x81\xA6", "/\xFF"}) {
    EXPECT_FALSE(FinderRequestURL::isPlainAbsolutePath(path)) << path;
  }
  // The explicit length keeps the embedded NUL in the string, and the path is refused.
  EXPECT_FALSE(FinderRequestURL::isPlainAbsolutePath(std::string("/a\0b", 4)));
}

// Random URLs made of the pieces that matter to the three parsers: each
// gives a request that passes every check, or none; nothing is created and
// nothing crashes.
TEST(FinderRequestURL, RandomUrlsGiveDesignedResults) {
  // The folder gets a directory with a space in its name and an empty file, so both directory
  // values and a file path have something to resolve.
  testing_support::TempDir dir;
  ASSERT_TRUE(platform::files::createDirectories(dir.file("sub dir")));
  ASSERT_TRUE(platform::files::writeAtomically(dir.file("file"), ""));
  const LiveFinderFileSystem fs;
  // Half of the URLs are made of query items with names and values that
  // matter, the other half of any pieces at all.
  const std::vector<std::string> starts{"pommelbox://newfile?",
                                        "pommelbox://copypath?",
                                        "pommelbox://terminal?",
                                        "pommelbox://",
                                        "POMMELBOX://newfile?",
                                        "https://terminal?",
                                        ""};
  const std::vector<std::string> names{"dir", "kind", "path", "x", "", "dir=", "path%3D"};
  const std::vector<std::string> values{dir.path(),
                                        dir.file("file"),
                                        dir.file("sub%20dir"),
                                        dir.file("gone"),
                                        "/",
                                        "txt",
                                        "folder",
                                        "TXT",
                                        "relative",
                                        "%0A",
                                        "/%00",
                                        "/a%E2%80%8D",
                                        "/%ED%95%9C",
                                        "%",
                                        "/%ZZ",
                                        "/%FF",
                                        "/a+b",
                                        "/a b",
                                        "/../",
                                        ""};
  // Items known to make valid new-file, terminal or copy-path requests, used so that accepted
  // requests are not too rare.
  const std::vector<std::string> wellFormed{"dir=" + dir.path(),  "dir=" + dir.file("sub%20dir"),
                                            "kind=txt",           "kind=folder",
                                            "path=" + dir.path(), "path=" + dir.file("file")};
  // Separators, escape starts, spaces, a newline, non-ASCII text and scheme or host fragments,
  // appended raw to stress the parsers.
  const std::vector<std::string> pieces{"?", "&",   "=",       "#",        "%",         "+", " ", "\n", "\xED\x95\x9C",
                                        "@", ":80", "newfile", "terminal", "pommelbox:"};
  // A fixed seed keeps the run repeatable.
  std::mt19937 rng(110);
  int newFiles = 0, copies = 0, terminals = 0;
  for (int i = 0; i < 30000; ++i) {
    std::string url = starts[rng() % starts.size()];
    for (std::size_t k = 1 + rng() % 4; k > 0; --k) {
      // Items are joined by '&' except straight after '?' or at the very start.
      if (!url.empty() && url.back() != '?') url += '&';
      // Even iterations build name=value items and odd ones build raw pieces.
      if (i % 2 == 0) {
        // Items that make a valid request half of the time.
        url += rng() % 2 ? wellFormed[rng() % wellFormed.size()]
                         : names[rng() % names.size()] + "=" + values[rng() % values.size()];
      } else {
        url += pieces[rng() % pieces.size()] + values[rng() % values.size()];
      }
    }

    // Every URL goes to all three parsers, whatever its scheme or host.
    if (const auto request = NewFile::request(url, fs)) {
      ++newFiles;
      ASSERT_TRUE(FinderRequestURL::isPlainAbsolutePath(request->dir)) << url;
      ASSERT_TRUE(platform::files::isDirectory(request->dir)) << url;
    }
    if (const auto text = FinderCopyPath::request(url)) {
      ++copies;
      // Splits the text on newlines, including the last segment. For "/a\n/b", start goes 0, 3, 6;
      // find returns npos on the last segment, so min caps end at the size and the loop stops once
      // start passes it.
      std::size_t start = 0;
      while (start <= text->size()) {
        const std::size_t end = std::min(text->find('\n', start), text->size());
        ASSERT_TRUE(FinderRequestURL::isPlainAbsolutePath(text->substr(start, end - start))) << url;
        start = end + 1;
      }
    }
    if (const auto folder = FinderTerminal::request(url, fs)) {
      ++terminals;
      ASSERT_TRUE(platform::files::isDirectory(*folder)) << url;
    }
  }
  // The pieces do make valid requests of every kind now and then.
  EXPECT_GT(newFiles, 0);
  EXPECT_GT(copies, 0);
  EXPECT_GT(terminals, 0);
  std::size_t count = 0;
  // Only "sub dir" and "file" may remain.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++count;
  EXPECT_EQ(count, 2u);
}
