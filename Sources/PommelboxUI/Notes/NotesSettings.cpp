/*
 * Binds each notes setting to its defaults key, with the two numbers clamped to their ranges and
 * the excluded apps defaulting to ClipboardPolicy's list. The excluded-app edits copy the list,
 * change the copy and set it whole, so one change gives one announcement and one write.
 * NotesChoices::apply hands the limits to the history store.
 */
#include "PommelboxUI/Notes/NotesSettings.h"

#include <algorithm>

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Uuid.h"
#include "PommelboxCore/Notes/ClipboardPolicy.h"
#include "PommelboxCore/Storage/ClipboardHistoryStore.h"
#include "PommelboxCore/Storage/TextRules.h"

namespace pommelbox {

// Example: a stored retentionDays of 365 reads as 90, and a stored maxCount of 10 reads as 50.
NotesSettings::NotesSettings(std::shared_ptr<platform::DefaultsDomain> defaults)
    : clipboardEnabled(this, defaults, {.key = clipboardEnabledKey}),
      clipboardPaused(this, defaults, {.key = clipboardPausedKey}),
      retentionDays(this, defaults,
                    {.key = retentionDaysKey,
                     .defaultValue = defaultRetentionDays,
                     .clamp = platform::clampedTo(minRetentionDays, maxRetentionDays)}),
      maxCount(this, defaults,
               {.key = maxCountKey,
                .defaultValue = defaultMaxCount,
                .clamp = platform::clampedTo(minMaxCount, maxMaxCount)}),
      excludedApps(this, defaults, {.key = excludedAppsKey, .defaultValue = ClipboardPolicy::defaultExcludedApps()}),
      defaults_(std::move(defaults)) {}

// The fresh UUID gives each call a domain of its own, so two ephemeral settings never share
// values.
std::shared_ptr<NotesSettings> NotesSettings::ephemeral() {
  // In memory, so it can never write into the user's real settings.
  return std::make_shared<NotesSettings>(
      platform::DefaultsDomain::ephemeral("pommelbox.notes.ephemeral." + platform::newUuidString()));
}

void NotesSettings::setClipboardEnabled(bool on) { clipboardEnabled.set(on); }

void NotesSettings::setClipboardPaused(bool paused) { clipboardPaused.set(paused); }

void NotesSettings::setRetentionDays(int days) { retentionDays.set(days); }

void NotesSettings::setMaxCount(int count) { maxCount.set(count); }

void NotesSettings::addExcludedApp(const std::string& bundleID) {
  // Example: a tab, "com.example.app" and a space store "com.example.app"; adding it a second time
  // returns before any write.
  std::string trimmed(text_rules::trimmingWhitespace(bundleID));
  const std::vector<std::string>& current = excludedApps.get();
  if (trimmed.empty() || std::find(current.begin(), current.end(), trimmed) != current.end()) return;
  std::vector<std::string> apps = current;
  apps.push_back(std::move(trimmed));
  excludedApps.set(std::move(apps));
}

void NotesSettings::removeExcludedApp(const std::string& bundleID) {
  std::vector<std::string> apps = excludedApps.get();
  // std::erase drops every entry equal to bundleID, so duplicates go too.
  std::erase(apps, bundleID);
  excludedApps.set(std::move(apps));
}

void NotesSettings::resetExcludedApps() { excludedApps.set(ClipboardPolicy::defaultExcludedApps()); }

namespace NotesChoices {

void apply(const NotesSettings& settings, ClipboardHistoryStore& store) {
  // retention() is in seconds: the default 7 days hands over 604800.
  store.setLimits(settings.retention(), settings.maxCount.get());
}

}  // namespace NotesChoices

}  // namespace pommelbox
