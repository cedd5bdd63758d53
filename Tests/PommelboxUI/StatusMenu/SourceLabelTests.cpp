/*
 * Checks the one-glyph labels shown for input sources and for the app's own input method, and the
 * two-label badge built from them. SourceLabel::label tries a Korean layout in the source id, then
 * the first language, then the name; imeLabel works from the method's language and Korean layout;
 * StatusBadge pairs the Korean label with A.
 */
#include "PommelboxUI/StatusMenu/SourceLabel.h"

#include <gtest/gtest.h>

#include "PommelboxCore/Typo/IMEWordResolver.h"
#include "PommelboxUI/StatusMenu/StatusBadge.h"

namespace pommelbox {
namespace {

TEST(SourceLabel, LabelsByKoreanLayoutThenFirstLanguageThenName) {
  struct Case {
    std::optional<std::string> id;
    std::vector<std::string> languages;
    const char* name;
    const char* label;
  };
  // A Korean id outranks the languages, so 2-Set with ja listed still gives 한. A language without
  // a glyph of its own, such as pt_BR or sv, gives its first letter upper-cased.
  const Case cases[] = {
      {"com.apple.inputmethod.Korean.390Sebulshik", {"en"}, "Sebeolsik 390", "세"},
      {"com.apple.inputmethod.Korean.3SetKorean", {}, "Sebeolsik Final", "세"},
      {"com.apple.inputmethod.Korean.2SetKorean", {"ja"}, "2-Set Korean", "한"},
      // The app's own input method is none of the system layouts.
      {"net.pommelfield.inputmethod.Pommelbox", {"ko"}, "Pommelbox", "한"},
      {"com.apple.keylayout.ABC", {"en"}, "ABC", "A"},
      {"com.apple.inputmethod.SCIM.ITABC", {"zh-Hans"}, "Pinyin", "中"},
      {"com.apple.keylayout.Brazilian", {"pt_BR"}, "Brazilian", "P"},
      {"com.apple.keylayout.US", {"EN"}, "U.S.", "A"},
      {"com.apple.keylayout.Russian", {"ru"}, "Russian", "\u0420"},
      {"com.apple.keylayout.Ukrainian", {"uk"}, "Ukrainian", "\u0423"},
      {"com.apple.keylayout.Bulgarian", {"bg"}, "Bulgarian", "\u0411"},
      {"com.apple.keylayout.Greek", {"el"}, "Greek", "\u0395"},
      {"com.apple.keylayout.Swedish", {"sv"}, "swedish", "S"},
      {"com.apple.keylayout.Swedish", {"sv", "en"}, "swedish", "S"},
      {"x", {"-"}, "ñandú", "Ñ"},
      {"x", {"_-zh"}, "x", "中"},
      {"x", {}, "ßcharf", "SS"},
      {"x", {}, "e\u0301cole", "E\u0301"},
      {std::nullopt, {}, "", "?"},
      {std::nullopt, {"fr"}, "", "F"},
  };
  // With no usable language the name's first character is upper-cased whole: ß gives SS, a
  // combining accent stays attached to its letter, and an empty name gives ?.
  for (const auto& c : cases) EXPECT_EQ(SourceLabel::label(c.id, c.languages, c.name), c.label) << c.name;
}

TEST(SourceLabel, TheInputMethodIsLabelledAfterItsLanguageAndKoreanLayout) {
  // Korean layout names must match exactly, so Sebeolsik390 falls back to 한 just as dubeolsik or
  // no layout does.
  const std::tuple<IMELanguage, std::optional<std::string>, const char*> cases[] = {
      {IMELanguage::english, "sebeolsik390", "A"}, {IMELanguage::english, std::nullopt, "A"},
      {IMELanguage::korean, "sebeolsik390", "세"}, {IMELanguage::korean, "sebeolsikFinal", "세"},
      {IMELanguage::korean, "dubeolsik", "한"},    {IMELanguage::korean, std::nullopt, "한"},
      {IMELanguage::korean, "Sebeolsik390", "한"},
  };
  for (const auto& [language, layout, label] : cases)
    EXPECT_EQ(SourceLabel::imeLabel(language, layout), label) << layout.value_or("<none>");
}

TEST(StatusBadge, TheInputMethodsBadgeShowsBothLanguagesWithTheActiveOneCurrent) {
  // The flag is true only while Korean is the active language. An absent second label does not
  // equal an empty one.
  EXPECT_EQ(StatusBadge::ime(IMELanguage::english, "sebeolsikFinal"), (StatusBadge{"세", "A", false}));
  EXPECT_EQ(StatusBadge::ime(IMELanguage::korean, "dubeolsik"), (StatusBadge{"한", "A", true}));
  EXPECT_EQ(StatusBadge::ime(IMELanguage::korean, std::nullopt).first, "한");
  EXPECT_EQ(StatusBadge::single("A"), (StatusBadge{"A", std::nullopt, true}));
  EXPECT_NE(StatusBadge::single("A"), (StatusBadge{"A", "", true}));
}

}  // namespace
}  // namespace pommelbox
