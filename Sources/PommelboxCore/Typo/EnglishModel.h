#pragma once
// Is this an English word, and if nobody knows it, how English does it look?
// The first from a word list, a fixed list of technical terms and, when there
// is one, the spell checker; the second from a letter-trigram model trained on
// the same list. Immutable after creation; `isWord` goes through the checker's
// cache and so is used from one thread at a time.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "PommelboxCore/Typo/EnglishWordChecking.h"

namespace platform {
class SpellChecker;
}

namespace pommelbox {

class EnglishModel {
 public:
  static constexpr std::size_t symbolCount = 27;  // 0 the word boundary, 1...26 a...z
  static constexpr std::size_t tableSize = symbolCount * symbolCount * symbolCount;
  static constexpr const char* systemWordListPath = "/usr/share/dict/words";

  // The word list at `path` (one word per line) plus the technical terms,
  // with the English spell checker when one is given and has English (null:
  // none). None when the file cannot be read or is not UTF-8.
  static std::shared_ptr<EnglishModel> systemModel(const std::string& path,
                                                   std::shared_ptr<const platform::SpellChecker> spellChecker);
  // The same over a checker of the caller's (null: none), which a caller
  // that has time may have load its dictionary meanwhile.
  static std::shared_ptr<EnglishModel> fromWordList(const std::string& path,
                                                    std::shared_ptr<EnglishWordChecking> spellChecker);

  EnglishModel(const std::vector<std::string>& words, const std::vector<std::string>& extraWords,
               std::shared_ptr<EnglishWordChecking> spellChecker);
  EnglishModel(const EnglishModel&) = delete;
  EnglishModel& operator=(const EnglishModel&) = delete;

  static const std::vector<std::string_view>& techTerms();
  static const std::unordered_set<std::string_view>& techSet();

  // A technical term; else the spell checker's answer when there is one;
  // else the word list.
  bool isWord(std::string_view word) const;
  // A technical term or a word-list entry; the spell checker is never asked.
  bool isDictionaryWord(std::string_view word) const;
  bool isTechTerm(std::string_view word) const;
  // Mean trigram log-probability of the lower-cased word; none unless it is
  // one or more letters a–z.
  std::optional<float> score(std::string_view word) const;

  const std::unordered_set<std::string>& words() const { return words_; }
  const std::shared_ptr<EnglishWordChecking>& spellChecker() const { return spellChecker_; }
  const std::array<float, tableSize>& logProb() const { return logProb_; }
  static constexpr float smoothing = 0.5f;

 private:
  // Learns each entry that `entries` hands to the function it is given, in
  // order, making room for `expected` words: a word list's lines are
  // neither copied nor listed first. The tag keeps `EnglishModel({}, {},
  // nullptr)` a call of the public constructor.
  struct Learning {};
  using EntryWalk = std::function<void(const std::function<void(std::string_view)>&)>;
  EnglishModel(Learning, const EntryWalk& entries, std::size_t expected,
               std::shared_ptr<EnglishWordChecking> spellChecker);

  std::unordered_set<std::string> words_;
  std::shared_ptr<EnglishWordChecking> spellChecker_;
  std::array<float, tableSize> logProb_{};
};

}  // namespace pommelbox
