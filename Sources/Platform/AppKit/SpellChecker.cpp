/*
 * Finds the hunspell dictionary pairs of a folder when built, and maps both dictionary names and
 * bare language codes to them. On checking, it scans UTF-8 text word by word and asks the
 * language's dictionary about each word in turn. Dictionaries load lazily into a cache that every
 * call shares, so prepare and checkSpelling both take the one mutex before touching it.
 */
#include "Platform/AppKit/SpellChecker.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/utf8.h>
#include <hunspell/hunspell.hxx>

#include <algorithm>
#include <map>
#include <mutex>

namespace platform {

struct SpellChecker::Impl {
  std::string folder;
  // language name → dictionary base name (without extension)
  std::map<std::string, std::string, std::less<>> dictionaries;
  // Guards `loaded`, which const calls fill in lazily.
  mutable std::mutex mutex;
  mutable std::map<std::string, std::unique_ptr<Hunspell>, std::less<>> loaded;

  // Null for an unknown language; otherwise the cached dictionary, built from the base name's .aff
  // and .dic on first request. Callers hold `mutex`.
  Hunspell* dictionary(std::string_view language) const {
    auto name = dictionaries.find(language);
    if (name == dictionaries.end()) return nullptr;
    auto it = loaded.find(name->second);
    if (it == loaded.end()) {
      const std::string base = folder + "/" + name->second;
      it = loaded.emplace(name->second, std::make_unique<Hunspell>((base + ".aff").c_str(), (base + ".dic").c_str()))
               .first;
    }
    return it->second.get();
  }
};

namespace {

bool isRegular(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Letters, combining marks and decimal digits; the U+FFFD that bad bytes decode to is none of
// these, so it splits words.
bool isWordScalar(UChar32 c) {
  const auto mask = U_GET_GC_MASK(c);
  return (mask & (U_GC_L_MASK | U_GC_M_MASK | U_GC_ND_MASK)) != 0;
}

bool isApostrophe(UChar32 c) { return c == 0x27 || c == 0x2019; }

// Dictionaries in a legacy encoding (KOI8-R, ISO-8859-x) are asked in it.
std::string inDictionaryEncoding(const std::string& word, const std::string& encoding) {
  if (encoding.empty() || ucnv_compareNames(encoding.c_str(), "UTF-8") == 0) return word;
  UErrorCode status = U_ZERO_ERROR;
  // Four output bytes per input byte plus slack; a failed conversion falls back to asking the
  // UTF-8 word unchanged.
  std::string out(word.size() * 4 + 4, '\0');
  const int32_t n = ucnv_convert(encoding.c_str(), "UTF-8", out.data(), static_cast<int32_t>(out.size()), word.data(),
                                 static_cast<int32_t>(word.size()), &status);
  if (U_FAILURE(status)) return word;
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// Decodes one scalar at `at`, advancing it; bad bytes give U+FFFD.
UChar32 next(std::string_view text, std::size_t& at) {
  UChar32 c = 0;
  auto i = static_cast<std::int32_t>(at);
  U8_NEXT(reinterpret_cast<const std::uint8_t*>(text.data()), i, static_cast<std::int32_t>(text.size()), c);
  at = static_cast<std::size_t>(i);
  return c < 0 ? 0xFFFD : c;
}

}  // namespace

SpellChecker::SpellChecker(std::string dictionaryFolder) : impl_(std::make_unique<Impl>()) {
  impl_->folder = std::move(dictionaryFolder);
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(impl_->folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string file = entry->d_name;
      // Skips other files and a bare ".dic" that has no base name.
      if (file.size() <= 4 || !file.ends_with(".dic")) continue;
      const std::string base = file.substr(0, file.size() - 4);
      // Both halves of the pair must be regular files.
      if (isRegular(impl_->folder + "/" + file) && isRegular(impl_->folder + "/" + base + ".aff")) {
        names.push_back(base);
      }
    }
    ::closedir(dir);
  }
  // Sorted first because emplace never overwrites: full names win over equal bare codes, and each
  // bare code takes the alphabetically first dictionary (en_GB and en_US give "en" → en_GB).
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) impl_->dictionaries.emplace(name, name);
  for (const std::string& name : names) {
    // A name without '_' or '-' is its own bare code and is already present.
    const std::string bare = name.substr(0, name.find_first_of("_-"));
    impl_->dictionaries.emplace(bare, name);  // keeps the first dictionary of the language
  }
}

SpellChecker::~SpellChecker() = default;

std::vector<std::string> SpellChecker::availableLanguages() const {
  std::vector<std::string> out;
  for (const auto& entry : impl_->dictionaries) out.push_back(entry.first);
  return out;
}

void SpellChecker::prepare(std::string_view language) const {
  std::lock_guard lock(impl_->mutex);
  (void)impl_->dictionary(language);
}

SpellChecker::Range SpellChecker::checkSpelling(std::string_view text, std::size_t startingAt,
                                                std::string_view language) const {
  std::lock_guard lock(impl_->mutex);
  Hunspell* dictionary = impl_->dictionary(language);
  // No dictionary: the empty range, with location notFound.
  if (!dictionary) return {};
  // A word is a run of letters, marks and digits, with apostrophes allowed
  // between them ("don't").
  std::size_t at = std::min(startingAt, text.size());
  // A start inside a multi-byte sequence decodes as U+FFFD and is skipped as a non-word.
  while (at < text.size()) {
    std::size_t start = at;
    UChar32 c = next(text, at);
    if (!isWordScalar(c)) continue;
    std::size_t end = at;
    while (at < text.size()) {
      std::size_t probe = at;
      UChar32 d = next(text, probe);
      if (isWordScalar(d)) {
        at = end = probe;
        continue;
      }
      // An apostrophe joins only when another word scalar follows it: "don't go" yields "don't"
      // (bytes 0–5), while "dogs' " stops at "dogs", and a final apostrophe is never part of the
      // word.
      if (isApostrophe(d) && probe < text.size()) {
        std::size_t after = probe;
        if (isWordScalar(next(text, after))) {
          at = end = after;
          continue;
        }
      }
      break;
    }
    const std::string word(text.substr(start, end - start));
    // Stops at the first unknown word; a correct word is passed and scanning resumes at `at`.
    if (!dictionary->spell(inDictionaryEncoding(word, dictionary->get_dict_encoding()))) return {start, end - start};
  }
  return {};
}

}  // namespace platform
