/*
 * Maps each typed character of a word to a letter through a table and accepts the result when the
 * word is long enough and the word test passes. The constructor widens the table with upper-case
 * forms, convert does the mapping, read adds the length and word checks, and russian wires the
 * Russian table to a Russian spell checker.
 */
#include "PommelboxCore/Typo/MappedLanguage.h"

#include <utility>

#include "Platform/AppKit/SpellChecker.h"
#include "PommelboxCore/Text/TextCharacters.h"
#include "PommelboxCore/Typo/SystemSpellChecker.h"

namespace pommelbox {

MappedLanguage::MappedLanguage(std::string id, std::string sourceID, const Table& table, std::size_t minimumLength,
                               WordTest isWord)
    : id_(std::move(id)),
      sourceID_(std::move(sourceID)),
      table_(table),
      minimumLength_(minimumLength),
      isWord_(std::move(isWord)) {
  // Each entry adds the first character of its upper-cased key mapped to the first character of
  // its upper-cased letter, so {"q", "й"} adds {"Q", "Й"}; insert_or_assign lets such an entry
  // replace one already under that key.
  for (const auto& [key, letter] : table) {
    const std::string upperKey = text::uppercased(key);
    const std::string upperLetter = text::uppercased(letter);
    if (upperKey.empty() || upperLetter.empty()) continue;
    const auto keyChars = text::characters(upperKey);
    const auto letterChars = text::characters(upperLetter);
    table_.insert_or_assign(std::string(keyChars.front()), std::string(letterChars.front()));
  }
}

bool MappedLanguage::canRead(std::string_view character) const { return table_.contains(character); }

std::optional<std::string> MappedLanguage::convert(std::string_view word) const {
  std::string out;
  bool covered = true;
  // Mapping stops at the first character without an entry, and the whole word is then not covered.
  text::forEachCharacter(word, [&](std::string_view c) {
    auto it = table_.find(c);
    if (it == table_.end()) {
      covered = false;
      return false;
    }
    out += it->second;
    return true;
  });
  if (!covered) return std::nullopt;
  return out;
}

LanguageReading MappedLanguage::read(std::string_view word) const {
  std::optional<std::string> converted = convert(word);
  if (!converted) return LanguageReading::notCovered();
  // Coverage is tested before length, so a short word with an unmapped character reads as not
  // covered. Length counts user-perceived characters of the typed word: with Russian's minimum of
  // 3, "yf" is rejected and "ghb" goes on.
  if (text::characterCount(word) < minimumLength_) return LanguageReading::notThisLanguage();
  // The test sees the lower-cased conversion, so "GHB" is checked as "при"; without a test every
  // word is rejected.
  if (!isWord_ || !isWord_(text::lowercased(*converted))) return LanguageReading::notThisLanguage();
  return LanguageReading::converted(TypoAction::text(std::move(*converted)));
}

namespace MappedLanguages {

const MappedLanguage::Table& russianTable() {
  static const MappedLanguage::Table table{
      {"q", "й"}, {"w", "ц"}, {"e", "у"}, {"r", "к"}, {"t", "е"}, {"y", "н"}, {"u", "г"}, {"i", "ш"}, {"o", "щ"},
      {"p", "з"}, {"a", "ф"}, {"s", "ы"}, {"d", "в"}, {"f", "а"}, {"g", "п"}, {"h", "р"}, {"j", "о"}, {"k", "л"},
      {"l", "д"}, {"z", "я"}, {"x", "ч"}, {"c", "с"}, {"v", "м"}, {"b", "и"}, {"n", "т"}, {"m", "ь"},
  };
  return table;
}

std::shared_ptr<const MappedLanguage> russian(const std::string& sourceID,
                                              std::shared_ptr<const platform::SpellChecker> spellChecker) {
  std::shared_ptr<SpellWordChecker> checker = SpellWordChecker::create("ru", std::move(spellChecker));
  // No language when a Russian checker cannot be made.
  if (!checker) return nullptr;
  return std::make_shared<const MappedLanguage>(
      "ru", sourceID, russianTable(), 3, [checker](const std::string& word) { return checker->isKnownWord(word); });
}

}  // namespace MappedLanguages
}  // namespace pommelbox
