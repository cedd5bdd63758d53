#include "PommelboxCore/Typo/TypoCorrector.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "Platform/Events/KeyCodes.h"
#include "Platform/Foundation/Clock.h"
#include "PommelboxCore/Hangul/KoreanLayout.h"
#include "PommelboxCore/Typo/TypoFixture.h"
#include "PommelboxCore/Typo/TypoKeyMapper.h"
#include "PommelboxCore/Typo/TypoReplacing.h"

namespace pommelbox {
namespace {

using Input = TypoSession::Input;
using Replacement = TypoSession::Replacement;

constexpr const char* abc = "com.apple.keylayout.ABC";
constexpr const char* ownIME = "net.pommelfield.pommelbox.inputmethod.Korean";

struct RecordingReplacer final : TypoReplacing {
  using TypoReplacing::apply;
  bool apply(const Replacement& r, ReplayFinished) override {
    applied.push_back(r);
    return true;
  }
  std::vector<Replacement> applied;
};

// A corrector over injected platform reads, a recording replacer and a
// scheduler the test runs by hand.
struct CorrectorWorld {
  CorrectorWorld() {
    TypoCorrectionContext context;
    context.frontmostBundleID = "com.example.editor";
    context.languages = typo_test::latinLanguages();
    corrector->setContext(context);
  }

  // Presses the US keys for `text` (Space for " ") with the characters they
  // type on a Latin layout.
  void type(std::string_view text) {
    for (const char c : text) {
      if (c == ' ') {
        corrector->handle(49, 0, " ");
        continue;
      }
      for (const auto& k : TypoKeyMapper::keys) {
        if (k.plain == c || k.shifted == c) {
          corrector->handle(k.keyCode, k.shifted == c ? platform::keys::shiftFlag : 0, std::string(1, c));
          break;
        }
      }
    }
  }
  // Runs the deferred work that is due.
  void settle() {
    auto due = std::move(scheduled);
    scheduled.clear();
    for (auto& work : due) work();
  }
  std::vector<Replacement> applied() { return std::exchange(replacer->applied, {}); }

  platform::ManualClock clock{50.0};
  std::optional<std::string> source = abc;
  bool secure = false;
  bool focused = true;
  std::optional<ScreenSnippet> screen;
  std::shared_ptr<const EnglishModel> model = typo_test::smallEnglishModel();
  std::vector<std::function<void()>> scheduled;
  std::vector<int> limits;
  std::shared_ptr<RecordingReplacer> replacer = std::make_shared<RecordingReplacer>();
  std::shared_ptr<TypoCorrector> corrector = TypoCorrector::create({
      .english = [this] { return model; },
      .replacer = replacer,
      .secureInputEnabled = [this] { return secure; },
      .currentInputSourceID = [this] { return source ? std::optional<std::string_view>(*source) : std::nullopt; },
      .textFocused = [this] { return focused; },
      .screenText =
          [this](int limit) {
            limits.push_back(limit);
            return screen;
          },
      .schedule = [this](std::function<void()> work) { scheduled.push_back(std::move(work)); },
      .clock = clock.function(),
  });
};

class Corrector : public ::testing::Test, public CorrectorWorld {};

TEST_F(Corrector, AppliesTheReplacementTheScreenConfirms) {
  screen = ScreenSnippet{"well dkssud ", false};
  type("dkssud ");
  EXPECT_TRUE(applied().empty());
  settle();
  const auto got = applied();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].text, "안녕 ");
  EXPECT_EQ(got[0].deleteCount, 7);
  EXPECT_EQ(got[0].switchTo, typo_test::dubeolsikID);
  EXPECT_EQ(limits, std::vector<int>{100});
}

TEST_F(Corrector, DropsTheReplacementWhenAnythingChangedBeforeTheCheck) {
  struct Case {
    const char* name;
    std::function<void(CorrectorWorld&)> meanwhile;
  };
  const Case cases[] = {
      {"nothing", [](CorrectorWorld&) {}},
      {"a key within the settle delay", [](CorrectorWorld& t) { t.type("x"); }},
      {"a click (reset)", [](CorrectorWorld& t) { t.corrector->reset(); }},
      {"secure input came on", [](CorrectorWorld& t) { t.secure = true; }},
      {"the focus left the text field", [](CorrectorWorld& t) { t.focused = false; }},
      {"the field was edited",
       [](CorrectorWorld& t) {
         t.screen = ScreenSnippet{"dkssud x", false};
       }},
      {"the screen cannot be read", [](CorrectorWorld& t) { t.screen.reset(); }},
      {"the source became Russian", [](CorrectorWorld& t) { t.source = typo_test::russianID; }},
  };
  for (const Case& c : cases) {
    screen = ScreenSnippet{"dkssud ", true};
    secure = false;
    focused = true;
    source = abc;
    type("dkssud ");
    c.meanwhile(*this);
    settle();
    EXPECT_EQ(applied().size(), std::string_view(c.name) == "nothing" ? 1u : 0u) << c.name;
  }
}

TEST_F(Corrector, NothingIsScheduledWhereCorrectionIsNotAllowed) {
  struct Case {
    const char* name;
    std::function<void(CorrectorWorld&)> setUp;
  };
  const Case cases[] = {
      {"excluded application",
       [](CorrectorWorld& t) {
         auto c = t.corrector->context();
         c.excludedBundleIDs = {"com.example.editor"};
         t.corrector->setContext(c);
       }},
      {"secure input", [](CorrectorWorld& t) { t.secure = true; }},
      {"not a text field", [](CorrectorWorld& t) { t.focused = false; }},
      {"the Russian layout", [](CorrectorWorld& t) { t.source = typo_test::russianID; }},
      {"no source", [](CorrectorWorld& t) { t.source.reset(); }},
      {"the own input method", [](CorrectorWorld& t) { t.source = ownIME; }},
      {"no English model yet", [](CorrectorWorld& t) { t.model = nullptr; }},
      {"no languages",
       [](CorrectorWorld& t) {
         auto c = t.corrector->context();
         c.languages.clear();
         t.corrector->setContext(c);
       }},
      {"an exception in another case",
       [](CorrectorWorld& t) {
         auto c = t.corrector->context();
         c.exceptions = {"DKSSUD"};
         t.corrector->setContext(c);
       }},
  };
  for (const Case& c : cases) {
    CorrectorWorld fresh;
    c.setUp(fresh);
    fresh.screen = ScreenSnippet{"dkssud ", true};
    fresh.type("dkssud ");
    EXPECT_TRUE(fresh.scheduled.empty()) << c.name;
  }
}

TEST_F(Corrector, ExcludedApplicationsStillFollowTheWord) {
  auto context = corrector->context();
  context.excludedBundleIDs = {"com.example.editor"};
  corrector->setContext(context);
  type("dkssu");
  ASSERT_NE(corrector->latinSession(), nullptr);
  EXPECT_EQ(corrector->latinSession()->buffer(), "dkssu");
}

TEST_F(Corrector, TheOwnInputMethodLeavesTheSessionsButCountsTheKey) {
  type("dk");
  source = ownIME;
  clock.advance(1);
  const auto counter = corrector->inputCounter();
  type("ss");
  EXPECT_EQ(corrector->inputCounter(), counter + 2);
  EXPECT_EQ(corrector->lastKeyAt(), clock.now());
  EXPECT_EQ(corrector->latinSession()->buffer(), "dk");
}

TEST_F(Corrector, AnotherApplicationOrOtherLanguagesEndTheWord) {
  type("dks");
  auto context = corrector->context();
  context.exceptions = {"hello"};
  corrector->setContext(context);
  EXPECT_EQ(corrector->latinSession()->buffer(), "dks");

  context.frontmostBundleID = "com.example.other";
  corrector->setContext(context);
  EXPECT_EQ(corrector->latinSession()->buffer(), "");

  // Another Korean layout is another set of languages.
  context.languages = {std::make_shared<const KoreanLanguage>(KoreanLayoutList{DubeolsikLayout::shared()})};
  corrector->setContext(context);
  type("dks");
  EXPECT_EQ(corrector->latinSession()->buffer(), "dks");
  context.languages = {std::make_shared<const KoreanLanguage>(
      KoreanLayoutList{DubeolsikLayout::shared(), Sebeolsik390Layout::shared()})};
  corrector->setContext(context);
  type("s");
  EXPECT_EQ(corrector->latinSession()->buffer(), "s");
  // The same languages made anew are no change.
  context.languages = {std::make_shared<const KoreanLanguage>(
      KoreanLayoutList{DubeolsikLayout::shared(), Sebeolsik390Layout::shared()})};
  corrector->setContext(context);
  type("u");
  EXPECT_EQ(corrector->latinSession()->buffer(), "su");
}

TEST_F(Corrector, KoreanSourcesUseTheirOwnSessionAndTheSpellingFix) {
  source = typo_test::dubeolsikID;
  // The keys of 할수있어 on 2-Set Korean; their characters are Hangul.
  const std::pair<std::uint16_t, std::uint64_t> keys[] = {
      {5, 0}, {40, 0}, {3, 0}, {17, 0}, {45, 0}, {2, 0}, {37, 0}, {17, platform::keys::shiftFlag}, {2, 0}, {38, 0}};
  const auto typeHalSuIsseo = [&] {
    for (const auto& [code, flags] : keys) corrector->handle(code, flags, "ㅎ");
    corrector->handle(49, 0, " ");
  };
  screen = ScreenSnippet{"할수있어 ", true};
  typeHalSuIsseo();
  EXPECT_EQ(corrector->koreanSession()->buffer(), "");
  settle();
  EXPECT_TRUE(applied().empty()) << "the spelling fix is off";

  auto context = corrector->context();
  context.koreanSpelling = true;
  corrector->setContext(context);
  model = nullptr;  // the spelling fix needs no English model
  typeHalSuIsseo();
  settle();
  const auto got = applied();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], (Replacement{ScreenExpectation::none(), 5, "할 수 있어 ", std::nullopt, "", false, std::nullopt}));

  model = typo_test::smallEnglishModel();
  corrector->handle(4, 0, "ㅗ");
  const TypoSession* twoSet = corrector->koreanSession();
  source = "com.apple.inputmethod.Korean.390Sebulshik";
  corrector->handle(4, 0, "ㄴ");
  EXPECT_NE(corrector->koreanSession(), twoSet);
  EXPECT_EQ(corrector->koreanSession()->buffer(), "h");
}

TEST_F(Corrector, RandomKeystrokesNeverBufferMoreThanAWord) {
  std::mt19937 rng(4242);
  const std::optional<std::string> sources[] = {abc,          typo_test::dubeolsikID,   typo_test::russianID,
                                                std::nullopt, "com.apple.keylayout.US", ownIME};
  const std::string texts[] = {"a", "Z", ";", "", "é", "abcdef", "\xEF\xBF\xBD", " ", "가", "\x7F"};
  const std::uint64_t flags[] = {0, platform::keys::shiftFlag, platform::keys::commandFlag, platform::keys::optionFlag,
                                 platform::keys::controlFlag};
  screen = ScreenSnippet{"dkssud ", true};
  for (int i = 0; i < 20000; ++i) {
    if (rng() % 50 == 0) source = sources[rng() % std::size(sources)];
    if (rng() % 200 == 0) corrector->reset();
    clock.advance(static_cast<double>(rng() % 3000) / 1000.0);
    corrector->handle(static_cast<std::uint16_t>(rng() % 128), flags[rng() % std::size(flags)],
                      texts[rng() % std::size(texts)]);
    if (rng() % 10 == 0) settle();
    for (const TypoSession* s : {corrector->latinSession(), corrector->koreanSession()}) {
      if (s) {
        ASSERT_LE(s->buffer().size(), TypoSession::maxWordLength);
      }
    }
  }
}

TEST(TypoKeyMapper, MapsKeysAsTheirSourceTypesThem) {
  using M = TypoKeyMapper::Key;
  constexpr std::uint64_t shift = platform::keys::shiftFlag, command = platform::keys::commandFlag,
                          option = platform::keys::optionFlag, control = platform::keys::controlFlag,
                          capsLock = platform::keys::capsLockFlag;
  struct Case {
    std::uint16_t keyCode;
    std::uint64_t flags;
    const char* characters;
    Input latin;
    Input korean;
  };
  const Case cases[] = {
      {0, 0, "a", Input::character("a"), Input::character("a")},
      {0, shift, "A", Input::character("A"), Input::character("A")},
      {0, capsLock, "A", Input::character("A"), Input::character("a")},  // Caps Lock not consulted
      {14, 0, "é", Input::reset(), Input::character("e")},
      {39, 0, "'", Input::character("'"), Input::character("'")},
      {39, shift, "\"", Input::character("\""), Input::character("\"")},
      {50, shift, "~", Input::character("~"), Input::character("~")},
      {51, 0, "\x7F", Input::backspace(), Input::backspace()},
      {51, command, "", Input::reset(), Input::reset()},
      {49, 0, " ", Input::boundary(" "), Input::boundary(" ")},
      {49, control, " ", Input::reset(), Input::reset()},
      {0, option, "å", Input::reset(), Input::reset()},
      {36, 0, "\r", Input::reset(), Input::reset()},
      {10, 0, "§", Input::reset(), Input::reset()},
      {123, 0, "", Input::reset(), Input::reset()},
      {0, 0, "ab", Input::reset(), Input::character("a")},
      {0, 0, "", Input::reset(), Input::character("a")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TypoKeyMapper::map(c.keyCode, c.flags, c.characters), c.latin) << c.keyCode << " " << c.characters;
    EXPECT_EQ(TypoKeyMapper::mapForKoreanSource(c.keyCode, c.flags), c.korean) << c.keyCode;
  }
  // The table: 47 keys, each code once, every character printable ASCII.
  std::set<std::uint16_t> codes;
  for (const M& k : TypoKeyMapper::keys) {
    codes.insert(k.keyCode);
    EXPECT_TRUE(k.plain > 0x20 && k.plain < 0x7F && k.shifted > 0x20 && k.shifted < 0x7F) << k.keyCode;
  }
  EXPECT_EQ(codes.size(), 47u);
  // Its 26 letter keys, the keys a replay presses and the return watcher
  // takes for typing.
  std::set<std::uint16_t> letters;
  for (char c = 'a'; c <= 'z'; ++c) {
    const auto code = TypoKeyMapper::letterKeyCode(c);
    ASSERT_TRUE(code) << c;
    EXPECT_EQ(TypoKeyMapper::key(*code)->plain, c);
    letters.insert(*code);
  }
  EXPECT_EQ(letters, (std::set<std::uint16_t>{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  11, 12, 13,
                                              14, 15, 16, 17, 31, 32, 34, 35, 37, 38, 40, 45, 46}));
  for (const char c : {'A', '1', ';', ' ', '\0', '\xE9'}) EXPECT_EQ(TypoKeyMapper::letterKeyCode(c), std::nullopt) << c;
  for (std::uint16_t code = 0; code < 128; ++code) {
    EXPECT_EQ(TypoKeyMapper::isLetterKey(code), letters.contains(code)) << code;
  }
}

}  // namespace
}  // namespace pommelbox
