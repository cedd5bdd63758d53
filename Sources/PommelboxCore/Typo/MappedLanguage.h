#pragma once
// A language typed with a fixed key-to-letter mapping (Russian on the keys of
// a Latin keyboard).

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "PommelboxCore/Typo/TypingLanguage.h"

namespace platform {
class SpellChecker;
}

namespace pommelbox {

class MappedLanguage final : public TypingLanguage {
 public:
  // Looked up by string_view without building a string: `canRead` runs at
  // every key press.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using Table = std::unordered_map<std::string, std::string, TextHash, std::equal_to<>>;  // typed character → letter
  using WordTest = std::function<bool(const std::string& lowercasedWord)>;

  // Upper-case forms of the table's entries are added.
  MappedLanguage(std::string id, std::string sourceID, const Table& table, std::size_t minimumLength, WordTest isWord);

  std::string_view id() const override { return id_; }
  bool canRead(std::string_view character) const override;
  LanguageReading read(std::string_view word) const override;
  std::optional<std::string> sourceAfterText(std::string_view) const override { return sourceID_; }

  // The word with every character mapped; none when one has no mapping.
  std::optional<std::string> convert(std::string_view word) const;

  const std::string& sourceID() const { return sourceID_; }
  const Table& table() const { return table_; }
  std::size_t minimumLength() const { return minimumLength_; }

 private:
  std::string id_;
  std::string sourceID_;
  Table table_;
  std::size_t minimumLength_;
  WordTest isWord_;
};

namespace MappedLanguages {

inline constexpr std::array<std::string_view, 2> russianSourceIDs{"com.apple.keylayout.Russian",
                                                                  "com.apple.keylayout.RussianWin"};

const MappedLanguage::Table& russianTable();

// None when the spell checker cannot check Russian ("ru").
std::shared_ptr<const MappedLanguage> russian(const std::string& sourceID,
                                              std::shared_ptr<const platform::SpellChecker> spellChecker);

}  // namespace MappedLanguages
}  // namespace pommelbox
