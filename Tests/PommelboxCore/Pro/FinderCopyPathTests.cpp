#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PommelboxCore/Pro/FinderCopyPath.h"

using namespace pommelbox;

namespace {

std::string manyPaths(std::size_t count) {
  std::string url = "pommelbox://copypath?";
  for (std::size_t i = 0; i < count; ++i) url += (i ? "&path=/f" : "path=/f") + std::to_string(i);
  return url;
}

}  // namespace

TEST(FinderCopyPath, Requests) {
  struct Case {
    std::string url;
    std::optional<std::string> text;
  };
  // Percent-escapes are decoded, so %26, %3D, %23, %2B and %25 come back as literal characters. A
  // '+' stays a plus and is not read as a space.
  const Case cases[] = {
      {"pommelbox://copypath?path=/Users/me/a.txt", "/Users/me/a.txt"},
      {"pommelbox://copypath?path=/b&path=/a&path=/b", "/b\n/a\n/b"},
      {"pommelbox://copypath?path=/%ED%95%9C%20%EA%B8%80", "/한 글"},
      {"pommelbox://copypath?path=/a%26b%3Dc%23d%2Be%25", "/a&b=c#d+e%"},
      {"pommelbox://copypath?path=/a+b", "/a+b"},
      {"pommelbox://copypath?path=/", "/"},
      // Refused as a whole.
      {"pommelbox://copypath?path=/a&other=1", std::nullopt},
      {"pommelbox://copypath?path=/a&path", std::nullopt},
      {"pommelbox://copypath?path=/a&path=", std::nullopt},
      {"pommelbox://copypath?path=/a&path=relative", std::nullopt},
      {"pommelbox://copypath?path=/a%0A/b", std::nullopt},
      {"pommelbox://copypath?path=/a%0D", std::nullopt},
      {"pommelbox://copypath?path=/a%09b", std::nullopt},
      {"pommelbox://copypath?path=/a%00", std::nullopt},
      {"pommelbox://copypath?path=/a%E2%80%8Db", std::nullopt},  // zero-width joiner
      {"pommelbox://copypath?path=/a%E2%80%AEb", std::nullopt},  // right-to-left override
      {"pommelbox://copypath?path=/a%C2%85", std::nullopt},      // next line
      {"pommelbox://copypath?path=/a%FF", std::nullopt},
      {"pommelbox://copypath?", std::nullopt},
      {"pommelbox://copypath", std::nullopt},
      {"pommelbox://copypath?&", std::nullopt},
      {"pommelbox://terminal?path=/a", std::nullopt},
      {"file://copypath?path=/a", std::nullopt},
      {"pommelbox://copypath?path=/a b", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(FinderCopyPath::request(c.url), c.text);
  }
}

// 500 paths pass and join with 499 newlines, 501 are refused, and a single foreign item refuses
// even a list within the limit.
TEST(FinderCopyPath, AtMostFiveHundredPaths) {
  const std::optional<std::string> all = FinderCopyPath::request(manyPaths(500));
  ASSERT_TRUE(all);
  EXPECT_EQ(std::count(all->begin(), all->end(), '\n'), 499);
  EXPECT_TRUE(all->ends_with("\n/f499"));
  EXPECT_EQ(FinderCopyPath::request(manyPaths(501)), std::nullopt);
  EXPECT_EQ(FinderCopyPath::request(manyPaths(500) + "&other=x"), std::nullopt);
}

// Every path here holds a character that would break the query if left raw, or non-ASCII UTF-8.
// url must escape them all so that request returns them unchanged, both one at a time and joined
// in order.
TEST(FinderCopyPath, UrlRoundTrips) {
  const std::vector<std::string> paths{"/Users/me/a%b",
                                       "/x&y=z",
                                       "/#1",
                                       "/+plus",
                                       "/with space ",
                                       "/한글/파일.txt",
                                       "/\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB",
                                       "/?q",
                                       "/semi;colon"};
  const std::optional<std::string> url = FinderCopyPath::url(paths);
  ASSERT_TRUE(url);
  std::string joined;
  for (const std::string& p : paths) joined += (joined.empty() ? "" : "\n") + p;
  EXPECT_EQ(FinderCopyPath::request(*url), joined);
  for (const std::string& p : paths) EXPECT_EQ(FinderCopyPath::request(*FinderCopyPath::url({p})), p) << p;
  // An empty list still gives a URL, but request refuses it because it carries no path.
  EXPECT_EQ(FinderCopyPath::url({}), "pommelbox://copypath?");
  EXPECT_EQ(FinderCopyPath::request(*FinderCopyPath::url({})), std::nullopt);
}
