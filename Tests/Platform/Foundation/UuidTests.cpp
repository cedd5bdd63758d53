#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "Platform/Foundation/Uuid.h"

using platform::Uuid;

TEST(Uuid, RandomOnesAreVersion4UpperCaseAndDistinct) {
  const std::regex canonical("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    const std::string text = Uuid::random().string();
    ASSERT_TRUE(std::regex_match(text, canonical)) << text;
    seen.insert(text);
  }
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
  EXPECT_EQ(Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F")->bytes()[0], 0xE6);
}
