/*
 * Exercises the pasteboard through its reading and writing calls while its control plays other
 * applications: it copies content, refuses reads and runs a hook before each read. The tests fix
 * when the change count rises, which types stay visible when reading is refused, and how lists of
 * file URLs are written, parsed and rejected.
 */
#include "Platform/AppKit/Pasteboard.h"
#include "Platform/AppKit/PasteboardControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

using Strings = std::vector<std::string>;

TEST(Pasteboard, CountRisesOncePerReplacedContent) {
  Pasteboard pasteboard;
  EXPECT_EQ(pasteboard.changeCount(), 0);
  EXPECT_TRUE(pasteboard.types().empty());
  EXPECT_EQ(pasteboard.stringForType(Pasteboard::typeString), std::nullopt);

  // Our own write: one clear, then any number of types for the same content.
  EXPECT_EQ(pasteboard.clearContents(), 1);
  EXPECT_TRUE(pasteboard.setString("hello", Pasteboard::typeString));
  EXPECT_TRUE(pasteboard.setString("<b>hello</b>", "public.html"));
  EXPECT_TRUE(pasteboard.setString("hello again", Pasteboard::typeString));
  // Three setString calls after one clearContents leave the count at 1. Writes add representations
  // to the current content, and setting typeString again replaces its string rather than adding a
  // second type.
  EXPECT_EQ(pasteboard.changeCount(), 1);
  // Types come back in order of first write; typeString is listed as "public.utf8-plain-text".
  EXPECT_EQ(pasteboard.types(), (Strings{"public.utf8-plain-text", "public.html"}));
  EXPECT_EQ(pasteboard.stringForType(Pasteboard::typeString), "hello again");

  // Another application copies: its content replaces ours.
  controlOf(pasteboard).copy({{"public.png", "\x89PNG"}, {"org.nspasteboard.TransientType", ""}});
  // A copy by another application replaces every representation at once and counts as one change,
  // so the count goes from 1 to 2 and the old text is gone.
  EXPECT_EQ(pasteboard.changeCount(), 2);
  EXPECT_EQ(pasteboard.types(), (Strings{"public.png", "org.nspasteboard.TransientType"}));
  EXPECT_EQ(pasteboard.stringForType(Pasteboard::typeString), std::nullopt);
  EXPECT_EQ(pasteboard.stringForType("public.png"), "\x89PNG");

  // An empty string is still content: the count rises to 3 and reading gives "" rather than
  // nullopt.
  controlOf(pasteboard).copyString("");
  EXPECT_EQ(pasteboard.changeCount(), 3);
  EXPECT_EQ(pasteboard.stringForType(Pasteboard::typeString), "");
  // clearContents answers the new count, and the content is then empty of types.
  EXPECT_EQ(pasteboard.clearContents(), 4);
  EXPECT_TRUE(pasteboard.types().empty());
}

TEST(Pasteboard, RefusedReadingHidesTheDataButNotTheTypes) {
  Pasteboard pasteboard;
  controlOf(pasteboard).copyString("secret");
  controlOf(pasteboard).setReadingRefused(true);
  EXPECT_EQ(pasteboard.types(), (Strings{"public.utf8-plain-text"}));
  // With reading refused, types still lists what is there, but stringForType answers nullopt.
  EXPECT_EQ(pasteboard.stringForType(Pasteboard::typeString), std::nullopt);
  pasteboard.clearContents();
  // Refusal stops reads, not writes: this process's own write replaces the content the control
  // sees.
  EXPECT_TRUE(pasteboard.setString("mine", Pasteboard::typeString));
  EXPECT_EQ(controlOf(pasteboard).content(),
            (std::vector<Pasteboard::Representation>{{Pasteboard::typeString, "mine"}}));
  controlOf(pasteboard).setReadingRefused(false);
  EXPECT_EQ(pasteboard.stringForType(Pasteboard::typeString), "mine");
}

TEST(Pasteboard, TheReadHookRunsBeforeTheContentIsLookedAt) {
  Pasteboard pasteboard;
  controlOf(pasteboard).copyString("first");
  int reads = 0;
  controlOf(pasteboard).setOnRead([&] {
    if (++reads == 1) controlOf(pasteboard).copyString("second");
  });
  // The hook runs inside stringForType before the lookup, so the first read already sees the copy
  // the hook made. The second read runs the hook again, but it copies nothing, leaving the count
  // at 2.
  EXPECT_EQ(pasteboard.stringForType(Pasteboard::typeString), "second");
  EXPECT_EQ(pasteboard.changeCount(), 2);
  EXPECT_EQ(pasteboard.stringForType(Pasteboard::typeString), "second");
  EXPECT_EQ(reads, 2);
}

TEST(Pasteboard, FileURLsRoundTripAnyName) {
  const std::vector<std::vector<std::string>> lists = {
      {"/Users/me/report.txt"},
      {"/a b/100% & more=#+.txt", "/한글/파일.txt", "/line\nbreak", "/"},
      {"/folder/with trailing/"},
  };
  for (const auto& paths : lists) {
    Pasteboard pasteboard;
    const std::int64_t count = pasteboard.clearContents();
    ASSERT_TRUE(pasteboard.writeFileURLs(paths)) << paths.front();
    // Writing file URLs into freshly cleared content adds to that content without a second change.
    EXPECT_EQ(pasteboard.changeCount(), count) << "written into the content just cleared";
    std::vector<std::string> expected = paths;
    // A trailing slash is dropped on the way back: "/folder/with trailing/" reads as "/folder/with
    // trailing", while a bare "/" comes back unchanged.
    if (expected.front() == "/folder/with trailing/") expected.front() = "/folder/with trailing";
    EXPECT_EQ(pasteboard.readFileURLs(), expected);
    EXPECT_TRUE(pasteboard.containsFileURLs());
  }
}

TEST(Pasteboard, OnlyFileURLsAreRead) {
  struct Case {
    const char* name;
    std::vector<Pasteboard::Representation> content;
    std::vector<std::string> paths;
  };
  // Only the file URL type is parsed. File-scheme entries with no host become paths, with percent
  // escapes decoded and CR LF line ends accepted. Web URLs, relative entries, comment lines, a
  // host-named file URL and an entry that decodes to NUL give no path.
  const Case cases[] = {
      {"text only", {{Pasteboard::typeString, "/etc/passwd"}}, {}},
      {"empty", {{Pasteboard::typeFileURL, ""}}, {}},
      {"line ends of another program", {{Pasteboard::typeFileURL, "file:///a\r\nfile:///b%20c\r\n"}}, {"/a", "/b c"}},
      {"web and relative entries skipped",
       {{Pasteboard::typeFileURL, "https://example.com/x\nfile:///kept\nrelative/path\n# comment\nfile://host/x"}},
       {"/kept"}},
      {"an encoded NUL", {{Pasteboard::typeFileURL, "file:///a%00b"}}, {}},
  };
  for (const Case& c : cases) {
    Pasteboard pasteboard;
    controlOf(pasteboard).copy(c.content);
    EXPECT_EQ(pasteboard.readFileURLs(), c.paths) << c.name;
    EXPECT_EQ(pasteboard.containsFileURLs(), !c.paths.empty()) << c.name;
  }

  Pasteboard refused;
  // The relative entry does not come back from readFileURLs; the other two keep their order.
  controlOf(refused).copyFileURLs({"/a", "relative", "/b"});
  EXPECT_EQ(refused.readFileURLs(), (std::vector<std::string>{"/a", "/b"}));
  controlOf(refused).setReadingRefused(true);
  // Refused reading makes containsFileURLs false even though types still lists the file URL type.
  EXPECT_FALSE(refused.containsFileURLs());
  EXPECT_EQ(refused.types(), std::vector<std::string>{Pasteboard::typeFileURL});
}

TEST(Pasteboard, UnusablePathsWriteNothing) {
  // Each list is refused whole: empty, a relative path, an empty entry beside a good one, bytes
  // that are not valid UTF-8, and an embedded NUL. Nothing is written, not even the type.
  for (const std::vector<std::string>& paths : std::vector<std::vector<std::string>>{
           {}, {"relative.txt"}, {"/ok", ""}, {"/bad\xff"}, {std::string("/nul\0x", 6)}}) {
    Pasteboard pasteboard;
    pasteboard.clearContents();
    EXPECT_FALSE(pasteboard.writeFileURLs(paths));
    EXPECT_TRUE(pasteboard.types().empty());
  }
}

}  // namespace
}  // namespace platform
