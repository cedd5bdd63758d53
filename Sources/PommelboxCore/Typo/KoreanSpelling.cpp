#include "PommelboxCore/Typo/KoreanSpelling.h"

#include <array>
#include <utility>
#include <vector>

#include "Platform/Foundation/Unicode.h"
#include "PommelboxCore/Typo/Jamo.h"
#include "PommelboxCore/Typo/TextCharacters.h"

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
