#include <gtest/gtest.h>

#include "PommelboxCore/Text/TextCharacters.h"

using namespace pommelbox;

TEST(TextCharacters, CountsUserPerceivedCharacters) {
  const std::pair<const char*, std::size_t> cases[] = {
      {"", 0},           {"dkssud", 6},
      {"a\r\nb", 3},  // CR LF is one character
      {"\r\n\r\n", 2},   {"\n\r", 2},
      {"a\r", 2},        {"\r", 1},
      {"e\xCC\x81x", 2},                                                 // e and a combining acute accent
      {"한글", 2},       {"ab\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB", 3},  // a syllable of conjoining jamo
  };
  for (const auto& [input, count] : cases) {
    EXPECT_EQ(text::characterCount(input), count) << input;
    EXPECT_EQ(text::characters(input).size(), count) << input;
  }
}

TEST(TextCharacters, EncodesEveryLengthOfUTF8) {
  const std::pair<char32_t, const char*> cases[] = {
      {U'a', "a"},
      {U'\u00E9', "\xC3\xA9"},
      {U'한', "\xED\x95\x9C"},
      {U'\U0001F600', "\xF0\x9F\x98\x80"},
      {char32_t{0xD800}, "\xEF\xBF\xBD"},    // a surrogate is no scalar
      {char32_t{0x110000}, "\xEF\xBF\xBD"},  // nor is anything past U+10FFFF
  };
  for (const auto& [scalar, bytes] : cases) {
    std::string out = "x";
    text::appendUTF8(out, scalar);
    EXPECT_EQ(out, std::string("x") + bytes) << static_cast<std::uint32_t>(scalar);
  }
}
