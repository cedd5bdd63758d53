/*
 * Answers whether a word is spelled correctly by asking the platform spell checker and keeping
 * each answer in a per-object map. Both checkers are built through create, which returns null when
 * there is no checker or no fitting language, so isKnownWord can dereference checker_ without a
 * check. SystemSpellChecker adds English filters and a lower-case retry, while SpellWordChecker
 * sends any word straight to the checker; both share spelledCorrectly and remember.
 */
#include "PommelboxCore/Typo/SystemSpellChecker.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Platform/AppKit/SpellChecker.h"
#include "PommelboxCore/Text/TextCharacters.h"

namespace pommelbox {
namespace {

bool spelledCorrectly(const platform::SpellChecker& checker, std::string_view word, std::string_view language) {
  // A word counts as correct when the checker finds no misspelled range starting from offset 0.
  return checker.checkSpelling(word, 0, language).location == platform::SpellChecker::notFound;
}

void remember(std::unordered_map<std::string, bool>& cache, std::size_t limit, std::string_view word, bool answer) {
  // When the map is full it is dropped whole rather than losing one entry, so it never holds more
  // than limit answers: with limit 4000, the 4001st distinct word starts a fresh map.
  if (cache.size() >= limit) cache.clear();
  cache.emplace(std::string(word), answer);
}

}  // namespace

SystemSpellChecker::SystemSpellChecker(std::shared_ptr<const platform::SpellChecker> checker, std::string language)
    : checker_(std::move(checker)), language_(std::move(language)) {}

std::shared_ptr<SystemSpellChecker> SystemSpellChecker::create(std::shared_ptr<const platform::SpellChecker> checker) {
  if (!checker) return nullptr;
  const std::vector<std::string> languages = checker->availableLanguages();
  auto it = std::find(languages.begin(), languages.end(), "en");
  if (it == languages.end()) {
    // With languages {"de", "en_GB", "en"} the exact "en" wins; with {"en_US", "en_GB"} the first
    // prefix match, "en_US", is used.
    it = std::find_if(languages.begin(), languages.end(), [](const std::string& l) { return l.starts_with("en"); });
  }
  if (it == languages.end()) return nullptr;
  return std::make_shared<SystemSpellChecker>(std::move(checker), *it);
}

bool SystemSpellChecker::isKnownWord(std::string_view word) {
  // Empty words and words with any non-letter are rejected before the cache is consulted, so they
  // are never stored.
  if (word.empty() || !text::isASCIILetterWord(word)) return false;
  if (auto hit = cache_.find(std::string(word)); hit != cache_.end()) return hit->second;
  bool answer = spelledCorrectly(*checker_, word, language_);
  if (!answer) {
    const std::string lower = text::lowercased(word);
    // The lower-case retry runs only when it gives a different string: a rejected "Hello" leads to
    // checking "hello", but a rejected "hello" is not asked twice. The cache key stays the word as
    // typed.
    if (lower != word) answer = spelledCorrectly(*checker_, lower, language_);
  }
  remember(cache_, cacheLimit, word, answer);
  return answer;
}

void SystemSpellChecker::prepare() { checker_->prepare(language_); }

SpellWordChecker::SpellWordChecker(std::shared_ptr<const platform::SpellChecker> checker, std::string language)
    : checker_(std::move(checker)), language_(std::move(language)) {}

std::shared_ptr<SpellWordChecker> SpellWordChecker::create(std::string_view language,
                                                           std::shared_ptr<const platform::SpellChecker> checker) {
  if (!checker) return nullptr;
  const std::vector<std::string> languages = checker->availableLanguages();
  if (std::find(languages.begin(), languages.end(), language) == languages.end()) return nullptr;
  return std::make_shared<SpellWordChecker>(std::move(checker), std::string(language));
}

bool SpellWordChecker::isKnownWord(std::string_view word) {
  // No filter here: an empty or non-letter word reaches the checker and is cached like any other.
  if (auto hit = cache_.find(std::string(word)); hit != cache_.end()) return hit->second;
  const bool answer = spelledCorrectly(*checker_, word, language_);
  remember(cache_, cacheLimit, word, answer);
  return answer;
}

}  // namespace pommelbox
