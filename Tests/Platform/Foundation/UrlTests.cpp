#include <gtest/gtest.h>

#include <random>
#include <string>

#include "Platform/Foundation/Url.h"

using platform::QueryItem;
using platform::UrlComponents;
using platform::UrlPart;

namespace {
using Items = std::vector<QueryItem>;
}

TEST(Url, ParseTable) {
  struct Row {
    const char* text;
    UrlComponents expected;
    const char* rebuilt;  // the canonical text of the parts
  };
  const Row rows[] = {
      {"https://example.com/latest.json",
       {"https", {}, {}, "example.com", {}, "/latest.json", {}, {}},
       "https://example.com/latest.json"},
      {"HTTPS://Example.com:8443/a%20b/c?x=1&y=%ED%95%9C#top",
       {"https", {}, {}, "Example.com", 8443, "/a b/c", Items{{"x", "1"}, {"y", "\xED\x95\x9C"}}, "top"},
       "https://Example.com:8443/a%20b/c?x=1&y=%ED%95%9C#top"},
      {"pommelbox://open?path=%2FUsers%2Fme%2Fa%26b.txt&flag&empty=",
       {"pommelbox", {}, {}, "open", {}, "", Items{{"path", "/Users/me/a&b.txt"}, {"flag", {}}, {"empty", ""}}, {}},
       "pommelbox://open?path=/Users/me/a%26b.txt&flag&empty="},
      {"http://user:p%40ss@host/", {"http", "user", "p@ss", "host", {}, "/", {}, {}}, "http://user:p%40ss@host/"},
      {"http://[::1]:80/x", {"http", {}, {}, "::1", 80, "/x", {}, {}}, "http://[::1]:80/x"},
      {"http://host:/", {"http", {}, {}, "host", {}, "/", {}, {}}, "http://host/"},
      {"mailto:someone@example.com",
       {"mailto", {}, {}, {}, {}, "someone@example.com", {}, {}},
       "mailto:someone@example.com"},
      {"file:///Users/me/My%20File.txt",
       {"file", {}, {}, "", {}, "/Users/me/My File.txt", {}, {}},
       "file:///Users/me/My%20File.txt"},
      {"/relative/path?q", {"", {}, {}, {}, {}, "/relative/path", Items{{"q", {}}}, {}}, "/relative/path?q"},
      {"x?", {"", {}, {}, {}, {}, "x", Items{}, {}}, "x?"},
      {"x?a=b=c&&", {"", {}, {}, {}, {}, "x", Items{{"a", "b=c"}, {"", {}}, {"", {}}}, {}}, "x?a=b%3Dc&&"},
      {"#", {"", {}, {}, {}, {}, "", {}, ""}, "#"},
      {"", {}, ""},
      {"http://h/%7e?q=a+b", {"http", {}, {}, "h", {}, "/~", Items{{"q", "a+b"}}, {}}, "http://h/~?q=a%2Bb"},
      // An escaped colon in a registered name is no address: it stays escaped.
      {"//%3a=", {"", {}, {}, ":=", {}, "", {}, {}}, "//%3A="},
      {"http://g%3Ah:8/", {"http", {}, {}, "g:h", 8, "/", {}, {}}, "http://g%3Ah:8/"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    const auto url = UrlComponents::parse(r.text);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme, r.expected.scheme);
    EXPECT_EQ(url->user, r.expected.user);
    EXPECT_EQ(url->password, r.expected.password);
    EXPECT_EQ(url->host, r.expected.host);
    EXPECT_EQ(url->port, r.expected.port);
    EXPECT_EQ(url->path, r.expected.path);
    EXPECT_EQ(url->queryItems, r.expected.queryItems);
    EXPECT_EQ(url->fragment, r.expected.fragment);
    EXPECT_EQ(url->string(), r.rebuilt);
    if (const auto canonical = url->string()) {
      EXPECT_EQ(UrlComponents::parse(*canonical), url);  // the canonical text reads back the same
    }
  }
}

TEST(Url, MalformedTextsGiveNone) {
  const char* bad[] = {
      "http://exa mple.com/",
      "http://host/\x01",
      "http://host/caf\xC3\xA9",
      "http://host/%",
      "http://host/%4",
      "http://host/%zz",
      "http://host/%FF",
      "http://host:65536/",
      "http://host:8a/",
      "http://host:123456/",
      "http://[::1/",
      "http://[zz]/",
      "http://[::1]x/",
      "1http://host/",
      "a_b:c",
      "http://host/a#b#c",
      "http://host/?a=[1]",
      "http://host/\"",
      "http://h/{x}",
      "http://us er@h/",
      // Without a host, a path that decodes to "//..." would print as an authority.
      "%2f%2f6+9e",
      "file:/%2Fetc",
      "http://h/?q=%C3",
      "\x7F",
  };
  for (const char* text : bad) EXPECT_FALSE(UrlComponents::parse(text)) << text;
}

TEST(Url, BuildingEncodesEachPartForItsPlace) {
  UrlComponents url;
  url.scheme = "https";
  url.host = "example.com";
  url.path = "/files/a b/\xED\x95\x9C?.txt";
  url.queryItems = Items{{"q", "1 & 2 = 3 + 4"}, {"path", "/tmp/x#y"}, {"flag", {}}};
  url.fragment = "sec tion";
  EXPECT_EQ(url.string(),
            "https://example.com/files/a%20b/%ED%95%9C%3F.txt"
            "?q=1%20%26%202%20%3D%203%20%2B%204&path=/tmp/x%23y&flag#sec%20tion");
  EXPECT_EQ(url.queryValue("path"), "/tmp/x#y");
  EXPECT_EQ(url.queryValue("flag"), std::nullopt);
  EXPECT_EQ(url.queryValue("absent"), std::nullopt);

  struct Row {
    const char* name;
    UrlComponents parts;
    std::optional<std::string> text;
  };
  const Row rows[] = {
      {"bad scheme", {"1x", {}, {}, "h", {}, "/", {}, {}}, std::nullopt},
      {"port without host", {"http", {}, {}, {}, 80, "/", {}, {}}, std::nullopt},
      {"user without host", {"http", "u", {}, {}, {}, "/", {}, {}}, std::nullopt},
      {"relative path after host", {"http", {}, {}, "h", {}, "x", {}, {}}, std::nullopt},
      {"double slash without host", {"file", {}, {}, {}, {}, "//x", {}, {}}, std::nullopt},
      {"colon in first segment", {"", {}, {}, {}, {}, "a:b/c:d", {}, {}}, "a%3Ab/c:d"},
      {"ipv6 host", {"http", {}, {}, "fe80::1", 8080, "", {}, {}}, "http://[fe80::1]:8080"},
      {"host needing escapes", {"http", {}, {}, "a b", {}, "", {}, {}}, "http://a%20b"},
  };
  for (const Row& r : rows) EXPECT_EQ(r.parts.string(), r.text) << r.name;
}

TEST(Url, PercentEncodingHelpers) {
  EXPECT_EQ(platform::percentEncoded("a b/c?d&e=f+g~", UrlPart::queryItem), "a%20b/c?d%26e%3Df%2Bg~");
  EXPECT_EQ(platform::percentEncoded("a b/c?d", UrlPart::path), "a%20b/c%3Fd");
  EXPECT_EQ(platform::percentEncoded("u:p@", UrlPart::user), "u%3Ap%40");
  EXPECT_EQ(platform::percentEncoded("u:p@", UrlPart::password), "u:p%40");
  EXPECT_EQ(platform::percentDecoded("%e2%82%AC"), "\xE2\x82\xAC");
  EXPECT_EQ(platform::percentDecoded("100%"), std::nullopt);
  EXPECT_EQ(platform::percentDecoded("%C3%28"), std::nullopt);
}

TEST(Url, FileUrlsFromAndToPaths) {
  struct Row {
    const char* path;
    bool directory;
    const char* url;
    const char* back;
  };
  const Row rows[] = {
      {"/", true, "file:///", "/"},
      {"/Users/me/Docs", true, "file:///Users/me/Docs/", "/Users/me/Docs"},
      {"/Users/me/a b#1?.txt", false, "file:///Users/me/a%20b%231%3F.txt", "/Users/me/a b#1?.txt"},
      {"/tmp/\xED\x95\x9C%", false, "file:///tmp/%ED%95%9C%25", "/tmp/\xED\x95\x9C%"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.path);
    const auto url = platform::fileUrl(r.path, r.directory);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->string(), r.url);
    const auto reparsed = UrlComponents::parse(r.url);
    ASSERT_TRUE(reparsed);
    EXPECT_EQ(platform::filePath(*reparsed), r.back);
  }
  EXPECT_FALSE(platform::fileUrl("relative/path"));
  EXPECT_FALSE(platform::fileUrl(""));
  EXPECT_FALSE(platform::fileUrl(std::string("/a\0b", 4)));
  EXPECT_FALSE(platform::fileUrl("/bad\xFF"));
  EXPECT_EQ(platform::filePath(*UrlComponents::parse("file://localhost/etc/hosts")), "/etc/hosts");
  EXPECT_EQ(platform::filePath(*UrlComponents::parse("file:/etc/hosts")), "/etc/hosts");
  EXPECT_FALSE(platform::filePath(*UrlComponents::parse("file://server/share")));
  EXPECT_FALSE(platform::filePath(*UrlComponents::parse("https://host/etc/hosts")));
  EXPECT_FALSE(platform::filePath(*UrlComponents::parse("file:///a%00b")));
  EXPECT_FALSE(platform::filePath(*UrlComponents::parse("file:relative")));
}

TEST(Url, RandomBytesNeverCrashTheParser) {
  std::mt19937 random(99);
  const char alphabet[] = "abcAZ09:/?#[]@!$&'()*+,;=%-._~ \x80\xFF";
  std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 2), length(0, 40);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const bool anyByte = round % 4 == 0;
    for (std::size_t i = length(random); i > 0; --i) {
      text += anyByte ? static_cast<char>(byte(random)) : alphabet[pick(random)];
    }
    if (round % 3 == 0) text = "http://" + text;
    const auto url = UrlComponents::parse(text);
    if (!url) continue;
    const auto rebuilt = url->string();
    if (!rebuilt) continue;
    EXPECT_EQ(UrlComponents::parse(*rebuilt), url) << text << " -> " << *rebuilt;
  }
}
