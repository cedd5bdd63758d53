/*
 * Checks that Uuid::random yields canonical upper-case version 4 strings with no repeat in 1000
 * draws. It also checks that Uuid::parse accepts only the hyphenated 36-digit form in either case,
 * answers it in upper case, and round-trips a random value. isCanonicalVersion4 checks the layout,
 * hex digits, version digit and variant.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "Platform/Foundation/Uuid.h"

using platform::Uuid;

namespace {

// 8-4-4-4-12 upper-case hexadecimal digits, version 4, RFC 4122 variant.
bool isCanonicalVersion4(const std::string& text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
    // Hyphens belong only at 8, 13, 18 and 23; everywhere else only 0-9 and A-F pass, so
    // lower-case output fails.
    if (hyphen ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  // Index 14 starts the third group and must be 4; index 19 starts the fourth, where only 8, 9, A
  // or B are accepted, e.g. '9' in "93FC".
  return text[14] == '4' && std::string_view("89AB").find(text[19]) != std::string_view::npos;
}

}  // namespace

TEST(Uuid, RandomOnesAreVersion4UpperCaseAndDistinct) {
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    const std::string text = Uuid::random().string();
    ASSERT_TRUE(isCanonicalVersion4(text)) << text;
    seen.insert(text);
  }
  // The set drops duplicates, so a size of 1000 means every draw differed.
  EXPECT_EQ(seen.size(), 1000u);
  EXPECT_EQ(Uuid::random().version(), 4);
  EXPECT_EQ(platform::newUuidString().size(), 36u);
}

TEST(Uuid, ParseTable) {
  struct Row {
    const char* text;
    const char* canonical;  // null when refused
  };
  const Row rows[] = {
      {"E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"},
      {"e621e1f8-c36c-495a-93fc-0c247a3e6e5f", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"},
      {"00000000-0000-0000-0000-000000000000", "00000000-0000-0000-0000-000000000000"},
      {"", nullptr},
      {"{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}", nullptr},
      {"E621E1F8C36C495A93FC0C247A3E6E5F", nullptr},
      {"E621E1F8-C36C-495A-93FC-0C247A3E6E5", nullptr},
      {"E621E1F8-C36C-495A-93FC-0C247A3E6E5FF", nullptr},
      {"G621E1F8-C36C-495A-93FC-0C247A3E6E5F", nullptr},
      {"E621E1F8-C36C-495A-93FC+0C247A3E6E5F", nullptr},
      {"E621E1F8-C36C-495A-93F-C0C247A3E6E5F", nullptr},
      {" E621E1F8-C36C-495A-93FC-0C247A3E6E5", nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    const auto uuid = Uuid::parse(r.text);
    if (!r.canonical) {
      EXPECT_FALSE(uuid);
      continue;
    }
    ASSERT_TRUE(uuid);
    EXPECT_EQ(uuid->string(), r.canonical);
  }
  const Uuid a = Uuid::random();
  EXPECT_EQ(Uuid::parse(a.string()), a);
  EXPECT_EQ(Uuid().string(), "00000000-0000-0000-0000-000000000000");
  // E6 from the leading two digits shows the text maps to bytes in order.
  EXPECT_EQ(Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F")->bytes()[0], 0xE6);
}
