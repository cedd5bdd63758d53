#pragma once
// The text tables of the app's languages: where their files are, how one is
// read, and the cache that keeps each for the life of its owner.
//
// A table file is a strings file (Platform/Foundation/StringsFile.h) named
// "Localizable.strings" in the folder "<code>.lproj" of a localisation
// folder: for the app, its resources, where the build puts the tables. The
// program carries no path of the source tree it was built from.
//
// A table that cannot be had is empty, never an error: a missing or
// unreadable file, one that does not parse (not UTF-8, broken syntax, a value
// that is not text). Lookups then fall through to English and to the key,
// and the log says once which table is missing and why.

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/Result.h"
#include "PommelboxUI/L10n/L10nKey.h"
#include "PommelboxUI/L10n/L10nLanguage.h"

namespace pommelbox {

// One language's texts by key: the catalogue's keys and the ones built at
// run time ("modifier.…", "shortcut.…", "relnotes.…").
class TextTable {
 public:
  using Entries = std::map<std::string, std::string, std::less<>>;

  TextTable() = default;
  explicit TextTable(Entries entries);
  TextTable(const TextTable& other) : TextTable(other.entries_) {}
  TextTable& operator=(const TextTable& other);
  // Moving keeps the map's nodes, so the index into them stays right.
  TextTable(TextTable&&) noexcept = default;
  TextTable& operator=(TextTable&&) noexcept = default;

  // The table of a file's contents, or why they do not parse. A format
  // key's text whose conversions do not fit the key's arguments is left
  // out, so that the English text (or the key) shows instead of a broken
  // one.
  static platform::Result<TextTable> fromContents(std::string_view contents);

  const std::string* find(L10n::Key key) const { return byKey_[L10n::index(key)]; }
  const std::string* find(std::string_view key) const;
  const Entries& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }

 private:
  Entries entries_;
  std::array<const std::string*, L10n::keyCount> byKey_{};  // into entries_
};

class LocalizationFiles {
 public:
  // Gives a file's contents, or why it cannot be read.
  using FileReader = std::function<platform::Result<std::string>(const std::string& path)>;

  // `folders` are searched in order for each language's file; `read` reads
  // it (from disk when not given).
  explicit LocalizationFiles(std::vector<std::string> folders, FileReader read = {});
  LocalizationFiles(const LocalizationFiles&) = delete;
  LocalizationFiles& operator=(const LocalizationFiles&) = delete;
  ~LocalizationFiles();

  // The whole table of a language, read at the first request and kept,
  // empty or not; later requests never read again. Callable from any thread;
  // the reference stays valid as long as this object.
  const TextTable& strings(L10nLanguage language);

  // The file the language's table is read from: the first folder's that
  // exists; none when no folder has one.
  std::optional<std::string> path(L10nLanguage language) const;

 private:
  TextTable load(L10nLanguage language) const;

  std::vector<std::string> folders_;
  FileReader read_;
  // Held across the check, the read and the store, so a table is read once
  // even when two threads ask for it together. Once a table is stored it is
  // never changed, so a lookup that finds it published needs no lock.
  std::mutex lock_;
  std::array<std::unique_ptr<const TextTable>, 2> tables_;
  std::array<std::atomic<const TextTable*>, 2> published_{};
};

}  // namespace pommelbox
