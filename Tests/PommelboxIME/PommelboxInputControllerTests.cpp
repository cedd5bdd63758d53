// Keys and composition: marked Hangul, what ends a word, and the decision
// at Space.

#include "PommelboxIME/PommelboxInputController.h"

#include <atomic>
#include <chrono>
#include <future>
#include <string_view>
#include <thread>
#include <vector>

#include "InputControllerFixture.h"
#include "Platform/Events/KeyCodes.h"
#include "Platform/Foundation/Log.h"
#include "Support/HangulTyping.h"

namespace ime_test {
namespace {

using pommelbox::KoreanIMEBuffer;

class Keys : public InputControllerFixture {
 protected:
  // Dubeolsik first, as most users type.
  void start(const char* primary = "dubeolsik") {
    setDefault("imePrimaryLayout", primary);
    controller = newController();
    controller->activateServer(client);
  }
};

TEST_F(Keys, HangulIsShownAsPlainMarkedTextKeyByKeyAndCommittedAtSpace) {
  start();
  const std::vector<std::string> steps{"[ㅎ]", "[하]", "[한]", "[한ㄱ]", "[한그]", "[한글]"};
  const std::string keys = "gksrmf";
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_TRUE(press(keys[i]));
    EXPECT_EQ(shown(), steps[i]);
    EXPECT_FALSE(field->isMarkedTextUnderlined());
    // The caret sits at the end of the marked text.
    EXPECT_EQ(field->selection().location, field->markedRange()->location + field->markedRange()->length);
  }
  EXPECT_FALSE(space());  // the application types the space
  EXPECT_EQ(shown(), "한글 ");
  EXPECT_EQ(controller->shownMarked(), std::nullopt);
  EXPECT_TRUE(broadcasts.empty());
}

TEST_F(Keys, AnEnglishWordTypedInKoreanIsTakenAsEnglish) {
  start();
  type("hello");
  EXPECT_FALSE(space());
  EXPECT_EQ(shown(), "hello ");
  EXPECT_EQ(inputMethod->language(), IMELanguage::english);
  ASSERT_EQ(broadcasts.size(), 1u);
  EXPECT_EQ(broadcasts[0].language, IMELanguage::english);
  // From now on the letters are shown as typed.
  type("wo");
  EXPECT_EQ(shown(), "hello [wo]");
}

TEST_F(Keys, AnEnglishWordWithAKoreanParticleIsCommittedAsOneTextAndTheSpacePasses) {
  start();
  type("apirk");
  EXPECT_FALSE(space());  // the application types the space
  EXPECT_EQ(shown(), "api가 ");
  EXPECT_EQ(inputMethod->language(), IMELanguage::korean);
  EXPECT_TRUE(broadcasts.empty());
}

TEST_F(Keys, WhatEndsAWordCommitsItAndPasses) {
  const struct {
    const char* name;
    std::uint16_t keyCode;
    std::string characters;
    std::uint64_t flags;
  } cases[] = {
      {"Return", returnKey, "\r", 0},
      {"Tab", 48, "\t", 0},
      {"Escape", 53, "\x1b", 0},
      {"left", platform::keys::leftArrow, "", 0},
      {"right", platform::keys::rightArrow, "", 0},
      {"down", platform::keys::downArrow, "", 0},
      {"up", platform::keys::upArrow, "", 0},
      {"Command+C", 8, "c", commandFlag},
      {"Control+A", 0, "a", platform::keys::controlFlag},
      {"Option+E", 14, "e", platform::keys::optionFlag},
      {"two characters", 0, "ab", 0},
  };
  for (const auto& c : cases) {
    field->setText("");
    start();
    type("gks");
    EXPECT_FALSE(key(c.keyCode, c.characters, c.flags)) << c.name;
    EXPECT_EQ(field->text().substr(0, 3), "한") << c.name;  // committed, not cancelled
    EXPECT_EQ(field->markedRange(), std::nullopt) << c.name;
    EXPECT_TRUE(controller->buffer().isEmpty()) << c.name;
  }
}

TEST_F(Keys, DeleteTakesBackOneKey) {
  start();
  EXPECT_FALSE(key(deleteKey, "\x7f"));  // nothing to take back: the application deletes
  type("gk");
  EXPECT_TRUE(key(deleteKey, "\x7f"));
  EXPECT_EQ(shown(), "[ㅎ]");
  EXPECT_TRUE(key(deleteKey, "\x7f"));
  EXPECT_EQ(shown(), "");  // an empty marked text
  EXPECT_EQ(controller->shownMarked(), "");
}

// A word holds 40 keys; one longer goes on in a new word, and the text is
// what the same keys give typed as words of their own.
class LongWords : public Keys {
 protected:
  // What a fresh field holds after each word is typed and its composition
  // ended (the user clicks elsewhere); every key is the input method's.
  std::string typedAsWords(const std::vector<std::string>& words) {
    field = platform::SimulatedTextField::make();
    client = platform::textInputClient(field);
    controller->activateServer(client);
    for (const std::string& word : words) {
      for (char c : word) EXPECT_TRUE(press(c)) << word;
      controller->commitComposition(client);
    }
    return field->text();
  }
};

TEST_F(LongWords, AWordLongerThanTheBufferStaysHangul) {
  const std::string hello = "dkssudgktpdy";  // 안녕하세요
  const std::string sentence =
      "닭갈비와막국수를먹으러춘천에갔는데날씨가맑아서좋았고읽을책도많이샀습니다괜찮은하루였어요"
      "내일은친구와함께산책하며이야기를나누고싶습니다그리고주말에는가족과영화를보러갈거예요";
  std::vector<std::string> sentenceWords;
  for (const char* word :
       {"닭갈비와", "막국수를", "먹으러",   "춘천에", "갔는데",     "날씨가", "맑아서", "좋았고", "읽을",
        "책도",     "많이",     "샀습니다", "괜찮은", "하루였어요", "내일은", "친구와", "함께",   "산책하며",
        "이야기를", "나누고",   "싶습니다", "그리고", "주말에는",   "가족과", "영화를", "보러",   "갈거예요"}) {
    sentenceWords.push_back(testing_support::typeHangul(word, testing_support::LayoutKind::dubeolsik));
  }
  std::string sentenceKeys;
  for (const auto& word : sentenceWords) sentenceKeys += word;
  ASSERT_GE(sentenceKeys.size(), 200u);

  const struct {
    const char* name;
    std::vector<std::string> words;
    std::string text;
  } cases[] = {
      {"a greeting four times", {hello, hello, hello, hello}, "안녕하세요안녕하세요안녕하세요안녕하세요"},
      {"a sentence without spaces", sentenceWords, sentence},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    std::string line;
    for (const auto& word : c.words) line += word;
    ASSERT_GT(line.size(), KoreanIMEBuffer::maxKeys);
    EXPECT_EQ(typedAsWords({line}), c.text);
    EXPECT_EQ(typedAsWords(c.words), c.text);
  }
}

TEST_F(LongWords, TheFortyFirstKeyCommitsWhatIsSettledAndComposesOn) {
  start();
  type("dkssudgktpdydkssudgktpdydkssudgktpdydkss");
  EXPECT_EQ(shown(), "[안녕하세요안녕하세요안녕하세요안ㄴ]");
  EXPECT_TRUE(press('u'));
  // The ㄴ still waited for its vowel: it goes on with it.
  EXPECT_EQ(shown(), "안녕하세요안녕하세요안녕하세요안[녀]");
  EXPECT_EQ(controller->buffer().keys(), "su");
  type("dgktpdy");
  EXPECT_FALSE(space());
  EXPECT_EQ(shown(), "안녕하세요안녕하세요안녕하세요안녕하세요 ");
}

TEST_F(LongWords, EnglishLettersGoOnAsTyped) {
  setDefault("imeLanguage", "english");
  start();
  const std::string letters(45, 'a');
  for (char c : letters) EXPECT_TRUE(press(c));
  EXPECT_EQ(shown(), std::string(40, 'a') + "[aaaaa]");
}

TEST_F(Keys, ShiftSpaceKeepsTheLettersAsTyped) {
  start();
  type("gksrmf");
  EXPECT_FALSE(space(shift));
  EXPECT_EQ(field->text(), "gksrmf ");
}

TEST_F(Keys, WithoutAutomaticConversionSpaceComposesWithTheSpellingFix) {
  setDefault("imeAutoConvert", false);
  start();
  type("hello");
  EXPECT_FALSE(space());
  EXPECT_EQ(field->text().back(), ' ');
  EXPECT_NE(field->text(), "hello ");
  EXPECT_EQ(inputMethod->language(), IMELanguage::korean);
  EXPECT_TRUE(broadcasts.empty());
}

// Keys never wait for the model being built; the first Space does, and
// decides as it would have with the model there from the start.
TEST_F(Keys, AWordTypedWhileTheModelIsBuiltIsDecidedAsWithTheModelReady) {
  const struct {
    std::string keys;
    const char* language;  // at the start
    std::string text;      // in the field after Space
    IMELanguage after;
  } cases[] = {
      {"hello", "korean", "hello ", IMELanguage::english},
      {"gksrmf", "korean", "한글 ", IMELanguage::korean},
      {"apirk", "korean", "api가 ", IMELanguage::korean},
      {"dkssudgktpdy", "english", "안녕하세요 ", IMELanguage::korean},
  };
  for (const auto& c : cases) {
    for (const bool ready : {true, false}) {
      SCOPED_TRACE(c.keys + (ready ? " with the model ready" : " while the model is built"));
      std::promise<void> gate;
      auto built = std::make_shared<std::atomic<bool>>(false);
      inputMethod = makeInputMethod(
          {}, std::make_unique<pommelbox::EnglishModelBuild>(
                  [opened = gate.get_future().share(), built](std::shared_ptr<pommelbox::EnglishWordChecking>) {
                    // Bounded: a key that waited for the model would find it built.
                    opened.wait_for(std::chrono::seconds(30));
                    *built = true;
                    return englishModel();
                  },
                  nullptr));
      if (ready) {
        gate.set_value();
        ASSERT_TRUE(inputMethod->englishModel());
      }
      setDefault("imeLanguage", c.language);
      field = platform::SimulatedTextField::make();
      client = platform::textInputClient(field);
      start();
      type(c.keys);
      EXPECT_EQ(controller->resolver().has_value(), ready);
      EXPECT_EQ(controller->buffer().keys(), c.keys);
      if (!ready) {
        EXPECT_FALSE(*built);
        gate.set_value();
      }
      space();
      EXPECT_EQ(field->text(), c.text);
      EXPECT_EQ(inputMethod->language(), c.after);
      EXPECT_TRUE(controller->resolver());
    }
  }
}

// The spell checker's dictionary used to be loaded by the first word it
// checked, at the first Space, on the main thread.
TEST_F(Keys, TheBuildLoadsTheSpellCheckersDictionaryOffTheMainThreadBeforeAnyCheck) {
  class LoadingChecker final : public pommelbox::EnglishWordChecking {
   public:
    bool isKnownWord(std::string_view word) override {
      checkedUnloaded = checkedUnloaded || loads == 0;
      return word == "hello";
    }
    void prepare() override {
      ++loads;
      loadedOn = std::this_thread::get_id();
    }
    int loads = 0;
    std::thread::id loadedOn;
    bool checkedUnloaded = false;
  };
  const auto checker = std::make_shared<LoadingChecker>();
  inputMethod = makeInputMethod({}, std::make_unique<pommelbox::EnglishModelBuild>(
                                        [](std::shared_ptr<pommelbox::EnglishWordChecking> given) {
                                          return std::make_shared<const pommelbox::EnglishModel>(
                                              std::vector<std::string>{"hello", "world"}, std::vector<std::string>{},
                                              std::move(given));
                                        },
                                        checker));
  start();
  type("hello");
  EXPECT_FALSE(space());
  EXPECT_EQ(field->text(), "hello ");
  // Read once the model was handed over: the build happened before.
  EXPECT_EQ(checker->loads, 1);
  EXPECT_NE(checker->loadedOn, std::this_thread::get_id());
  EXPECT_FALSE(checker->checkedUnloaded);
}

// The program quits while the model is still being built: the input
// method's end waits for both jobs of the build, which then lets go of what
// it made.
TEST_F(Keys, TheInputMethodEndsCleanlyWhileTheModelIsBuilt) {
  class HeldChecker final : public pommelbox::EnglishWordChecking {
   public:
    explicit HeldChecker(std::shared_future<void> opened) : opened_(std::move(opened)) {}
    bool isKnownWord(std::string_view) override { return false; }
    void prepare() override {
      started.set_value();
      opened_.wait_for(std::chrono::seconds(30));
      loaded = true;
    }
    std::promise<void> started;
    bool loaded = false;

   private:
    std::shared_future<void> opened_;
  };
  std::promise<void> started;
  std::promise<void> gate;
  const std::shared_future<void> opened = gate.get_future().share();
  const auto checker = std::make_shared<HeldChecker>(opened);
  std::weak_ptr<const pommelbox::EnglishModel> made;
  inputMethod =
      makeInputMethod({}, std::make_unique<pommelbox::EnglishModelBuild>(
                              [&started, opened, &made](std::shared_ptr<pommelbox::EnglishWordChecking> given) {
                                started.set_value();
                                opened.wait_for(std::chrono::seconds(30));
                                // A model of its own, so that letting go of it shows.
                                auto model = std::make_shared<const pommelbox::EnglishModel>(
                                    std::vector<std::string>{"hello"}, std::vector<std::string>{}, std::move(given));
                                made = model;
                                return model;
                              },
                              checker));
  start();
  type("gksrmf");
  ASSERT_EQ(started.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
  ASSERT_EQ(checker->started.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);

  const std::weak_ptr<pommelbox::PommelboxInputMethod> ending = inputMethod;
  // The build goes on only once the input method has begun to end.
  std::thread opener([&] {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!ending.expired() && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
    gate.set_value();
  });
  controller.reset();
  inputMethod.reset();
  opener.join();
  EXPECT_TRUE(ending.expired());
  EXPECT_TRUE(checker->loaded);
  EXPECT_TRUE(made.expired());
}

TEST_F(Keys, WithoutAnEnglishModelEverySpaceComposes) {
  withEnglishModel = false;
  start();
  EXPECT_FALSE(controller->resolver());
  type("hello");
  space();
  EXPECT_NE(field->text(), "hello ");
  EXPECT_EQ(inputMethod->language(), IMELanguage::korean);
}

TEST_F(Keys, EnglishWithoutConversionPassesEveryKey) {
  start();
  type("gk");
  setDefault("imeLanguage", "english");
  setDefault("imeAutoConvert", false);
  // The word from before is committed (as the letters typed, the language
  // now being english) and the key passes.
  EXPECT_FALSE(press('a'));
  EXPECT_EQ(field->text(), "gka");
  for (char c : std::string("bc")) EXPECT_FALSE(press(c));
  EXPECT_EQ(field->text(), "gkabc");
}

TEST_F(Keys, AHangulWordTypedInEnglishSwitchesToKoreanFirst) {
  setDefault("imeLanguage", "english");
  start();
  type("dkssudgktpdy");  // 안녕하세요 on Dubeolsik
  EXPECT_EQ(shown(), "[dkssudgktpdy]");
  EXPECT_FALSE(space());
  EXPECT_EQ(field->text(), "안녕하세요 ");
  ASSERT_EQ(broadcasts.size(), 1u);
  EXPECT_EQ(broadcasts[0].language, IMELanguage::korean);
}

TEST_F(Keys, ALiteralKeyOfAThreeSetLayoutIsCommittedAtOnce) {
  start("sebeolsik390");
  type("kf");  // 가
  // Shifted keys of the three-set layouts type symbols.
  const auto literal = controller->buffer().literal("J");
  ASSERT_TRUE(literal);
  EXPECT_TRUE(press('j', shift));
  EXPECT_EQ(field->text(), "가" + *literal);
  EXPECT_EQ(field->markedRange(), std::nullopt);
  EXPECT_TRUE(controller->buffer().isEmpty());
}

TEST_F(Keys, AKeyThatMeansNothingEndsTheWord) {
  start();
  type("gk");
  EXPECT_FALSE(key(0, "é"));
  EXPECT_EQ(field->text(), "하é");
}

TEST_F(Keys, CommittingTheCompositionInsertsTheWord) {
  start();
  type("gk");
  controller->commitComposition(nullptr);  // not a client: nothing
  EXPECT_EQ(shown(), "[하]");
  controller->commitComposition(client);
  EXPECT_EQ(shown(), "하");
}

TEST_F(Keys, OnlyKeyDownsFromAClientAreLookedAt) {
  start();
  platform::Event up = platform::Event::keyboard(usKeyCode('g'), false);
  up.setUnicodeString(u"g");
  EXPECT_FALSE(controller->handleEvent(&up, client));
  EXPECT_FALSE(controller->handleEvent(nullptr, client));
  platform::Event down = platform::Event::keyboard(usKeyCode('g'), true);
  down.setUnicodeString(u"g");
  EXPECT_FALSE(controller->handleEvent(&down, nullptr));
  EXPECT_TRUE(controller->buffer().isEmpty());
  EXPECT_EQ(controller->recognizedEvents(client), platform::maskBit(platform::EventType::keyDown));
}

TEST_F(Keys, NothingTypedReachesTheLogAboveDebug) {
  std::vector<platform::LogRecord> records;
  const auto previous = platform::setLogSink([&](const platform::LogRecord& r) { records.push_back(r); });
  start();
  type("gksrmf");
  space();
  type("hello");
  space();
  platform::setLogSink(previous);
  for (const auto& r : records) {
    EXPECT_EQ(r.message.find("keyCode"), std::string::npos) << r.message;
    for (const char* typed : {"gksrmf", "한글", "hello"})
      EXPECT_EQ(r.message.find(typed), std::string::npos) << r.message;
    if (r.message.starts_with("handle")) {
      EXPECT_EQ(r.level, platform::LogLevel::debug);
    }
  }
  EXPECT_TRUE(std::any_of(records.begin(), records.end(),
                          [](const auto& r) { return r.message == "space commit english chars=5"; }));
}

}  // namespace
}  // namespace ime_test
