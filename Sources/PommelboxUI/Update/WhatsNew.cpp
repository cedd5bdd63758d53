/*
 * Decides which bundled release notes a launch shows and turns them into entries. entriesToShow
 * gets the notes from the notes_ callable and the last seen version from defaults. It passes their
 * versions to WhatsNewPlanner::versionsToShow, then keeps each chosen version whose notes give at
 * least one line through entry(). markSeen writes the current version back. Since entriesToShow
 * writes nothing, it must run before markSeen: afterwards lastSeen equals current and
 * versionsToShow returns nothing.
 */
#include "PommelboxUI/Update/WhatsNew.h"

#include <algorithm>
#include <string_view>

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Unicode.h"
#include "Platform/Foundation/Uuid.h"
#include "PommelboxCore/Update/VersionCompare.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/L10n/LocalizationFiles.h"

namespace pommelbox {

namespace {

const platform::Logger& whatsNewLog() {
  static const platform::Logger log{"net.pommelfield.pommelbox", "whatsNew"};
  return log;
}

// Unicode's space separators (general category Zs) and the tab.
bool isBlank(char32_t c) {
  return c == U'\t' || c == U' ' || c == U'\u00A0' || c == U'\u1680' || (c >= U'\u2000' && c <= U'\u200A') ||
         c == U'\u202F' || c == U'\u205F' || c == U'\u3000';
}

// Trimming works on UTF-32 code points, so multi-byte separators such as U+3000 are matched whole
// before converting back.
std::string trimmed(std::string_view line) {
  const std::u32string text = platform::unicode::toUtf32(line);
  std::size_t begin = 0, end = text.size();
  while (begin < end && isBlank(text[begin])) ++begin;
  while (end > begin && isBlank(text[end - 1])) --end;
  return platform::unicode::fromUtf32(std::u32string_view(text).substr(begin, end - begin));
}

void addNotes(const TextTable& table, WhatsNewController::Notes& notes) {
  const std::string_view prefix = WhatsNewPlanner::notesPrefix;
  const auto& entries = table.entries();
  // The keys are in order, so those with the prefix form one run starting at lower_bound, and the
  // loop stops at the first key without it. "relnotes.1.2" becomes "1.2", and a later call
  // overwrites a version already present.
  for (auto it = entries.lower_bound(prefix); it != entries.end() && it->first.starts_with(prefix); ++it)
    notes[it->first.substr(prefix.size())] = it->second;
}

}  // namespace

namespace WhatsNewPlanner {

std::vector<std::string> versionsToShow(const std::string& current, const std::optional<std::string>& lastSeen,
                                        bool firstRun, const std::vector<std::string>& available) {
  // A first run shows nothing.
  if (firstRun) return {};
  std::vector<std::string> candidates;
  // Drops versions newer than the running one: with current "1.4", an available "1.5" is left out.
  for (const std::string& version : available)
    if (!VersionCompare::isNewer(version, current)) candidates.push_back(version);
  if (!lastSeen) {
    // Nothing seen before (a build that stored nothing): only the running
    // version's own notes, and only under exactly its text.
    if (std::find(candidates.begin(), candidates.end(), current) != candidates.end()) return {current};
    return {};
  }
  // When the running version is not newer than the last seen one (same version, or a downgrade),
  // nothing is shown.
  if (!VersionCompare::isNewer(current, *lastSeen)) return {};
  // Keeps only versions strictly newer than lastSeen.
  std::erase_if(candidates, [&lastSeen](const std::string& v) { return !VersionCompare::isNewer(v, *lastSeen); });
  // Newest first; versions that compare as equal keep their map order.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const std::string& a, const std::string& b) { return VersionCompare::isNewer(a, b); });
  // With lastSeen "1.0", current "1.4" and notes for 1.1 to 1.5: 1.5 is dropped, 1.1 to 1.4
  // remain, and they are sorted and cut to 1.4, 1.3, 1.2.
  if (candidates.size() > maxVersions) candidates.resize(maxVersions);
  return candidates;
}

}  // namespace WhatsNewPlanner

WhatsNewController::WhatsNewController(std::string currentVersion, std::shared_ptr<platform::DefaultsDomain> defaults,
                                       std::function<Notes()> notes)
    : currentVersion_(std::move(currentVersion)), defaults_(std::move(defaults)), notes_(std::move(notes)) {
  // An empty callable is replaced, so calls to notes_() always have a target.
  if (!notes_) notes_ = [] { return Notes{}; };
}

WhatsNewController::Notes WhatsNewController::bundledNotes() {
  Notes notes;
  // English first, then the current language overwrites the versions it also has; when the
  // language is English the same table is read twice with no change.
  addNotes(L10n::table(L10nLanguage::en), notes);
  addNotes(L10n::table(L10n::language()), notes);
  return notes;
}

std::shared_ptr<WhatsNewController> WhatsNewController::ephemeral() {
  // In memory, so it can never write into the user's real settings.
  return std::make_shared<WhatsNewController>(
      "0.0.0", platform::DefaultsDomain::ephemeral("pommelbox.whatsnew." + platform::newUuidString()),
      [] { return Notes{}; });
}

std::vector<WhatsNewEntry> WhatsNewController::entriesToShow(bool onboardingCompleted) const {
  // The notes are fetched anew on each call.
  const Notes notes = notes_();
  // Only a stored text is a version; a number or anything else is nothing seen.
  std::optional<std::string> lastSeen;
  // Only a stored text is taken as a version.
  if (const auto stored = defaults_->object(lastSeenKey))
    if (const std::string* text = stored->text()) lastSeen = *text;
  std::vector<std::string> available;
  for (const auto& [version, text] : notes) available.push_back(version);
  std::vector<WhatsNewEntry> entries;
  for (const std::string& version :
       WhatsNewPlanner::versionsToShow(currentVersion_, lastSeen, !onboardingCompleted, available))
    if (auto made = entry(version, notes)) entries.push_back(std::move(*made));
  return entries;
}

void WhatsNewController::markSeen() {
  // A failed write is only logged; the old last seen version stays, so the next launch offers the
  // same notes again.
  if (!defaults_->set(lastSeenKey, currentVersion_)) whatsNewLog().error("could not store the last version seen");
}

// The planner is not involved here, so any version with non-blank notes gives an entry.
std::optional<WhatsNewEntry> WhatsNewController::currentEntry() const { return entry(currentVersion_, notes_()); }

std::optional<WhatsNewEntry> WhatsNewController::entry(const std::string& version, const Notes& notes) {
  const auto it = notes.find(version);
  if (it == notes.end()) return std::nullopt;
  WhatsNewEntry made{version, {}};
  std::string_view rest = it->second;
  // "  a\n\n b \n" yields the lines "a" and "b": the empty middle line is dropped, and the loop
  // ends when the last slice is empty.
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string line = trimmed(rest.substr(0, end));
    if (!line.empty()) made.lines.push_back(std::move(line));
    // Without a further line feed, the final piece was the last line.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  if (made.lines.empty()) return std::nullopt;
  return made;
}

}  // namespace pommelbox
