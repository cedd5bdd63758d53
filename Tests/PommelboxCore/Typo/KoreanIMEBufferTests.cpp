#include <gtest/gtest.h>

#include "PommelboxCore/Typo/EnabledSourceListing.h"
#include "PommelboxCore/Typo/KoreanIMEBuffer.h"
#include "PommelboxCore/Typo/KoreanIMEConfig.h"
#include "PommelboxCore/Typo/KoreanLayoutCatalog.h"
#include "Support/HangulTyping.h"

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
