/*
 * Turns an input source's identifier, language list and name into a short badge label. It tries
 * three things in order: the Korean layout identifiers, then a fixed table keyed by the lowercased
 * main part of the first language tag, then the name's first character. The app's own input method
 * uses imeLabel and koreanLabel, which take its English label from the same table.
 */
#include "PommelboxUI/StatusMenu/SourceLabel.h"

#include <array>
#include <utility>

#include "Platform/Foundation/Unicode.h"
#include "PommelboxCore/Hangul/KoreanLayoutCatalog.h"
#include "PommelboxCore/Typo/IMEWordResolver.h"

namespace pommelbox::SourceLabel {

namespace {

// The Cyrillic and Greek labels are those letters, not the Latin ones they
// resemble.
constexpr std::array<std::pair<std::string_view, std::string_view>, 20> table{{
    {"ko", "한"},     {"ja", "あ"}, {"zh", "中"}, {"en", "A"}, {"ru", "\u0420"}, {"uk", "\u0423"}, {"bg", "\u0411"},
    {"el", "\u0395"}, {"he", "ע"},  {"ar", "ع"},  {"th", "ท"}, {"hi", "ह"},      {"de", "D"},      {"fr", "F"},
    {"es", "E"},      {"it", "I"},  {"pt", "P"},  {"nl", "N"}, {"tr", "T"},      {"vi", "V"},
}};

// A linear, exact and case-sensitive search of the twenty entries, so the code must already be
// lowercased, as languageCode makes it.
std::optional<std::string_view> tableLabel(std::string_view code) {
  for (const auto& [language, label] : table)
    if (language == code) return label;
  return std::nullopt;
}

// "zh-Hans" and "pt_BR" are Chinese and Portuguese; "-" alone is no language.
std::string languageCode(std::string_view language) {
  // Leading separators are skipped, so "-" alone gives an empty code, which no table entry
  // matches.
  std::size_t start = 0;
  while (start < language.size() && (language[start] == '-' || language[start] == '_')) ++start;
  // The search starts after the skipped separators. For "pt_BR", start is 0 and end is 2, so
  // substr(0, 2) gives "pt". With no separator, npos is passed as the length and the whole rest is
  // kept.
  const std::size_t end = language.find_first_of("-_", start);
  return platform::unicode::lowercased(language.substr(start, end == std::string_view::npos ? end : end - start));
}

}  // namespace

std::string label(const std::optional<std::string>& id, const std::vector<std::string>& languages,
                  std::string_view name) {
  // Identifiers come before languages, because only the identifier tells the 3-set layouts ("세")
  // apart from the 2-set one.
  if (id) {
    if (*id == KoreanLayoutCatalog::dubeolsikID) return "한";
    if (*id == KoreanLayoutCatalog::sebeolsik390ID || *id == KoreanLayoutCatalog::sebeolsikFinalID) return "세";
  }
  // Only the first language is looked at; a source with no languages goes straight to its name.
  if (!languages.empty()) {
    if (const auto found = tableLabel(languageCode(languages.front()))) return std::string(*found);
  }
  if (name.empty()) return "?";
  // Takes one whole grapheme, not one byte or code unit, so a multi-byte first letter stays
  // intact.
  return platform::unicode::uppercased(platform::unicode::graphemePrefix(name, 1));
}

std::string imeLabel(IMELanguage language, const std::optional<std::string>& koreanLayout) {
  // "en" is in the table, so this dereference always finds a value.
  if (language == IMELanguage::english) return std::string(*tableLabel("en"));
  return koreanLabel(koreanLayout);
}

std::string koreanLabel(const std::optional<std::string>& layoutName) {
  // With no layout name, or any name without the "sebeolsik" prefix, the result is "한".
  return layoutName && layoutName->starts_with("sebeolsik") ? "세" : "한";
}

}  // namespace pommelbox::SourceLabel
