#include "PommelboxCore/Typo/ReplacementVerifier.h"

#include <gtest/gtest.h>

#include "PommelboxCore/Focus/TextEditingRoles.h"
#include "PommelboxCore/Typo/TypingFieldRoles.h"

namespace pommelbox {
namespace {

TEST(ReplacementVerifier, CountsWhatTheScreenConfirms) {
  using E = ScreenExpectation;
  struct Case {
    E expectation;
    const char* screen;
    bool reachesStart;
    std::optional<int> count;
  };
  const Case cases[] = {
      {E::hangulWord(5), "앞 한글 ", false, 3},
      {E::hangulWord(5), "한글", true, std::nullopt},    // no space yet
      {E::hangulWord(5), "abc한 ", true, std::nullopt},  // not Hangul only
      {E::hangulWord(5), "한글 ", false, std::nullopt},  // may begin before the snippet
      {E::hangulWord(5), "한글 ", true, 3},
      {E::hangulWord(2), "한국어 ", true, std::nullopt},  // longer than the keys allow
      {E::hangulWord(5), "x\t한글 ", false, 3},           // any whitespace ends the word before
      {E::hangulWord(5), " ", true, std::nullopt},        // no word at all
      {E::hangulWord(5), "😀 ㅗ디ㅣㅐ ", false, 5},
      {E::hangulWord(5), "😀한 ", true, std::nullopt},
      {E::hangulWord(1), "\u1112\u1161\u11AB ", true, 2},  // conjoining jamo: one character
      {E::typed("dkssud "), "xx dkssud ", false, 7},
      {E::typed("dkssud "), "dkssud", true, std::nullopt},
      {E::typed("dkssud "), "😀dkssud ", false, 7},
      {E::typed("e "), "cafe\u0301 ", false, std::nullopt},  // the e is part of é
      {E::typed(""), "anything ", true, std::nullopt},
      {E::none(), "dkssud ", true, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReplacementVerifier::deleteCount(c.expectation, {c.screen, c.reachesStart}), c.count) << c.screen;
  }
}

TEST(TypingFieldRoles, TextFieldsAreTypableButPasswordFieldsNever) {
  using S = std::optional<std::string>;
  struct Case {
    S role;
    S subrole;
    bool typable;
  };
  const Case cases[] = {
      {"AXTextField", std::nullopt, true},
      {"AXTextArea", std::nullopt, true},
      {"AXComboBox", std::nullopt, true},
      {"AXSearchField", S("AXSearchField"), true},
      {"AXTextField", S("AXSecureTextField"), false},
      {"AXButton", std::nullopt, false},
      {"AXWebArea", std::nullopt, false},
      {std::nullopt, std::nullopt, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TypingFieldRoles::isTypable(c.role, c.subrole), c.typable) << c.role.value_or("-");
  }  // The text roles are the Windows keys' own list.
  for (const std::string_view role : TextEditingRoles::text) {
    EXPECT_TRUE(TypingFieldRoles::isTypable(std::string(role), std::nullopt)) << role;
  }
}

}  // namespace
}  // namespace pommelbox
