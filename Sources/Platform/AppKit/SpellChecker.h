#pragma once
// The spell checker: which languages it can check, and the first misspelled
// word of a text in one of them. Backed by the hunspell dictionaries of a
// folder (a program's composition root uses the system's); each dictionary
// is loaded on first use and kept. Safe to use from several threads.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class SpellChecker {
 public:
  static constexpr std::size_t notFound = static_cast<std::size_t>(-1);
  static constexpr const char* systemDictionaryFolder = "/usr/share/hunspell";

  // A range of UTF-8 bytes of the checked text.
  struct Range {
    std::size_t location = notFound;
    std::size_t length = 0;
    bool operator==(const Range&) const = default;
  };

  // Dictionaries are the "<name>.aff" / "<name>.dic" pairs in the folder.
  explicit SpellChecker(std::string dictionaryFolder);
  ~SpellChecker();
  SpellChecker(const SpellChecker&) = delete;
  SpellChecker& operator=(const SpellChecker&) = delete;

  // Dictionary names ("en_US", "ru_RU") and, for each language, its bare code
  // ("en", "ru") standing for the first dictionary of that language. Sorted.
  std::vector<std::string> availableLanguages() const;

  // The first misspelled word of `text` at or after byte `startingAt`, in
  // `language`; `location` is `notFound` when every word is spelled correctly
  // (and when the language is not available: there is then nothing to check
  // against).
  Range checkSpelling(std::string_view text, std::size_t startingAt, std::string_view language) const;

  // Loads the dictionary of `language` now, unless it is loaded or there is
  // none: the first check in it then does not wait for the load (tens of
  // milliseconds). For a thread that has time, before the checks begin.
  void prepare(std::string_view language) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
