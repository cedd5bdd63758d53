#include "PommelboxUI/Drawer/DrawerSettings.h"

#include <algorithm>

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Uuid.h"

namespace pommelbox {

namespace {

DrawerTriggerKind storedTrigger(const platform::DefaultsDomain& defaults) {
  const std::optional<std::string> raw = defaults.string(DrawerSettings::triggerKey);
  if (!raw) return DrawerTriggerKind::hotkey;
  return fromRaw<DrawerTriggerKind>(*raw).value_or(DrawerTriggerKind::hotkey);
}

}  // namespace

DrawerSettings::DrawerSettings(std::shared_ptr<platform::DefaultsDomain> defaults)
    : defaults_(std::move(defaults)),
      shortcuts_(defaults_),
      enabled_(this, defaults_->boolean(enabledKey)),
      trigger_(this, storedTrigger(*defaults_)) {}

std::shared_ptr<DrawerSettings> DrawerSettings::ephemeral() {
  // In memory, so a preview can never write into the user's real settings.
  return std::make_shared<DrawerSettings>(
      platform::DefaultsDomain::ephemeral("pommelbox.drawer.ephemeral." + platform::newUuidString()));
}

ShortcutKey DrawerSettings::hotkey() const { return shortcuts_.shortcut(hotkeyFeatureId).value_or(defaultHotkey); }

void DrawerSettings::setEnabled(bool enabled) {
  defaults_->set(enabledKey, platform::PlistValue(enabled));
  enabled_.set(enabled);
}

void DrawerSettings::setTrigger(DrawerTriggerKind trigger) {
  defaults_->set(triggerKey, platform::PlistValue(toRaw(trigger)));
  trigger_.set(trigger);
}

ShortcutResult DrawerSettings::setHotkey(const ShortcutKey& candidate, const std::vector<ShortcutKey>& reserved,
                                         const std::function<bool(const ShortcutKey&)>& systemConflict) {
  if (!ShortcutPolicy::isAllowed(candidate)) return ShortcutResult::notAllowed;
  if (systemConflict && systemConflict(candidate)) return ShortcutResult::systemConflict;
  if (std::find(reserved.begin(), reserved.end(), candidate) != reserved.end()) return ShortcutResult::duplicate;
  shortcuts_.set(candidate, hotkeyFeatureId);
  objectWillChange().send();
  return ShortcutResult::saved;
}

void DrawerSettings::resetHotkey() {
  shortcuts_.set(std::nullopt, hotkeyFeatureId);
  objectWillChange().send();
}

}  // namespace pommelbox
