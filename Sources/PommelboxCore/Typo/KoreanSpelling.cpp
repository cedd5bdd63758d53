#include "PommelboxCore/Typo/KoreanSpelling.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "Platform/Foundation/Unicode.h"
#include "PommelboxCore/Hangul/Jamo.h"
#include "PommelboxCore/Text/TextCharacters.h"

namespace pommelbox::KoreanSpelling {
namespace {

using Pair = std::pair<std::string_view, std::string_view>;

constexpr std::array<Pair, 12> inWordFixes{{
    {"됬", "됐"},
    {"어떻해", "어떡해"},
    {"않되", "안되"},
    {"할려고", "하려고"},
    {"있슴", "있음"},
    {"없슴", "없음"},
    {"할께", "할게"},
    {"갈께", "갈게"},
    {"볼께", "볼게"},
    {"줄께", "줄게"},
    {"올께", "올게"},
    {"먹을께", "먹을게"},
}};

constexpr std::array<Pair, 11> leadingFixes{{
    {"몇일", "며칠"},
    {"설레임", "설렘"},
    {"역활", "역할"},
    {"희안", "희한"},
    {"오랫만", "오랜만"},
    {"왠만", "웬만"},
    {"웬지", "왠지"},
    {"어의없", "어이없"},
    {"곰곰히", "곰곰이"},
    {"깨끗히", "깨끗이"},
    {"일일히", "일일이"},
}};

constexpr std::array<Pair, 3> spacingRules{{
    {"수있", " 수 있"},
    {"수없", " 수 없"},
    {"것같", " 것 같"},
}};

// Every form the fixes look for is a run of precomposed syllables. The
// syllables that begin one are marked in bit sets over the syllable block,
// so a text is searched only where a form may begin: most committed words
// hold none and are returned as they are.
constexpr char32_t firstSyllable = 0xAC00;
constexpr std::size_t syllableCount = 0xD7A3 - firstSyllable + 1;
using SyllableSet = std::array<std::uint64_t, (syllableCount + 63) / 64>;

// The syllable whose UTF-8 starts at `text[at]`, none for anything else.
constexpr std::optional<std::size_t> syllableAt(std::string_view text, std::size_t at) {
  if (at + 3 > text.size()) return std::nullopt;
  const auto b0 = static_cast<unsigned char>(text[at]);
  // U+AC00 to U+D7A3 begin with EA to ED.
  if (b0 < 0xEA || b0 > 0xED) return std::nullopt;
  const auto b1 = static_cast<unsigned char>(text[at + 1]);
  const auto b2 = static_cast<unsigned char>(text[at + 2]);
  if ((b0 & 0xF0) != 0xE0 || (b1 & 0xC0) != 0x80 || (b2 & 0xC0) != 0x80) return std::nullopt;
  const char32_t scalar = (char32_t{b0 & 0x0Fu} << 12) | (char32_t{b1 & 0x3Fu} << 6) | char32_t{b2 & 0x3Fu};
  if (scalar < firstSyllable || scalar - firstSyllable >= syllableCount) return std::nullopt;
  return scalar - firstSyllable;
}

template <class... Tables>
constexpr SyllableSet firstSyllables(const Tables&... tables) {
  SyllableSet set{};
  const auto add = [&](const auto& table) {
    for (const auto& [form, other] : table) {
      // value() throws, failing the build, should a form not begin with a syllable.
      const std::size_t s = syllableAt(form, 0).value();
      set[s / 64] |= std::uint64_t{1} << (s % 64);
    }
  };
  (add(tables), ...);
  return set;
}

constexpr SyllableSet anywhereStarts = firstSyllables(inWordFixes, spacingRules);
constexpr SyllableSet leadingStarts = firstSyllables(leadingFixes);

constexpr bool contains(const SyllableSet& set, std::size_t s) { return ((set[s / 64] >> (s % 64)) & 1u) != 0; }

// Whether one of the forms begins where a syllable of the text does.
bool beginsAt(std::string_view text, std::size_t at, std::span<const Pair> forms) {
  const std::string_view rest = text.substr(at);
  return std::any_of(forms.begin(), forms.end(), [&](const Pair& p) {
    // The first syllable's three bytes rule out most forms without a call.
    return p.first[0] == rest[0] && p.first[1] == rest[1] && p.first[2] == rest[2] && rest.starts_with(p.first);
  });
}

// Whether any fix could change the text: one of the forms they look for
// occurs in it (a leading one at its start). None does, none applies.
bool holdsAFormToFix(std::string_view text) {
  if (const auto s = syllableAt(text, 0); s && contains(leadingStarts, *s) && beginsAt(text, 0, leadingFixes)) {
    return true;
  }
  for (std::size_t at = 0; at < text.size();) {
    const auto s = syllableAt(text, at);
    if (!s) {
      ++at;
      continue;
    }
    if (contains(anywhereStarts, *s) && (beginsAt(text, at, inWordFixes) || beginsAt(text, at, spacingRules))) {
      return true;
    }
    at += 3;  // the syllable's other two bytes begin nothing
  }
  return false;
}

void replaceAll(std::string& text, std::string_view wrong, std::string_view right) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = text.find(wrong); at != std::string::npos; at = text.find(wrong, from)) {
    out.append(text, from, at - from).append(right);
    from = at + wrong.size();
  }
  if (from == 0) return;
  out.append(text, from);
  text = std::move(out);
}

// A single precomposed syllable whose final is ㄹ.
bool endsInRieul(std::string_view character) {
  const std::u32string scalars = platform::unicode::toUtf32(character);
  return scalars.size() == 1 && Jamo::finalOf(scalars[0]) == U'ㄹ';
}

std::vector<std::string> ownedCharacters(std::string_view text) {
  std::vector<std::string> out;
  for (std::string_view c : text::characters(text)) out.emplace_back(c);
  return out;
}

void applySpacing(std::string& text, std::string_view found, std::string_view replacement) {
  if (text.find(found) == std::string::npos) return;
  std::vector<std::string> chars = ownedCharacters(text);
  const std::vector<std::string> foundChars = ownedCharacters(found);
  const std::vector<std::string> replacementChars = ownedCharacters(replacement);
  std::size_t i = 1;
  while (i + foundChars.size() <= chars.size()) {
    const bool matches =
        std::equal(foundChars.begin(), foundChars.end(), chars.begin() + static_cast<std::ptrdiff_t>(i));
    if (matches && endsInRieul(chars[i - 1])) {
      const auto at = chars.begin() + static_cast<std::ptrdiff_t>(i);
      chars.erase(at, at + static_cast<std::ptrdiff_t>(foundChars.size()));
      chars.insert(chars.begin() + static_cast<std::ptrdiff_t>(i), replacementChars.begin(), replacementChars.end());
      i += replacementChars.size();
    } else {
      ++i;
    }
  }
  text.clear();
  for (const std::string& c : chars) text += c;
}

}  // namespace

std::string fixed(std::string_view input) {
  if (!holdsAFormToFix(input)) return std::string(input);
  std::string text(input);
  for (const auto& [wrong, right] : inWordFixes) replaceAll(text, wrong, right);
  for (const auto& [wrong, right] : leadingFixes) {
    if (text.starts_with(wrong)) {
      text.replace(0, wrong.size(), right);
      break;
    }
  }
  for (const auto& [found, replacement] : spacingRules) applySpacing(text, found, replacement);
  return text;
}

std::optional<Fix> correction(const ScreenSnippet& screenBefore) {
  const auto onScreen = hangulWordBeforeSpace(screenBefore);
  if (!onScreen || onScreen->characters > maxWordLength) return std::nullopt;
  std::string fixedWord = fixed(onScreen->word);
  if (fixedWord == onScreen->word) return std::nullopt;
  return Fix{static_cast<int>(onScreen->characters) + 1, std::move(fixedWord) + " "};
}

}  // namespace pommelbox::KoreanSpelling
