#include "PommelboxUI/Notes/NotesSettings.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Uuid.h"
#include "PommelboxCore/Notes/ClipboardHistoryStore.h"
#include "PommelboxCore/Notes/ClipboardPolicy.h"
#include "PommelboxCore/Notes/TextRules.h"

namespace pommelbox {

namespace {

int clampedInt(std::int64_t value, int low, int high) {
  return static_cast<int>(std::clamp<std::int64_t>(value, low, high));
}

// Only a stored integer counts; anything else (a text, a real, a boolean)
// reads as the default.
int storedInt(const platform::DefaultsDomain& defaults, const char* key, int fallback, int low, int high) {
  const std::optional<platform::PlistValue> stored = defaults.object(key);
  const std::optional<std::int64_t> value = stored ? stored->integerValue() : std::nullopt;
  return clampedInt(value.value_or(fallback), low, high);
}

// A stored list counts only when every member is a text, as a string array.
std::vector<std::string> storedExcludedApps(const platform::DefaultsDomain& defaults) {
  const std::optional<platform::PlistValue> stored = defaults.object(NotesSettings::excludedAppsKey);
  if (stored) {
    if (const platform::PlistValue::Array* array = stored->array()) {
      std::vector<std::string> apps;
      apps.reserve(array->size());
      bool allText = true;
      for (const platform::PlistValue& item : *array) {
        if (const std::string* text = item.text()) {
          apps.push_back(*text);
        } else {
          allText = false;
          break;
        }
      }
      if (allText) return apps;
    }
  }
  return ClipboardPolicy::defaultExcludedApps();
}

DrawerTab storedTab(const platform::DefaultsDomain& defaults) {
  const std::optional<std::string> raw = defaults.string(NotesSettings::lastTabKey);
  if (!raw) return DrawerTab::memos;
  return fromRaw<DrawerTab>(*raw).value_or(DrawerTab::memos);
}

}  // namespace

NotesSettings::NotesSettings(std::shared_ptr<platform::DefaultsDomain> defaults)
    : clipboardEnabled(this, defaults->boolean(clipboardEnabledKey)),
      clipboardPaused(this, defaults->boolean(clipboardPausedKey)),
      retentionDays(this, storedInt(*defaults, retentionDaysKey, defaultRetentionDays, minRetentionDays,
                                    maxRetentionDays)),
      maxCount(this, storedInt(*defaults, maxCountKey, defaultMaxCount, minMaxCount, maxMaxCount)),
      excludedApps(this, storedExcludedApps(*defaults)),
      lastTab(this, storedTab(*defaults)),
      defaults_(std::move(defaults)) {}

std::shared_ptr<NotesSettings> NotesSettings::ephemeral() {
  // In memory, so a preview can never write into the user's real settings.
  return std::make_shared<NotesSettings>(
      platform::DefaultsDomain::ephemeral("pommelbox.notes.ephemeral." + platform::newUuidString()));
}

void NotesSettings::setClipboardEnabled(bool on) {
  clipboardEnabled.set(on);
  defaults_->set(clipboardEnabledKey, platform::PlistValue(on));
}

void NotesSettings::setClipboardPaused(bool paused) {
  clipboardPaused.set(paused);
  defaults_->set(clipboardPausedKey, platform::PlistValue(paused));
}

void NotesSettings::setRetentionDays(int days) {
  const int clamped = std::clamp(days, minRetentionDays, maxRetentionDays);
  retentionDays.set(clamped);
  defaults_->set(retentionDaysKey, platform::PlistValue(clamped));
}

void NotesSettings::setMaxCount(int count) {
  const int clamped = std::clamp(count, minMaxCount, maxMaxCount);
  maxCount.set(clamped);
  defaults_->set(maxCountKey, platform::PlistValue(clamped));
}

void NotesSettings::setLastTab(DrawerTab tab) {
  lastTab.set(tab);
  defaults_->set(lastTabKey, platform::PlistValue(toRaw(tab)));
}

void NotesSettings::addExcludedApp(const std::string& bundleID) {
  std::string trimmed(text_rules::trimmingWhitespace(bundleID));
  const std::vector<std::string>& current = excludedApps.get();
  if (trimmed.empty() || std::find(current.begin(), current.end(), trimmed) != current.end()) return;
  std::vector<std::string> apps = current;
  apps.push_back(std::move(trimmed));
  excludedApps.set(std::move(apps));
  writeExcludedApps();
}

void NotesSettings::removeExcludedApp(const std::string& bundleID) {
  std::vector<std::string> apps = excludedApps.get();
  std::erase(apps, bundleID);
  excludedApps.set(std::move(apps));
  writeExcludedApps();
}

void NotesSettings::resetExcludedApps() {
  excludedApps.set(ClipboardPolicy::defaultExcludedApps());
  writeExcludedApps();
}

void NotesSettings::writeExcludedApps() {
  platform::PlistValue::Array array;
  array.reserve(excludedApps.get().size());
  for (const std::string& app : excludedApps.get()) array.emplace_back(app);
  defaults_->set(excludedAppsKey, platform::PlistValue(std::move(array)));
}

namespace NotesChoices {

void apply(const NotesSettings& settings, ClipboardHistoryStore& store) {
  store.setLimits(settings.retention(), settings.maxCount.get());
}

}  // namespace NotesChoices

}  // namespace pommelbox
