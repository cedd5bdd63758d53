/*
 * Reads and caches each language's text table. LocalizationFiles finds a language's
 * Localizable.strings in the first folder that has it, reads it through its FileReader, and parses
 * it with TextTable::fromContents, which drops format texts that cannot take their key's
 * arguments. Any failure is logged and yields an empty table. strings() builds a table once under
 * a lock and publishes it through an atomic pointer that later reads take without locking.
 * TextTable keeps the parsed map plus an index from catalogue key to the map's values, and
 * rebuilds that index on copy.
 */
#include "PommelboxUI/L10n/LocalizationFiles.h"

#include <vector>

#include "Platform/Foundation/Files.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/StringsFile.h"

namespace pommelbox {
namespace {

using platform::pub;

const platform::Logger& l10nLog() {
  static const platform::Logger log{"net.pommelfield.pommelbox", "L10n"};
  return log;
}

// Whether a format text can be filled with arguments of the key's kinds.
// Arguments that the text leaves out are fine (a translation may drop one).
bool fits(std::string_view text, std::span<const platform::FormatArgument::Kind> kinds) {
  // One sample per kind: "x", 1 or 1.0. For example, kinds {text, integer} give the samples "x"
  // and 1.
  std::vector<platform::FormatArgument> samples;
  samples.reserve(kinds.size());
  for (const auto kind : kinds) {
    switch (kind) {
      case platform::FormatArgument::Kind::text: samples.emplace_back("x"); break;
      case platform::FormatArgument::Kind::integer: samples.emplace_back(1); break;
      case platform::FormatArgument::Kind::real: samples.emplace_back(1.0); break;
    }
  }
  // The text fits when formatting it with the samples reports complete.
  return platform::formatString(text, samples).complete();
}

// Uses ko = 0 and en = 1 to index the two-slot arrays.
std::size_t slot(L10nLanguage language) { return static_cast<std::size_t>(language); }

}  // namespace

TextTable::TextTable(Entries entries) : entries_(std::move(entries)) {
  for (const auto& [key, text] : entries_) {
    // Only catalogued keys get an index slot; run-time keys live only in the map. The pointers
    // stay valid because entries_ is not changed after construction.
    if (const auto catalogued = fromRaw<L10n::Key>(key)) byKey_[L10n::index(*catalogued)] = &text;
  }
}

TextTable& TextTable::operator=(const TextTable& other) {
  // Rebuilds from the other table's map rather than copying byKey_, whose pointers would still
  // point into the other table's map.
  if (this != &other) *this = TextTable(other.entries_);
  return *this;
}

platform::Result<TextTable> TextTable::fromContents(std::string_view contents) {
  platform::Result<platform::strings_file::Table> parsed = platform::strings_file::parse(contents);
  if (!parsed) return platform::failure(std::move(parsed.error()));
  // erase returns the next iterator, so the loop advances by hand only when the entry is kept.
  // Keys outside the catalogue, and non-format keys, are always kept.
  for (auto entry = parsed->begin(); entry != parsed->end();) {
    const auto key = fromRaw<L10n::Key>(entry->first);
    const auto kinds = key ? L10n::formatArguments(*key) : std::span<const platform::FormatArgument::Kind>();
    if (!kinds.empty() && !fits(entry->second, kinds))
      entry = parsed->erase(entry);
    else
      ++entry;
  }
  return TextTable(std::move(*parsed));
}

const std::string* TextTable::find(std::string_view key) const {
  const auto found = entries_.find(key);
  return found == entries_.end() ? nullptr : &found->second;
}

LocalizationFiles::LocalizationFiles(std::vector<std::string> folders, FileReader read)
    : folders_(std::move(folders)), read_(std::move(read)) {
  // With no reader given, files are read from disk.
  if (!read_) read_ = [](const std::string& path) { return platform::files::readFile(path); };
}

LocalizationFiles::~LocalizationFiles() = default;

std::optional<std::string> LocalizationFiles::path(L10nLanguage language) const {
  const std::string relative = std::string(code(language)) + ".lproj/Localizable.strings";
  for (const std::string& folder : folders_) {
    std::string candidate = platform::files::join(folder, relative);
    // A folder whose candidate path is missing or not a regular file is skipped.
    if (platform::files::isRegularFile(candidate)) return candidate;
  }
  return std::nullopt;
}

// Runs once per language, so each missing table is logged once.
TextTable LocalizationFiles::load(L10nLanguage language) const {
  const std::optional<std::string> file = path(language);
  if (!file) {
    std::string searched;
    // Lists the searched folders joined by ", "; an empty list is logged as "no resources folder".
    for (const std::string& folder : folders_) searched += (searched.empty() ? "" : ", ") + folder;
    l10nLog().error(
        "no {} text table: no {}.lproj/Localizable.strings in {}",
        {pub(code(language)), pub(code(language)), pub(searched.empty() ? "no resources folder" : searched)});
    // An empty table makes every lookup fall through to English and then to the key.
    return {};
  }
  // An unreadable or damaged table counts as missing: its texts come from
  // the next language in line.
  const platform::Result<std::string> contents = read_(*file);
  if (!contents) {
    l10nLog().error("no {} text table: {} cannot be read", {pub(code(language)), pub(*file)});
    return {};
  }
  platform::Result<TextTable> table = TextTable::fromContents(*contents);
  if (!table) {
    l10nLog().error("no {} text table: {}: {}", {pub(code(language)), pub(*file), pub(table.error().message)});
    return {};
  }
  return std::move(*table);
}

const TextTable& LocalizationFiles::strings(L10nLanguage language) {
  std::atomic<const TextTable*>& published = published_[slot(language)];
  // Fast path: once a table is published, no lock is taken.
  if (const TextTable* table = published.load(std::memory_order_acquire)) return *table;
  const std::lock_guard<std::mutex> guard(lock_);
  // Checks again under the lock, since another thread may have loaded the table while this one
  // waited. Relaxed is enough here because the lock orders the two threads.
  if (const TextTable* table = published.load(std::memory_order_relaxed)) return *table;
  tables_[slot(language)] = std::make_unique<const TextTable>(load(language));
  // The release pairs with the acquire above, so a lock-free reader sees the fully built table.
  // load runs at most once per language, so each failure is logged only once.
  published.store(tables_[slot(language)].get(), std::memory_order_release);
  return *tables_[slot(language)];
}

}  // namespace pommelbox
