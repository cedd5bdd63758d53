#pragma once
// The user's choices for the clipboard history.
// Read once from the defaults at creation (numbers clamped, nothing written
// back); each setter, and each control bound to a setting, announces the new
// value and then writes its key.

#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/Setting.h"

namespace platform {
class DefaultsDomain;
}

namespace pommelbox {

class ClipboardHistoryStore;

class NotesSettings : public platform::ObservableObject {
 public:
  static constexpr const char* clipboardEnabledKey = "notes.clipboardEnabled";
  static constexpr const char* clipboardPausedKey = "notes.clipboardPaused";
  static constexpr const char* retentionDaysKey = "notes.retentionDays";
  static constexpr const char* maxCountKey = "notes.maxCount";
  static constexpr const char* excludedAppsKey = "notes.excludedApps";

  static constexpr int defaultRetentionDays = 7;
  static constexpr int minRetentionDays = 1;
  static constexpr int maxRetentionDays = 90;
  static constexpr int defaultMaxCount = 300;
  static constexpr int minMaxCount = 50;
  static constexpr int maxMaxCount = 2000;

  explicit NotesSettings(std::shared_ptr<platform::DefaultsDomain> defaults);

  // Keeps nothing: over a throw-away in-memory domain of its own.
  // For code that must touch nothing of the user's, such as a test.
  static std::shared_ptr<NotesSettings> ephemeral();

  platform::Setting<bool> clipboardEnabled;
  platform::Setting<bool> clipboardPaused;
  platform::Setting<int> retentionDays;                      // 1…90
  platform::Setting<int> maxCount;                           // 50…2000
  platform::Setting<std::vector<std::string>> excludedApps;  // bundle identifiers, insertion order

  // retentionDays in seconds.
  double retention() const { return retentionDays.get() * 86400.0; }

  const std::shared_ptr<platform::DefaultsDomain>& defaults() const { return defaults_; }

  void setClipboardEnabled(bool on);
  void setClipboardPaused(bool paused);
  void setRetentionDays(int days);
  void setMaxCount(int count);

  // Trims tabs and every Unicode space separator (not line breaks), as the
  // clipboard filter does; an empty or already listed identifier changes
  // nothing and writes nothing.
  void addExcludedApp(const std::string& bundleID);
  // Exact match, no trimming; writes the list even when nothing matched.
  void removeExcludedApp(const std::string& bundleID);
  void resetExcludedApps();

 private:
  std::shared_ptr<platform::DefaultsDomain> defaults_;
};

// The fixed choices of the drawer settings card.
namespace NotesChoices {

inline const std::vector<int> retentionDays = {1, 7, 30};
inline const std::vector<int> maxCounts = {100, 300, 1000};

// Hands the settings' limits to the history store.
void apply(const NotesSettings& settings, ClipboardHistoryStore& store);

}  // namespace NotesChoices

}  // namespace pommelbox
