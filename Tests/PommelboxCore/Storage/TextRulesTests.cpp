#include "PommelboxCore/Storage/TextRules.h"

#include <gtest/gtest.h>

#include <string>

namespace pommelbox {
namespace {

// The one trimming of user-typed names and filters: the tab and every
// space separator (Zs) go; line breaks and other invisible characters stay.
TEST(TextRulesTest, TrimmingTakesTheTabAndEverySpaceSeparatorAndKeepsLineBreaks) {
  const char* const spaceSeparators[] = {
      " ",      "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005",
      "\u2006", "\u2007", "\u2008", "\u2009", "\u200A", "\u202F", "\u205F", "\u3000", "\t",
  };
  for (const char* blank : spaceSeparators) {
    SCOPED_TRACE(testing::Message() << "blank " << (&blank - spaceSeparators));
    const std::string padded = std::string(blank) + blank + "com.example a" + blank;
    EXPECT_EQ(text_rules::trimmingWhitespace(padded), "com.example a");
    EXPECT_EQ(text_rules::trimmingWhitespaceAndNewlines(padded), "com.example a");
  }

  struct Case {
    std::string text;
    std::string whitespace;             // trimmingWhitespace
    std::string whitespaceAndNewlines;  // trimmingWhitespaceAndNewlines
  };
  const Case cases[] = {
      {"", "", ""},
      {" \t\u3000 ", "", ""},
      {"\t\u3000 a b\u00A0", "a b", "a b"},
      {"a\n", "a\n", "a"},
      {"\r\na", "\r\na", "a"},
      {" \va\f ", "\va\f", "a"},
      {"\u0085a\u2028\u2029", "\u0085a\u2028\u2029", "a"},
      {" \n a \n ", "\n a \n", "a"},
      // Invisible, but not space separators.
      {"\u200Ba\uFEFF", "\u200Ba\uFEFF", "\u200Ba\uFEFF"},
      // Bytes that are not UTF-8 are kept as they are, and stop the trimming.
      {" \xff a", "\xff a", "\xff a"},
      {"a \xe3\x80", "a \xe3\x80", "a \xe3\x80"},  // U+3000 cut short
      {"\x80 a", "\x80 a", "\x80 a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    EXPECT_EQ(text_rules::trimmingWhitespace(c.text), c.whitespace);
    EXPECT_EQ(text_rules::trimmingWhitespaceAndNewlines(c.text), c.whitespaceAndNewlines);
  }
}

}  // namespace
}  // namespace pommelbox
