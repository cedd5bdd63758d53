#include "PommelboxCore/Typo/TypoSession.h"

#include <gtest/gtest.h>

#include "Platform/Foundation/Clock.h"
#include "PommelboxCore/Typo/TypoFixture.h"

namespace pommelbox {
namespace {

using Input = TypoSession::Input;
using Replacement = TypoSession::Replacement;

constexpr const char* romajiID = "com.apple.inputmethod.Kotoeri.RomajiTyping.Japanese";

class Session : public ::testing::Test {
 protected:
  TypoSession latin() { return TypoSession(typo_test::smallDecider(), std::nullopt, clock.function()); }
  TypoSession korean() { return TypoSession(typo_test::smallDecider(), DubeolsikLayout::shared(), clock.function()); }

  // Types the characters of `keys` one by one, then the boundary.
  static std::optional<Replacement> word(TypoSession& session, std::string_view keys, const char* boundary = " ") {
    for (const char c : keys) EXPECT_EQ(session.handle(Input::character(std::string(1, c))), std::nullopt);
    return session.handle(Input::boundary(boundary));
  }

  platform::ManualClock clock{100.0};
};

Replacement make(int deleteCount, std::string text, std::optional<std::string> replayInto, std::string keys,
                 bool appendSpace, std::optional<std::string> switchTo, ScreenExpectation expectation) {
  return {std::move(expectation), deleteCount, std::move(text),    std::move(replayInto),
          std::move(keys),        appendSpace, std::move(switchTo)};
}

TEST_F(Session, LatinLayoutWordsBecomeTheirLanguagesTextOrAReplay) {
  struct Case {
    const char* keys;
    std::optional<Replacement> expected;
  };
  const Case cases[] = {
      {"dkssud",
       make(7, "안녕 ", std::nullopt, "", false, typo_test::dubeolsikID, ScreenExpectation::typed("dkssud "))},
      {"ghbdtn",
       make(7, "привет ", std::nullopt, "", false, typo_test::russianID, ScreenExpectation::typed("ghbdtn "))},
      {"arigatou", make(9, "", romajiID, "arigatou", false, std::nullopt, ScreenExpectation::typed("arigatou "))},
      // Japanese text is typed without the boundary.
      {"keyboardwo",
       make(11, "keyboardを", std::nullopt, "", false, romajiID, ScreenExpectation::typed("keyboardwo "))},
      {"hello", std::nullopt},
      {"xq", std::nullopt},
  };
  for (const Case& c : cases) {
    TypoSession session = latin();
    const auto got = word(session, c.keys);
    EXPECT_EQ(got, c.expected) << c.keys;
    if (got && c.expected) {
      EXPECT_EQ(got->expectation, c.expected->expectation) << c.keys;
    }
  }
}

TEST_F(Session, KoreanLayoutWordsThatWereEnglishAreReplayedOnABC) {
  struct Case {
    const char* keys;
    std::optional<Replacement> expected;
  };
  const Case cases[] = {
      // ㅗ디ㅣㅐ: four units on screen, five keys.
      {"hello", make(5, "", "com.apple.keylayout.ABC", "hello", true, std::nullopt, ScreenExpectation::hangulWord(5))},
      // ㅛㅐㅕ: three units give four deletions.
      {"you", make(4, "", "com.apple.keylayout.ABC", "you", true, std::nullopt, ScreenExpectation::hangulWord(3))},
      // 재깅 is clean Hangul, so "world" is taken as Korean.
      {"world", std::nullopt},
      // 메ㅑ가: an English word and a particle.
      {"apirk",
       make(4, "가", "com.apple.keylayout.ABC", "api", true, typo_test::dubeolsikID, ScreenExpectation::hangulWord(5))},
      // A digit rules out the split; the word is no English either.
      {"api1rk", std::nullopt},
      {"dkssud", std::nullopt},
  };
  for (const Case& c : cases) {
    TypoSession session = korean();
    const auto got = word(session, c.keys);
    EXPECT_EQ(got, c.expected) << c.keys;
    if (got && c.expected) {
      EXPECT_EQ(got->expectation, c.expected->expectation) << c.keys;
    }
  }
}

TEST_F(Session, WordsThatCannotBeJudgedYieldNothingAndTheNextWordIsJudgedAgain) {
  // 40 readable characters: 안녕 ×5, 한글, 가, 나.
  const std::string forty = "dkssuddkssuddkssuddkssuddkssudgksrmfrksk";
  ASSERT_EQ(forty.size(), TypoSession::maxWordLength);
  struct Case {
    const char* name;
    std::vector<Input> before;  // keystrokes ahead of the word
    std::string keys;
    bool replaced;
  };
  const Case cases[] = {
      {"forty characters", {}, forty, true},
      {"forty-one characters", {}, forty + "r", false},
      {"backspace at an empty word", {Input::backspace()}, "dkssud", false},
      {"a character no language reads", {Input::character("😀")}, "dkssud", false},
      {"backspace removes the last key", {}, "dkssudd", true},  // see below: the extra d is taken back
      {"reset forgets what came before", {Input::character("x"), Input::reset()}, "dkssud", true},
      {"reset clears a poisoned word", {Input::backspace(), Input::reset()}, "dkssud", true},
  };
  for (const Case& c : cases) {
    TypoSession session = latin();
    for (const Input& input : c.before) session.handle(input);
    for (const char k : c.keys) session.handle(Input::character(std::string(1, k)));
    if (std::string_view(c.name).starts_with("backspace removes")) session.handle(Input::backspace());
    EXPECT_EQ(session.handle(Input::boundary(" ")).has_value(), c.replaced) << c.name;
    EXPECT_TRUE(session.buffer().empty()) << c.name;
    EXPECT_FALSE(session.isPoisoned()) << c.name;
    EXPECT_TRUE(word(session, "dkssud").has_value()) << c.name << ": the next word";
  }
}

TEST_F(Session, TwoSecondsOfSilenceForgetTheWord) {
  for (const auto& [gap, kept] : {std::pair{2.0, true}, std::pair{2.001, false}}) {
    TypoSession session = latin();
    for (const char k : std::string("dkss")) session.handle(Input::character(std::string(1, k)));
    clock.advance(gap);
    session.handle(Input::character("u"));
    session.handle(Input::character("d"));
    EXPECT_EQ(session.buffer(), kept ? "dkssud" : "ud") << gap;
  }
}

TEST_F(Session, ExceptionsMatchInAnyCase) {
  TypoSession session = latin();
  session.setExceptions(std::make_shared<const TypoSession::Exceptions>(TypoSession::Exceptions{"dkssud"}));
  EXPECT_EQ(word(session, "dkssud"), std::nullopt);
  EXPECT_EQ(word(session, "DKSSUD"), std::nullopt);
  EXPECT_TRUE(word(session, "ghbdtn").has_value());
  session.setExceptions(nullptr);
  EXPECT_TRUE(word(session, "dkssud").has_value());
}

TEST(SessionReplacement, EqualityIgnoresWhatTheScreenMustShow) {
  const Replacement a = make(3, "x", std::nullopt, "", false, std::nullopt, ScreenExpectation::typed("ab "));
  const Replacement b = make(3, "x", std::nullopt, "", false, std::nullopt, ScreenExpectation::hangulWord(2));
  EXPECT_EQ(a, b);
  EXPECT_NE(a, a.with(4));
  EXPECT_EQ(a.with(4).deleteCount, 4);
  EXPECT_EQ(a.with(4).expectation, a.expectation);
  EXPECT_NE(a, make(3, "x", std::nullopt, "", true, std::nullopt, ScreenExpectation::none()));
}

}  // namespace
}  // namespace pommelbox
