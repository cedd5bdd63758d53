/*
 * Keeps the drawer's choices in two settings over the defaults and its hot key in the shared
 * shortcut store under hotkeyFeatureId. setHotkey() checks a candidate in a fixed order before it
 * stores it, and both hot-key writers announce a change only after the store has accepted it.
 */
#include "PommelboxUI/Drawer/DrawerSettings.h"

#include <algorithm>

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Uuid.h"

namespace pommelbox {

namespace {

const platform::Logger& drawerSettingsLog() {
  static const platform::Logger log{"net.pommelfield.pommelbox", "Drawer"};
  return log;
}

}  // namespace

// enabled and trigger read the pointer before defaults_ takes it by move; this works because both
// are declared before defaults_, and shortcuts_ after it.
DrawerSettings::DrawerSettings(std::shared_ptr<platform::DefaultsDomain> defaults)
    : enabled(this, defaults, {.key = enabledKey}),
      trigger(this, defaults,
              platform::rawTextSetting(triggerKey, DrawerTriggerKind::hotkey, fromRaw<DrawerTriggerKind>)),
      defaults_(std::move(defaults)),
      shortcuts_(defaults_) {}

// The fresh UUID in the name gives every call its own empty domain.
std::shared_ptr<DrawerSettings> DrawerSettings::ephemeral() {
  // In memory, so it can never write into the user's real settings.
  return std::make_shared<DrawerSettings>(
      platform::DefaultsDomain::ephemeral("pommelbox.drawer.ephemeral." + platform::newUuidString()));
}

ShortcutKey DrawerSettings::hotkey() const { return shortcuts_.shortcut(hotkeyFeatureId).value_or(defaultHotkey); }

void DrawerSettings::setEnabled(bool on) { enabled.set(on); }

void DrawerSettings::setTrigger(DrawerTriggerKind kind) { trigger.set(kind); }

ShortcutResult DrawerSettings::setHotkey(const ShortcutKey& candidate, const std::vector<ShortcutKey>& reserved,
                                         const std::function<bool(const ShortcutKey&)>& systemConflict) {
  // The first failing check answers: a key that is both used by the system and reserved answers
  // systemConflict, not duplicate.
  if (!ShortcutPolicy::isAllowed(candidate)) return ShortcutResult::notAllowed;
  if (systemConflict && systemConflict(candidate)) return ShortcutResult::systemConflict;
  if (containsHotKey(reserved, candidate)) return ShortcutResult::duplicate;
  if (!shortcuts_.set(candidate, hotkeyFeatureId)) {
    // hotkey() is still the key stored before, and the coordinator keeps it
    // registered.
    drawerSettingsLog().error("cannot store the drawer hot key; it keeps the previous one");
    return ShortcutResult::notStored;
  }
  // Announced by hand, because the hot key is not a Setting and nothing else tells observers of
  // the change.
  objectWillChange().send();
  return ShortcutResult::saved;
}

void DrawerSettings::resetHotkey() {
  // Storing nullopt removes the stored key, so hotkey() falls back to defaultHotkey.
  if (!shortcuts_.set(std::nullopt, hotkeyFeatureId)) {
    drawerSettingsLog().error("cannot reset the drawer hot key; it keeps the stored one");
    return;
  }
  objectWillChange().send();
}

}  // namespace pommelbox
