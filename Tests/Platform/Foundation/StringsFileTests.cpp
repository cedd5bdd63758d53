#include "Platform/Foundation/StringsFile.h"

#include <gtest/gtest.h>

#include "Support/Garbling.h"

namespace platform::strings_file {
namespace {

struct Good {
  const char* name;
  std::string contents;
  Table expected;
};

TEST(StringsFile, ReadsEntriesCommentsAndEscapes) {
  const Good cases[] = {
      {"empty file", "", {}},
      {"comments only", "/* a */ // b\n/* c\n d */", {}},
      {"one entry", R"("menuQuit" = "Quit";)", {{"menuQuit", "Quit"}}},
      {"spaces and line breaks anywhere", "\n\t\"a\"\n=\r\n \"b\"  \n ;\n", {{"a", "b"}}},
      {"comments between the parts", "\"a\" /* x */ = // y\n \"b\" /**/;", {{"a", "b"}}},
      {"a comment marker inside quotes is text", R"("a" = "x // y /* z */";)", {{"a", "x // y /* z */"}}},
      {"escapes", R"("a" = "q\" b\\ n\n t\t r\r";)", {{"a", "q\" b\\ n\n t\t r\r"}}},
      {"unicode escapes", R"("a" = "\U00e9\U2318 \UD83D\UDE00";)", {{"a", "é⌘ 😀"}}},
      {"text across lines", "\"a\" = \"one\ntwo\";", {{"a", "one\ntwo"}}},
      {"UTF-8 text", "\"a\" = \"복사했습니다\";", {{"a", "복사했습니다"}}},
      {"empty text", R"("a" = "";)", {{"a", ""}}},
      {"the last of a repeated key wins", R"("a" = "1"; "b" = "2"; "a" = "3";)", {{"a", "3"}, {"b", "2"}}},
      {"byte-order mark", "\xEF\xBB\xBF\"a\" = \"b\";", {{"a", "b"}}},
      {"percent signs stay", R"("a" = "%1$@ %d%%";)", {{"a", "%1$@ %d%%"}}},
  };
  for (const Good& c : cases) {
    const auto table = parse(c.contents);
    ASSERT_TRUE(table) << c.name << ": " << table.error().message;
    EXPECT_EQ(*table, c.expected) << c.name;
  }
}

TEST(StringsFile, RefusesAnythingElseWithItsLine) {
  const struct {
    const char* name;
    std::string contents;
    const char* error;
  } cases[] = {
      {"array value", "\"a\" = \"b\";\n\"c\" = (\"d\");", "line 2: expected a quoted text: a value that is not text"},
      {"dictionary value", R"("a" = { "b" = "c"; };)", "line 1: expected a quoted text: a value that is not text"},
      {"data value", R"("a" = <0fbd>;)", "line 1: expected a quoted text: a value that is not text"},
      {"unquoted value", R"("a" = b;)", "line 1: expected a quoted text"},
      {"unquoted key", R"(a = "b";)", "line 1: expected a quoted key"},
      {"missing semicolon", "\"a\" = \"b\"\n\"c\" = \"d\";", "line 2: expected \";\""},
      {"missing equals sign", R"("a" "b";)", "line 1: expected \"=\""},
      {"entry cut short", R"("a" = )", "line 1: expected a quoted text at the end"},
      {"unterminated text", "\"a\" = \"b;\n", "line 2: text not closed"},
      {"unterminated comment", "\n/* open", "line 2: comment not closed"},
      {"unknown escape", R"("a" = "\x";)", "line 1: unknown escape \\x"},
      {"short unicode escape", R"("a" = "\U12";)", "line 1: \\U needs four hex digits"},
      {"lone high surrogate", R"("a" = "\UD83D";)", "line 1: high surrogate without its pair"},
      {"lone low surrogate", R"("a" = "\UDE00";)", "line 1: lone low surrogate"},
      {"backslash at the end", "\"a\" = \"b\\", "line 1: text not closed"},
      {"not UTF-8", "\"a\" = \"\xC3\x28\";", "not UTF-8"},
      {"UTF-16", std::string("\xFF\xFE\"\0a\0\"\0", 8), "not UTF-8"},
  };
  for (const auto& c : cases) {
    const auto table = parse(c.contents);
    ASSERT_FALSE(table) << c.name;
    EXPECT_EQ(table.error().message, c.error) << c.name;
  }
}

TEST(StringsFile, GarbledFilesNeverCrash) {
  const std::string sample =
      "/* header */\n\"appName\" = \"포멜박스\";\n// note\n\"a\" = \"x\\\"y\\U00e9\\UD83D\\UDE00\\n\";\n";
  testing_support::forEachGarbling(sample, 7, {}, [](const std::string& bytes) {
    if (const auto table = parse(bytes); !table) {
      EXPECT_FALSE(table.error().message.empty());
    }
  });
}

}  // namespace
}  // namespace platform::strings_file
