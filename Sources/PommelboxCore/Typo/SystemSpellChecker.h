#pragma once
// Word checks through the shared spell checker, with a bounded cache of
// answers (dropped whole when full). Used from one thread at a time.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "PommelboxCore/Typo/EnglishWordChecking.h"

namespace platform {
class SpellChecker;
}

namespace pommelbox {

// The English spell checker behind the English model.
class SystemSpellChecker final : public EnglishWordChecking {
 public:
  static constexpr std::size_t cacheLimit = 4000;

  // None when the spell checker offers no English language: the first one
  // named exactly "en", else the first beginning with "en".
  static std::shared_ptr<SystemSpellChecker> create(std::shared_ptr<const platform::SpellChecker> checker);

  const std::string& language() const { return language_; }
  std::size_t cacheSize() const { return cache_.size(); }

  // Only words of ASCII letters can be English; a capitalised or upper-case
  // word is also accepted when its lower-case form is.
  bool isKnownWord(std::string_view word) override;
  // Loads the English dictionary.
  void prepare() override;

  SystemSpellChecker(std::shared_ptr<const platform::SpellChecker> checker, std::string language);

 private:
  std::shared_ptr<const platform::SpellChecker> checker_;
  std::string language_;
  std::unordered_map<std::string, bool> cache_;
};

// The same check for any language the spell checker offers, without the
// English filters.
class SpellWordChecker {
 public:
  static constexpr std::size_t cacheLimit = 4000;

  // None unless the spell checker lists `language` exactly.
  static std::shared_ptr<SpellWordChecker> create(std::string_view language,
                                                  std::shared_ptr<const platform::SpellChecker> checker);

  const std::string& language() const { return language_; }
  std::size_t cacheSize() const { return cache_.size(); }

  bool isKnownWord(std::string_view word);

  SpellWordChecker(std::shared_ptr<const platform::SpellChecker> checker, std::string language);

 private:
  std::shared_ptr<const platform::SpellChecker> checker_;
  std::string language_;
  std::unordered_map<std::string, bool> cache_;
};

}  // namespace pommelbox
