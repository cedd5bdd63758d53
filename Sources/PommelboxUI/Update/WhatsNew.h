#pragma once
// The release notes of the versions new to this user, shown once after an
// update. The notes ship in the text tables under "relnotes." followed by a
// version, one note per line; nothing is fetched.
//
// WhatsNewPlanner picks the versions (pure), WhatsNewController reads the
// notes and the last version seen and turns notes into entries. The shell
// asks for the entries at launch, stores the running version as the last one
// seen whatever the answer, and opens the window 1.0 s later when there are
// entries (WhatsNewWindow.h). Used on the main thread.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class DefaultsDomain;
}

namespace pommelbox {

struct WhatsNewEntry {
  std::string version;             // exactly the text after "relnotes." in the key
  std::vector<std::string> lines;  // never empty in an entry that is shown

  const std::string& id() const { return version; }
  bool operator==(const WhatsNewEntry&) const = default;
};

namespace WhatsNewPlanner {

inline constexpr const char* notesPrefix = "relnotes.";
inline constexpr std::size_t maxVersions = 3;

// The versions whose notes to show, newest first, at most maxVersions: those
// of `available` after `lastSeen` and not after `current`. None on a first
// run, none when the app did not move forward, and, with nothing seen
// before, only `current` itself when its text is among `available`.
std::vector<std::string> versionsToShow(const std::string& current, const std::optional<std::string>& lastSeen,
                                        bool firstRun, const std::vector<std::string>& available);

}  // namespace WhatsNewPlanner

class WhatsNewController {
 public:
  // Notes text by version.
  using Notes = std::map<std::string, std::string>;

  static constexpr const char* lastSeenKey = "whatsNewLastSeenVersion";

  WhatsNewController(std::string currentVersion, std::shared_ptr<platform::DefaultsDomain> defaults,
                     std::function<Notes()> notes = &bundledNotes);

  // Every "relnotes." entry of the English table, then of the current
  // language's, which wins for a version both have.
  static Notes bundledNotes();
  // Keeps nothing: version "0.0.0", an in-memory suite of its own and no
  // notes, so never any entry.
  // For code that must touch nothing of the user's, such as a test.
  static std::shared_ptr<WhatsNewController> ephemeral();

  const std::string& currentVersion() const { return currentVersion_; }

  // The entries for the launch window, newest first. Reads, writes nothing.
  std::vector<WhatsNewEntry> entriesToShow(bool onboardingCompleted) const;
  // Stores the running version as the last one seen.
  void markSeen();
  // The running version's entry, for the About pane's button.
  std::optional<WhatsNewEntry> currentEntry() const;

 private:
  // A version's notes as lines: split at line feeds, each trimmed of spaces
  // (every Unicode space separator) and tabs, blank ones dropped. None when
  // the version has no notes or only blank ones.
  static std::optional<WhatsNewEntry> entry(const std::string& version, const Notes& notes);

  std::string currentVersion_;
  std::shared_ptr<platform::DefaultsDomain> defaults_;
  std::function<Notes()> notes_;
};

}  // namespace pommelbox
