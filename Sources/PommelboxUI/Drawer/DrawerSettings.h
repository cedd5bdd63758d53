#pragma once
// The user's choices for the drawer: whether it is on, how it opens and its
// global hot key. Read once from the defaults at creation; every setter
// announces the change and writes it through at once.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/Setting.h"
#include "PommelboxCore/Drawer/DrawerGeometry.h"
#include "PommelboxCore/Keys/ModifierKey.h"
#include "PommelboxCore/Keys/ShortcutKey.h"
#include "PommelboxCore/Pro/ProShortcutStore.h"
#include "PommelboxUI/Shared/ShortcutResult.h"

namespace platform {
class DefaultsDomain;
}

namespace pommelbox {

class DrawerSettings : public platform::ObservableObject {
 public:
  static constexpr const char* enabledKey = "drawer.enabled";
  static constexpr const char* triggerKey = "drawer.trigger";
  // The hot key lives in the shared hot-key store, "proShortcut.drawer".
  static constexpr const char* hotkeyFeatureId = "drawer";

  // Control-Option-D.
  static constexpr ShortcutKey defaultHotkey{2, {ModifierKey::leftControl, ModifierKey::leftOption}};

  // Reads; writes nothing, not even to repair an unreadable value.
  explicit DrawerSettings(std::shared_ptr<platform::DefaultsDomain> defaults);

  // Keeps nothing: over a throw-away in-memory domain of its own.
  // For code that must touch nothing of the user's, such as a test.
  static std::shared_ptr<DrawerSettings> ephemeral();

  platform::Setting<bool> enabled;
  platform::Setting<DrawerTriggerKind> trigger;

  // The stored hot key, else defaultHotkey.
  ShortcutKey hotkey() const;

  const std::shared_ptr<platform::DefaultsDomain>& defaults() const { return defaults_; }
  const ProShortcutStore& shortcuts() const { return shortcuts_; }

  void setEnabled(bool on);
  void setTrigger(DrawerTriggerKind kind);

  // The first check that fails decides: policy, then the system's own
  // shortcuts, then `reserved` (compared as hot keys, by modifier family).
  // Only `saved` stores and announces; a key the defaults refuse to store is
  // logged, answers `notStored` and leaves hotkey() as it was.
  ShortcutResult setHotkey(const ShortcutKey& candidate, const std::vector<ShortcutKey>& reserved,
                           const std::function<bool(const ShortcutKey&)>& systemConflict);
  // Back to defaultHotkey, by removing the stored one (logged and left as it
  // was when the defaults refuse).
  void resetHotkey();

 private:
  std::shared_ptr<platform::DefaultsDomain> defaults_;
  ProShortcutStore shortcuts_;
};

}  // namespace pommelbox
