#include <gtest/gtest.h>

#include <random>

#include "PommelboxCore/Typo/KoreanSpelling.h"

using namespace pommelbox;
using KoreanSpelling::Fix;

TEST(KoreanSpelling, Fixed) {
  const std::pair<const char*, const char*> cases[] = {
      {"할께요", "할게요"},
      {"안됬어", "안됐어"},
      {"몇일할께", "며칠할게"},
      {"할수있어", "할 수 있어"},
      {"갈것같아", "갈 것 같아"},
      {"할수없어", "할 수 없어"},
      {"수있다", "수있다"},      // no syllable before the match
      {"하수있다", "하수있다"},  // the syllable before has no final ㄹ
      {"할 수 있다", "할 수 있다"},
      {"됬고됬다", "됐고됐다"},  // every occurrence
      {"먹을께", "먹을게"},
      {"웬지 왠만하면", "왠지 왠만하면"},  // a leading fix only at the start
      {"왠만하면 웬지", "웬만하면 웬지"},
      {"설레임몇일", "설렘몇일"},  // at most one leading fix
      {"갈수있을것같아", "갈 수 있을 것 같아"},
      {"볼수있수있", "볼 수 있수있"},  // the match after a replacement needs its own ㄹ
      {"", ""},
      {"hello", "hello"},
      {"ㄱ됬", "ㄱ됐"},          // after a letter that is no syllable
      {"\xEA됬", "\xEA됐"},      // after a stray byte that could have begun one
      {"됬\x80됬", "됐\x80됐"},  // and a stray byte between
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(KoreanSpelling::fixed(in), out) << in;
}

// Every form of the three lists is fixed where it may stand: an in-word one
// after other text, a leading one at the start, a spaced one after a
// syllable ending in ㄹ; each also after a byte that is no syllable.
TEST(KoreanSpelling, EveryFormIsFoundWhereItMayStand) {
  const std::pair<const char*, const char*> inWord[] = {
      {"됬", "됐"},     {"어떻해", "어떡해"}, {"않되", "안되"}, {"할려고", "하려고"},
      {"있슴", "있음"}, {"없슴", "없음"},     {"할께", "할게"}, {"갈께", "갈게"},
      {"볼께", "볼게"}, {"줄께", "줄게"},     {"올께", "올게"}, {"먹을께", "먹을게"},
  };
  const std::pair<const char*, const char*> leading[] = {
      {"몇일", "며칠"},     {"설레임", "설렘"},   {"역활", "역할"},     {"희안", "희한"},
      {"오랫만", "오랜만"}, {"왠만", "웬만"},     {"웬지", "왠지"},     {"어의없", "어이없"},
      {"곰곰히", "곰곰이"}, {"깨끗히", "깨끗이"}, {"일일히", "일일이"},
  };
  const std::pair<const char*, const char*> spaced[] = {{"수있", " 수 있"}, {"수없", " 수 없"}, {"것같", " 것 같"}};
  const auto expectFixed = [](const std::string& in, const std::string& out) {
    EXPECT_EQ(KoreanSpelling::fixed(in), out) << in;
  };
  for (const auto& [wrong, right] : inWord) {
    expectFixed(std::string("나는 ") + wrong + "요", std::string("나는 ") + right + "요");
    expectFixed(std::string("x") + wrong, std::string("x") + right);
  }
  for (const auto& [wrong, right] : leading) {
    expectFixed(std::string(wrong) + "다", std::string(right) + "다");
    expectFixed(std::string("x") + wrong, std::string("x") + wrong);
  }
  for (const auto& [found, replacement] : spaced) {
    expectFixed(std::string("갈") + found + "다", std::string("갈") + replacement + "다");
    expectFixed(std::string("x갈") + found, std::string("x갈") + replacement);
  }
}

TEST(KoreanSpelling, CorrectionOfTheWordBeforeTheCaret) {
  struct Case {
    const char* text;
    bool reachesStart;
    std::optional<Fix> fix;
  };
  const Case cases[] = {
      {"나 할께 ", false, Fix{3, "할게 "}},
      {"할께 ", false, std::nullopt},  // the word may go on beyond what was read
      {"할께 ", true, Fix{3, "할게 "}},
      {"할께", true, std::nullopt},  // no space after it yet
      {"나 할께1 ", true, std::nullopt},
      {"나 a할께 ", true, std::nullopt},
      {"나 할게 ", true, std::nullopt},  // already right
      {"  ", true, std::nullopt},
      {"", true, std::nullopt},
      {"오늘\t할수있어 ", false, Fix{5, "할 수 있어 "}},
      {"나\n몇일 ", false, Fix{3, "며칠 "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(KoreanSpelling::correction({c.text, c.reachesStart}), c.fix);
  }
}

TEST(KoreanSpelling, CorrectionWordLengthLimit) {
  std::string forty;
  for (int i = 0; i < 38; ++i) forty += "가";
  forty += "할께";  // 40 characters
  EXPECT_TRUE(KoreanSpelling::correction({"x " + forty + " ", false}));
  EXPECT_FALSE(KoreanSpelling::correction({"x 가" + forty + " ", false}));
}

TEST(KoreanSpelling, RandomScreenTextNeverBreaksTheCheck) {
  // Hangul syllables, jamo, spaces, Latin and broken UTF-8 in random mixes.
  const char* pieces[] = {"할", "께", "수", "있", "것", "같", " ", "\t", "ㄹ", "a", "\xE1\x84\x80", "\xED", "몇", "일"};
  std::mt19937 rng(11);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    for (int n = round % 30; n > 0; --n) text += pieces[pick(rng)];
    const std::string fixedText = KoreanSpelling::fixed(text);
    EXPECT_EQ(KoreanSpelling::fixed(fixedText), fixedText) << text;  // fixing is idempotent
    if (auto fix = KoreanSpelling::correction({text, round % 2 == 0})) {
      EXPECT_GT(fix->deleteCount, 1);
      EXPECT_TRUE(fix->text.ends_with(" "));
    }
  }
}
