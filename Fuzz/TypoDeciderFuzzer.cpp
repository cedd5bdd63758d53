// The decider sees every word the user types, on any layout and in any
// language: any short word gets a reading without failing, and the helpers
// it is built from agree with it. The spell checker is left out (a system
// service with its own tests); the English model is the installed word list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "Platform/Foundation/Unicode.h"
#include "PommelboxCore/Hangul/KoreanLayout.h"
#include "PommelboxCore/Typo/EnglishModel.h"
#include "PommelboxCore/Typo/JapaneseLanguage.h"
#include "PommelboxCore/Typo/KoreanLanguage.h"
#include "PommelboxCore/Typo/TypoDecider.h"

namespace {
using namespace pommelbox;

const TypoDecider& decider() {
  static const auto english = [] {
    auto model = EnglishModel::systemModel(EnglishModel::systemWordListPath, nullptr);
    if (!model)
      model = std::make_shared<EnglishModel>(std::vector<std::string>{"hello", "keyboard", "world"},
                                             std::vector<std::string>{}, nullptr);
    return std::shared_ptr<const EnglishModel>(model);
  }();
  static const TypoDecider instance(
      english,
      TypingLanguageList{std::make_shared<KoreanLanguage>(KoreanLayoutList{
                             DubeolsikLayout::shared(), Sebeolsik390Layout::shared(), SebeolsikFinalLayout::shared()}),
                         std::make_shared<JapaneseLanguage>(std::string(JapaneseLanguage::romajiSourceID), 2)},
      TypoDecider::standardEnglishScoreFloor);
  return instance;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 48) return 0;
  const std::string_view word(reinterpret_cast<const char*>(data), size);
  const auto& d = decider();
  const auto detailed = d.decideDetailed(word);
  if (!(d.decide(word) == detailed.reading)) std::abort();
  if (detailed.switchTo && !detailed.reading.asConverted()) std::abort();
  for (const auto& layout : {DubeolsikLayout::shared(), Sebeolsik390Layout::shared()}) {
    (void)d.hangulLength(word, *layout);
    (void)d.isEnglishTypedOnKorean(word, *layout);
    if (auto split = d.splitEnglishAndKorean(word, *layout)) {
      if (split->prefix.empty() || !word.starts_with(split->prefix)) std::abort();
    }
    (void)d.mixedTypedOnKorean(word, *layout);
  }
  if (auto split = d.splitEnglishAndJapanese(word)) {
    if (split->prefix.empty() || !word.starts_with(split->prefix)) std::abort();
  }
  (void)TypoDecider::hasNaturalCase(word);
  (void)platform::unicode::isValidUtf8(word);
  return 0;
}
