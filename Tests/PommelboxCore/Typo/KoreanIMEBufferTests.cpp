#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "PommelboxCore/Hangul/KoreanLayoutCatalog.h"
#include "PommelboxCore/InputSources/EnabledSourceListing.h"
#include "PommelboxCore/Typo/KoreanIMEBuffer.h"
#include "PommelboxCore/Typo/KoreanIMEConfig.h"
#include "ReferenceKoreanIMEBuffer.h"
#include "Support/HangulTyping.h"

namespace korean_ime_buffer_tests {

using namespace pommelbox;

namespace {

KoreanIMEBuffer typed(KoreanLayoutList layouts, std::string_view keys) {
  KoreanIMEBuffer buffer(std::move(layouts));
  for (char c : keys) EXPECT_TRUE(buffer.append(std::string_view(&c, 1))) << c;
  return buffer;
}

std::vector<std::string> names(const KoreanLayoutList& list) {
  std::vector<std::string> out;
  for (const auto& l : list) out.push_back(KoreanIMEConfig::name(*l));
  return out;
}

// A layout of another kind, to see how unknown kinds are named.
class OtherLayout final : public KoreanLayout {
 public:
  std::optional<HangulKey> key(std::string_view) const override { return std::nullopt; }
  bool capitalMeansEnglish() const override { return false; }
  std::string_view inputSourceID() const override { return "other"; }
  std::string_view typeName() const override { return "OtherLayout"; }
};

const KoreanLayoutList threeSetFirst{Sebeolsik390Layout::shared(), DubeolsikLayout::shared()};

}  // namespace

TEST(KoreanIMEBuffer, AcceptsUpToFortyKeys) {
  KoreanIMEBuffer buffer(DubeolsikLayout::shared());
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(buffer.append("r"));
  EXPECT_FALSE(buffer.append("k"));
  EXPECT_EQ(buffer.keys(), std::string(40, 'r'));
  EXPECT_TRUE(buffer.deleteLast());
  EXPECT_TRUE(buffer.append("k"));
}

TEST(KoreanIMEBuffer, AFullBufferRollsOverIntoANewWord) {
  const std::string hello = "dkssudgktpdy";  // 안녕하세요
  const std::string threeHellos = hello + hello + hello;
  const struct {
    const char* name;
    std::string keys;  // forty
    const char* key;
    const char* committed;
    const char* left;
    const char* marked;
  } cases[] = {
      {"a consonant waiting for its vowel goes on", threeHellos + "dkss", "u", "안녕하세요안녕하세요안녕하세요안", "su",
       "녀"},
      {"an open syllable takes a final", threeHellos + "dksr", "k", "안녕하세요안녕하세요안녕하세요안", "rk", "가"},
      {"a double final gives up its second half", threeHellos + "ekfr", "k", "안녕하세요안녕하세요안녕하세요달", "rk",
       "가"},
      {"a syllable that takes no more stays", threeHellos + "dkss", "d", "안녕하세요안녕하세요안녕하세요안ㄴ", "d",
       "ㅇ"},
      {"a vowel on its own starts afresh", threeHellos + "gkgk", "k", "안녕하세요안녕하세요안녕하세요하하", "k", "ㅏ"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.keys.size(), KoreanIMEBuffer::maxKeys);
    KoreanIMEBuffer buffer = typed({DubeolsikLayout::shared()}, c.keys);
    EXPECT_TRUE(buffer.isFull());
    EXPECT_EQ(buffer.rollOver(c.key), c.committed);
    EXPECT_EQ(buffer.keys(), c.left);
    EXPECT_EQ(buffer.marked(), c.marked);
  }

  // Only a full buffer rolls over, and only for a key of one of its layouts.
  KoreanIMEBuffer notFull = typed({DubeolsikLayout::shared()}, hello);
  EXPECT_FALSE(notFull.isFull());
  EXPECT_EQ(notFull.rollOver("r"), std::nullopt);
  EXPECT_EQ(notFull.keys(), hello);
  KoreanIMEBuffer full = typed({DubeolsikLayout::shared()}, threeHellos + "dkss");
  EXPECT_EQ(full.rollOver("1"), std::nullopt);
  EXPECT_EQ(full.keys(), threeHellos + "dkss");
}

TEST(KoreanIMEBuffer, AcceptsKeysOfAnyCandidateLayout) {
  KoreanIMEBuffer buffer(KoreanLayoutList{DubeolsikLayout::shared()});
  EXPECT_FALSE(buffer.append("1"));
  EXPECT_FALSE(buffer.append("ㄱ"));
  EXPECT_TRUE(buffer.isEmpty());
  KoreanIMEBuffer both(KoreanLayoutList{DubeolsikLayout::shared(), Sebeolsik390Layout::shared()});
  EXPECT_TRUE(both.append("1"));  // a final on 390
  EXPECT_EQ(both.keys(), "1");
}

TEST(KoreanIMEBuffer, EmptyLayoutListFallsBackToDubeolsik) {
  KoreanIMEBuffer buffer(KoreanLayoutList{});
  EXPECT_EQ(buffer.primaryLayout()->typeName(), "DubeolsikLayout");
  EXPECT_EQ(buffer.layouts().size(), 1u);
}

TEST(KoreanIMEBuffer, DetectsTheLayoutThatFits) {
  struct Case {
    const char* keys;
    const char* layout;
    const char* marked;
  };
  const Case cases[] = {
      {"dkssud", "DubeolsikLayout", "안녕"},   // strays on 390
      {"mfs", "Sebeolsik390Layout", "한"},     // the primary fits
      {"mfsk", "Sebeolsik390Layout", "한ㄱ"},  // a trailing initial still waits for its vowel
      {"gksr", "DubeolsikLayout", "한ㄱ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const KoreanIMEBuffer buffer = typed(threeSetFirst, c.keys);
    EXPECT_EQ(buffer.detectedLayout()->typeName(), c.layout);
    EXPECT_EQ(buffer.marked(), c.marked);
  }
}

TEST(KoreanIMEBuffer, NoFittingLayoutShowsThePrimaryComposition) {
  // Broken on both: the primary's broken composition is shown.
  const KoreanIMEBuffer broken = typed(threeSetFirst, "ff");
  EXPECT_EQ(broken.detectedLayout()->typeName(), "Sebeolsik390Layout");
  EXPECT_EQ(broken.marked(), "ㅏㅏ");
  // "H" is a Hangul key only on Dubeolsik (a literal on 390): the primary
  // cannot map the keys, so they are shown raw.
  const KoreanIMEBuffer raw = typed(threeSetFirst, "HH");
  EXPECT_EQ(raw.detectedLayout()->typeName(), "Sebeolsik390Layout");
  EXPECT_EQ(raw.marked(), "HH");
  EXPECT_EQ(KoreanIMEBuffer(threeSetFirst).marked(), "");
}

TEST(KoreanIMEBuffer, CommitVariants) {
  const std::string halge = testing_support::typeHangul("할께", testing_support::LayoutKind::dubeolsik);
  KoreanIMEBuffer buffer = typed({DubeolsikLayout::shared()}, halge);
  KoreanIMEBuffer copy = buffer;
  EXPECT_EQ(buffer.commit(true), "할게");
  EXPECT_TRUE(buffer.isEmpty());
  EXPECT_EQ(copy.commit(false), "할께");

  KoreanIMEBuffer asTyped = typed({DubeolsikLayout::shared()}, "dkssud");
  EXPECT_EQ(asTyped.commitAsTyped(), "dkssud");
  EXPECT_TRUE(asTyped.isEmpty());
  EXPECT_EQ(asTyped.marked(), "");

  KoreanIMEBuffer spaced = typed({DubeolsikLayout::shared()},
                                 testing_support::typeHangul("할수있어", testing_support::LayoutKind::dubeolsik));
  EXPECT_EQ(spaced.commit(true), "할 수 있어");
}

TEST(KoreanIMEBuffer, LiteralsOnlyWhereThePrimaryHasNoKey) {
  const KoreanIMEBuffer buffer(threeSetFirst);
  EXPECT_EQ(buffer.literal("H"), "'");
  EXPECT_FALSE(buffer.literal("k"));  // a Hangul key
  EXPECT_FALSE(buffer.literal(","));
  const KoreanIMEBuffer dubeolsik(DubeolsikLayout::shared());
  EXPECT_FALSE(dubeolsik.literal("H"));
}

TEST(KoreanIMEConfig, Names) {
  EXPECT_EQ(KoreanIMEConfig::name(*DubeolsikLayout::shared()), "dubeolsik");
  EXPECT_EQ(KoreanIMEConfig::name(*Sebeolsik390Layout::shared()), "sebeolsik390");
  EXPECT_EQ(KoreanIMEConfig::name(*SebeolsikFinalLayout::shared()), "sebeolsikFinal");
  EXPECT_EQ(KoreanIMEConfig::name(OtherLayout{}), "OtherLayout");
}

TEST(KoreanIMEConfig, LayoutsFromNames) {
  using Names = std::optional<std::vector<std::string>>;
  const std::vector<std::string> defaults{"sebeolsik390", "dubeolsik"};
  EXPECT_EQ(names(KoreanIMEConfig::layouts(Names{{"dubeolsik", "dubeolsik", "qwerty"}})),
            std::vector<std::string>{"dubeolsik"});
  EXPECT_EQ(names(KoreanIMEConfig::layouts(Names{{"qwerty"}})), defaults);
  EXPECT_EQ(names(KoreanIMEConfig::layouts(Names{std::vector<std::string>{}})), defaults);
  EXPECT_EQ(names(KoreanIMEConfig::layouts(std::nullopt)), defaults);
  EXPECT_EQ(names(KoreanIMEConfig::layouts(Names{{"sebeolsikFinal", "dubeolsik", "sebeolsik390"}})),
            (std::vector<std::string>{"sebeolsikFinal", "dubeolsik", "sebeolsik390"}));
}

TEST(KoreanIMEConfig, Ordered) {
  const KoreanLayoutList list{DubeolsikLayout::shared(), Sebeolsik390Layout::shared(), SebeolsikFinalLayout::shared()};
  EXPECT_EQ(names(KoreanIMEConfig::ordered(list, "sebeolsikFinal")),
            (std::vector<std::string>{"sebeolsikFinal", "dubeolsik", "sebeolsik390"}));
  EXPECT_EQ(names(KoreanIMEConfig::ordered(list, "qwerty")), names(list));
  EXPECT_EQ(names(KoreanIMEConfig::ordered(list, "dubeolsik")), names(list));
  EXPECT_EQ(names(KoreanIMEConfig::ordered(list, std::nullopt)), names(list));
}

TEST(KoreanIMEConfig, LoadReadsTheEnabledSources) {
  std::vector<std::string> enabled{"com.apple.keylayout.ABC"};
  EnabledSourcesFromCallback sources([&] { return enabled; });
  EXPECT_EQ(names(KoreanIMEConfig::load(std::nullopt, sources)),
            (std::vector<std::string>{"sebeolsik390", "dubeolsik"}));
  EXPECT_EQ(names(KoreanIMEConfig::load("dubeolsik", sources)),
            (std::vector<std::string>{"dubeolsik", "sebeolsik390"}));
  enabled = {std::string(KoreanLayoutCatalog::dubeolsikID), std::string(KoreanLayoutCatalog::sebeolsikFinalID)};
  EXPECT_EQ(names(KoreanIMEConfig::load("sebeolsikFinal", sources)),
            (std::vector<std::string>{"sebeolsikFinal", "dubeolsik"}));
}

// MARK: The buffer against composing afresh

namespace {

// A layout of another kind whose keys are not all one ASCII byte: a CR that
// joins a following LF, letters past ASCII, a letter with a combining mark,
// and keys both with and without roles. No Korean layout is like it, but the
// buffer takes any layout and must read its keys as a fresh composition does.
class MixedLayout final : public KoreanLayout {
 public:
  std::optional<HangulKey> key(std::string_view c) const override {
    if (c == "\r") return HangulKey::jamo(U'ㄴ');
    if (c == "\n") return HangulKey::jamo(U'ㅏ');
    if (c == "\r\n") return HangulKey::jamo(U'ㅗ');
    if (c == "\xC3\xA9") return HangulKey::cho(U'ㄱ');    // é
    if (c == "e\xCC\x81") return HangulKey::jung(U'ㅜ');  // e and a combining acute
    if (c == "\xCC\x81") return HangulKey::jong(U'ㄹ');   // the acute alone
    if (c == "a") return HangulKey::jamo(U'ㅎ');
    if (c == "e") return HangulKey::jamo(U'ㅣ');
    if (c == "x") return HangulKey::jong(U'ㄱ');
    if (c == "v") return HangulKey::jung(U'ㅗ');
    return std::nullopt;
  }
  bool capitalMeansEnglish() const override { return false; }
  std::string_view inputSourceID() const override { return "mixed"; }
  std::string_view typeName() const override { return "MixedLayout"; }
  static KoreanLayoutRef shared() {
    static const KoreanLayoutRef layout = std::make_shared<const MixedLayout>();
    return layout;
  }
};

// Drives the buffer and the frozen copy of the buffer as it was with the
// same calls, and checks after each that every answer and every view agree.
class Differential {
 public:
  explicit Differential(const KoreanLayoutList& layouts) : buffer_(layouts), reference_(layouts) { check("init"); }

  void append(std::string_view c) { same(buffer_.append(c), reference_.append(c), "append", c); }
  void rollOver(std::string_view c) { same(buffer_.rollOver(c), reference_.rollOver(c), "rollOver", c); }
  void deleteLast() { same(buffer_.deleteLast(), reference_.deleteLast(), "deleteLast"); }
  void commit(bool fix) { same(buffer_.commit(fix), reference_.commit(fix), fix ? "commit fixed" : "commit"); }
  void commitAsTyped() { same(buffer_.commitAsTyped(), reference_.commitAsTyped(), "commitAsTyped"); }
  void clear() {
    buffer_.clear();
    reference_.clear();
    check("clear");
  }
  void literal(std::string_view c) { same(buffer_.literal(c), reference_.literal(c), "literal", c); }
  // A copy goes on from the same state, as the controller's replaced buffer does.
  void copy() {
    const KoreanIMEBuffer copied = buffer_;
    buffer_ = copied;
    check("copy");
  }
  bool isFull() const { return buffer_.isFull(); }
  const std::string& keys() const { return buffer_.keys(); }

 private:
  template <class T>
  void same(const T& got, const T& expected, std::string_view what, std::string_view c = {}) {
    ASSERT_EQ(got, expected) << what << " '" << c << "' after '" << history_ << "'";
    check(what, c);
  }
  void check(std::string_view what, std::string_view c = {}) {
    history_.append(" ").append(what).append(c);
    ASSERT_EQ(buffer_.keys(), reference_.keys()) << history_;
    ASSERT_EQ(buffer_.isEmpty(), reference_.isEmpty()) << history_;
    ASSERT_EQ(buffer_.isFull(), reference_.isFull()) << history_;
    ASSERT_EQ(buffer_.marked(), reference_.marked()) << history_;
    ASSERT_EQ(buffer_.detectedLayout(), reference_.detectedLayout()) << history_;
  }

  KoreanIMEBuffer buffer_;
  reference::ReferenceKoreanIMEBuffer reference_;
  std::string history_;
};

// How many random key strings each layout list gets: a few thousand keep the
// suite quick under the sanitizers; POMMELBOX_DIFFERENTIAL_SCALE multiplies
// them for a long run by hand.
int differentialScale() {
  const char* scale = std::getenv("POMMELBOX_DIFFERENTIAL_SCALE");
  const int n = scale ? std::atoi(scale) : 1;
  return n > 0 ? n : 1;
}

const KoreanLayoutRef dubeolsik = DubeolsikLayout::shared();
const KoreanLayoutRef sebeolsik390 = Sebeolsik390Layout::shared();
const KoreanLayoutRef sebeolsikFinal = SebeolsikFinalLayout::shared();

const std::vector<KoreanLayoutList> layoutLists{
    {dubeolsik},
    {sebeolsik390},
    {sebeolsikFinal},
    {sebeolsik390, dubeolsik},
    {dubeolsik, sebeolsik390},
    {sebeolsikFinal, dubeolsik, sebeolsik390},
    {dubeolsik, dubeolsik},
    {MixedLayout::shared()},
    {dubeolsik, MixedLayout::shared(), sebeolsik390},
};

std::string name(const KoreanLayoutList& layouts) {
  std::string out;
  for (const auto& l : layouts) out.append(out.empty() ? "" : ",").append(l->typeName());
  return out;
}

}  // namespace

// Random key strings: letters of every layout, digits and punctuation (keys
// on the three-set layouts, literals or nothing on others), characters of no
// layout, now and then the mixed layout's odd keys; Backspace, Space (a
// commit with the spelling fix), the other commits and a cancel, and full
// buffers rolling over.
TEST(KoreanIMEBufferDifferential, RandomKeysAgreeWithComposingAfresh) {
  std::mt19937 rng(20261214);
  std::string ascii;
  for (char c = 0x21; c < 0x7F; ++c) ascii.push_back(c);
  const std::string odd[] = {"\r", "\n", "\r\n", "\xC3\xA9", "e\xCC\x81", "\xCC\x81", "\xED\x95\x9C", "\t"};
  const int strings = 4000 * differentialScale();
  for (const KoreanLayoutList& layouts : layoutLists) {
    SCOPED_TRACE(name(layouts));
    const bool mixed = std::any_of(layouts.begin(), layouts.end(),
                                   [](const KoreanLayoutRef& l) { return l->typeName() == "MixedLayout"; });
    std::uniform_int_distribution<int> length(1, 60);
    for (int round = 0; round < strings; ++round) {
      Differential d(layouts);
      for (int n = length(rng); n > 0; --n) {
        const auto roll = rng() % 100;
        std::string c(1, ascii[rng() % ascii.size()]);
        if (mixed && rng() % 4 == 0) c = odd[rng() % std::size(odd)];
        if (roll < 70) {
          if (d.isFull()) {
            d.rollOver(c);
          } else {
            d.append(c);
          }
        } else if (roll < 85) {
          d.deleteLast();
        } else if (roll < 90) {
          d.commit(true);
        } else if (roll < 92) {
          d.commit(false);
        } else if (roll < 94) {
          d.commitAsTyped();
        } else if (roll < 95) {
          d.clear();
        } else if (roll < 97) {
          d.literal(c);
        } else if (roll < 98) {
          d.copy();
        } else {
          // Runs up to the limit and past it.
          for (int k = 0; k < 45; ++k) {
            if (d.isFull()) {
              d.rollOver(std::string(1, ascii[rng() % ascii.size()]));
            } else {
              d.append(std::string(1, ascii[rng() % ascii.size()]));
            }
          }
        }
        if (::testing::Test::HasFatalFailure()) return;
      }
    }
  }
}

// Real words, each typed on its own layout and then on the others, with
// typing slips taken back, and the words the spelling fixes look for.
TEST(KoreanIMEBufferDifferential, RealWordsAgreeWithComposingAfresh) {
  using testing_support::LayoutKind;
  const std::string text =
      "오늘 아침에는 비가 조금 내렸지만 점심 무렵부터 하늘이 맑아졌다 김치찌개를 먹으면서 다음 주에 있을 발표 "
      "괜찮은 하루였다 읽고 싶었던 닭갈비 앉아서 않되 됬다 어떻해 할려고 있슴 없슴 할께 먹을께 몇일 설레임 "
      "역활 희안하다 오랫만에 왠만하면 웬지 어의없다 곰곰히 깨끗히 일일히 할수있다 할수없다 할것같다 "
      "뷁 쀍 ㄱ ㅏ 의외 왜 꽦 닳았다 값 넋 흙 삶 젊은 핥다 읊다 없었다";
  std::mt19937 rng(41);
  for (const auto& [kind, layout] :
       {std::pair{LayoutKind::dubeolsik, dubeolsik}, std::pair{LayoutKind::sebeolsik390, sebeolsik390},
        std::pair{LayoutKind::sebeolsikFinal, sebeolsikFinal}}) {
    const std::string keys = testing_support::typeHangul(text, kind);
    for (const KoreanLayoutList& layouts : layoutLists) {
      SCOPED_TRACE(std::string(layout->typeName()) + " keys on " + name(layouts));
      Differential d(layouts);
      for (const char c : keys) {
        if (c == ' ') {
          d.commit(true);
          continue;
        }
        d.append(std::string_view(&c, 1));
        if (rng() % 5 == 0) {
          // A slip taken back: a wrong key, Backspace.
          d.append(std::string(1, keys[rng() % keys.size()]));
          d.deleteLast();
        }
        if (::testing::Test::HasFatalFailure()) return;
      }
      d.commit(true);
    }
  }
}

}  // namespace korean_ime_buffer_tests
