#include "PommelboxCore/Typo/TypoDecider.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "PommelboxCore/Hangul/HangulComposer.h"
#include "PommelboxCore/Hangul/Jamo.h"
#include "PommelboxCore/Text/TextCharacters.h"
#include "PommelboxCore/Typo/EnglishModel.h"
#include "PommelboxCore/Typo/JapaneseLanguage.h"
#include "PommelboxCore/Typo/KoreanLanguage.h"

namespace pommelbox {

namespace KoreanParticles {

const std::unordered_set<std::string_view>& list() {
  static const std::unordered_set<std::string_view> particles{
      "은",     "는",       "이",     "가",     "을",     "를",     "에",     "의",   "도",     "로",
      "와",     "과",       "만",     "랑",     "나",     "에서",   "에게",   "으로", "부터",   "까지",
      "처럼",   "보다",     "한테",   "에는",   "에서는", "에서도", "으로는", "로는", "에도",   "에게는",
      "이나",   "이랑",     "이고",   "이며",   "이라",   "이라고", "라고",   "이다", "입니다", "이에요",
      "예요",   "이었다",   "였다",   "하다",   "하는",   "한다",   "합니다", "해요", "해서",   "했다",
      "했어",   "할",       "하고",   "하게",   "하기",   "했는데", "하는데", "한데", "했고",   "했네",
      "했어요", "했습니다", "하세요", "하지",   "하면",   "하니까", "해도",   "해야", "해줘",   "해주세요",
      "해봤",   "하자",     "인데",   "이라서", "이라는", "에서의", "으로의", "에는", "에도"};
  return particles;
}

bool isParticle(std::string_view text) { return list().contains(text); }

std::size_t maxSyllables() {
  static const std::size_t longest = [] {
    std::size_t n = 0;
    for (std::string_view p : list()) n = std::max(n, p.size() / 3);  // three UTF-8 bytes per syllable
    return n;
  }();
  return longest;
}

}  // namespace KoreanParticles

namespace {

bool isBroken(const std::optional<HangulComposer::Result>& r) { return r && !r->isClean(); }

// A plain consonant or an initial key that can begin a syllable.
bool opensSyllable(const HangulKey& key) {
  return (key.role == HangulKey::Role::jamo || key.role == HangulKey::Role::cho) &&
         Jamo::choIndex(key.letter).has_value();
}
bool opensSyllable(const std::optional<HangulKey>& key) { return key && opensSyllable(*key); }

// The characters of a word, with a way to cut it at a character boundary.
// In ASCII text without CR LF every byte is one character, and the cuts are
// the byte offsets themselves.
struct CharacterCuts {
  explicit CharacterCuts(std::string_view word)
      : text(word), bytewise(text::isASCII(word) && word.find("\r\n") == std::string_view::npos) {
    if (bytewise) return;
    for (std::string_view c : text::characters(word)) {
      offsets.push_back(static_cast<std::size_t>(c.data() - word.data()));
    }
    offsets.push_back(word.size());
  }
  std::size_t count() const { return bytewise ? text.size() : offsets.size() - 1; }
  std::size_t offset(std::size_t n) const { return bytewise ? n : offsets[n]; }
  std::string_view prefix(std::size_t n) const { return text.substr(0, offset(n)); }
  std::string_view rest(std::size_t n) const { return text.substr(offset(n)); }
  std::string_view character(std::size_t n) const { return text.substr(offset(n), offset(n + 1) - offset(n)); }
  // Bytes of the longest prefix made of ASCII letters only.
  std::size_t asciiLetterPrefix() const {
    std::size_t n = 0;
    while (n < text.size() && text::isASCIILetter(text[n])) ++n;
    return n;
  }

  std::string_view text;
  bool bytewise;
  std::vector<std::size_t> offsets;
};

}  // namespace

TypoDecider::TypoDecider(std::shared_ptr<const EnglishModel> english, TypingLanguageList languages,
                         float englishScoreFloor)
    : english_(std::move(english)), languages_(std::move(languages)), englishScoreFloor_(englishScoreFloor) {}

TypoDecider::TypoDecider(std::shared_ptr<const EnglishModel> english, KoreanLayoutList layouts, float englishScoreFloor)
    : TypoDecider(std::move(english), TypingLanguageList{std::make_shared<const KoreanLanguage>(std::move(layouts))},
                  englishScoreFloor) {}

bool TypoDecider::hasNaturalCase(std::string_view word) {
  const std::string lower = text::lowercased(word);
  if (word == lower || word == text::uppercased(word)) return true;
  const auto chars = text::characters(word);
  if (chars.empty()) return true;
  const std::string_view tail = word.substr(chars.front().size());
  return tail == text::lowercased(tail);
}

TypoReading TypoDecider::decide(std::string_view word) const {
  if (text::characterCount(word) < 2) return TypoReading::undecided();
  if (english_->isWord(word)) return TypoReading::english();
  if (languages_.empty()) return TypoReading::undecided();

  TypoReading fallback = TypoReading::undecided();
  for (const TypingLanguageRef& language : languages_) {
    const LanguageReading reading = language->read(word);
    if (reading.isNotCovered()) continue;
    if (reading.isNotThisLanguage()) {
      fallback = TypoReading::english();
      continue;
    }
    // The first language that reads the word decides, unless the word also
    // looks English and is typed the way English is.
    const std::optional<float> score = english_->score(word);
    if (score && !(*score < englishScoreFloor_) && hasNaturalCase(word)) return TypoReading::english();
    return TypoReading::converted(std::string(language->id()), reading.asConverted()->action);
  }

  for (const TypingLanguageRef& language : languages_) {
    for (const KoreanLayoutRef& layout : language->particleLayouts()) {
      if (auto split = splitEnglishAndKorean(word, *layout)) {
        return TypoReading::converted(std::string(language->id()), TypoAction::text(split->prefix + split->rest));
      }
    }
  }
  const auto japanese = std::find_if(languages_.begin(), languages_.end(),
                                     [](const TypingLanguageRef& l) { return l->takesRomajiParticles(); });
  if (japanese != languages_.end()) {
    if (auto split = splitEnglishAndJapanese(word)) {
      return TypoReading::converted(std::string((*japanese)->id()), TypoAction::text(split->prefix + split->rest));
    }
  }
  return fallback;
}

TypoDecider::Detailed TypoDecider::decideDetailed(std::string_view word) const {
  Detailed out{decide(word), std::nullopt};
  const TypoReading::Converted* converted = out.reading.asConverted();
  if (!converted || !converted->action.asText()) return out;

  // The first language of the reading's id that names a source; a mixed word
  // (an English word and a particle) names the layout it splits on.
  for (const TypingLanguageRef& language : languages_) {
    if (language->id() != converted->language) continue;
    out.switchTo = language->sourceAfterText(word);
    if (out.switchTo) return out;
    for (const KoreanLayoutRef& layout : language->particleLayouts()) {
      if (splitEnglishAndKorean(word, *layout)) {
        out.switchTo = std::string(layout->inputSourceID());
        return out;
      }
    }
  }
  return out;
}

bool TypoDecider::canRead(std::string_view character) const {
  return std::any_of(languages_.begin(), languages_.end(),
                     [&](const TypingLanguageRef& l) { return l->canRead(character); });
}

std::optional<int> TypoDecider::hangulLength(std::string_view keys, const KoreanLayout& layout) const {
  const auto result = HangulComposer::compose(keys, layout);
  if (!result) return std::nullopt;
  return static_cast<int>(result->units.size());
}

bool TypoDecider::isEnglishTypedOnKorean(std::string_view keys, const KoreanLayout& layout) const {
  if (keys.size() < 3 || !text::isASCIILetterWord(keys)) return false;
  if (!english_->isWord(keys)) return false;
  return isBroken(HangulComposer::compose(keys, layout));
}

bool TypoDecider::looksLikeEnglishWord(std::string_view word, const KoreanLayout& layout) const {
  if (!hasNaturalCase(word)) return false;
  const std::size_t length = text::characterCount(word);
  if (english_->isWord(word)) return length > 2 || english_->isTechTerm(word);
  if (length < 4) return false;
  const std::optional<float> score = english_->score(word);
  if (!score || *score < englishScoreFloor_) return false;
  const auto composed = HangulComposer::compose(word, layout);
  return !composed || !composed->isClean();
}

std::optional<TypoDecider::Split> TypoDecider::splitEnglishAndKorean(std::string_view word,
                                                                     const KoreanLayout& layout) const {
  const CharacterCuts cuts(word);
  const std::size_t count = cuts.count();
  if (count < 3) return std::nullopt;
  // A clean syllable takes at most six keys (a doubled initial, a compound
  // medial and a compound final, typed two keys each), so a longer rest can
  // never compose into a particle; skipping it changes no answer.
  const std::size_t longestRest = 6 * KoreanParticles::maxSyllables();
  const std::size_t letters = cuts.asciiLetterPrefix();
  // When every character is a byte the layout has in its table, the keys of
  // the word's tail are mapped once and each rest is composed from its own
  // tail of them: the same keys `compose` would map from the rest's text.
  std::array<HangulKey, 64> tailKeys;
  const std::size_t tail = std::min(count, longestRest);
  const KoreanLayout::ASCIIKeys* table = cuts.bytewise && tail <= tailKeys.size() ? layout.asciiKeys() : nullptr;
  std::size_t mapped = 0;  // the last `mapped` characters are all keys of the layout
  if (table) {
    while (mapped < tail) {
      const auto& key = (*table)[static_cast<unsigned char>(word[count - 1 - mapped])];
      if (!key) break;
      tailKeys[tail - 1 - mapped] = *key;
      ++mapped;
    }
  }
  const std::size_t maxSyllables = KoreanParticles::maxSyllables();
  for (std::size_t i = count - 1; i >= 2; --i) {
    const std::size_t restLength = count - i;
    if (restLength > longestRest) break;
    // A rest holding a character that is no key composes to nothing, and so
    // does every longer one.
    if (table && restLength > mapped) break;
    if (cuts.offset(i) > letters) continue;  // the prefix holds something other than ASCII letters
    const std::string_view prefix = cuts.prefix(i);
    // The particle test asks nothing of the spell checker, so it goes first;
    // the answer is the same either way. A rest whose first key cannot open
    // a syllable leaves a stray letter, so it is not composed at all.
    std::optional<HangulComposer::Result> rest;
    if (table) {
      const std::span<const HangulKey> keys(tailKeys.data() + (tail - restLength), restLength);
      if (!opensSyllable(keys.front())) continue;
      rest = HangulComposer::composeClean(keys, maxSyllables);
    } else {
      if (!opensSyllable(layout.key(cuts.character(i)))) continue;
      rest = HangulComposer::composeClean(cuts.rest(i), layout, maxSyllables);
    }
    if (!rest) continue;
    std::string hangul = rest->text();
    if (!KoreanParticles::isParticle(hangul)) continue;
    if (!looksLikeEnglishWord(prefix, layout)) continue;
    return Split{std::string(prefix), std::move(hangul)};
  }
  return std::nullopt;
}

std::optional<TypoDecider::Split> TypoDecider::mixedTypedOnKorean(std::string_view keys,
                                                                  const KoreanLayout& layout) const {
  if (!text::isASCIILetterWord(keys)) return std::nullopt;
  return splitEnglishAndKorean(keys, layout);
}

std::optional<TypoDecider::Split> TypoDecider::splitEnglishAndJapanese(std::string_view word) const {
  const CharacterCuts cuts(word);
  if (cuts.count() < 4) return std::nullopt;
  for (std::size_t i = cuts.count() - 1; i >= 2; --i) {
    // Rests only grow from here on, and no longer one is a particle.
    if (cuts.count() - i > JapaneseParticles::longestRomaji()) break;
    const std::string_view prefix = cuts.prefix(i);
    const std::string_view rest = cuts.rest(i);
    if (!text::isASCIILetterWord(prefix)) continue;
    if (!std::all_of(rest.begin(), rest.end(), [](char c) { return c >= 'a' && c <= 'z'; })) continue;
    std::optional<std::string> kana = JapaneseParticles::kana(rest);
    if (!kana) continue;
    if (!english_->isWord(prefix)) continue;
    if (i == 2 && !english_->isTechTerm(prefix)) continue;
    return Split{std::string(prefix), std::move(*kana)};
  }
  return std::nullopt;
}

}  // namespace pommelbox
