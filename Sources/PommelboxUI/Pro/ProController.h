#pragma once
// The tool features' controller: the hot keys of the window actions and of
// focus dimming, which other features' hot keys must stay clear of.

#include <functional>
#include <memory>
#include <vector>

#include "PommelboxCore/ModifierKey.h"
#include "PommelboxCore/Pro/ProShortcutStore.h"
#include "PommelboxCore/Pro/WindowAction.h"
#include "PommelboxCore/ShortcutKey.h"

namespace platform {
class DefaultsDomain;
}

namespace pommelbox {

class ProController {
 public:
  explicit ProController(std::shared_ptr<platform::DefaultsDomain> defaults);
  ProController(const ProController&) = delete;
  ProController& operator=(const ProController&) = delete;

  // Window actions are stored under their raw values.
  const ProShortcutStore& shortcutStore() const { return shortcutStore_; }
  ProShortcutStore& shortcutStore() { return shortcutStore_; }

  // The stored hot key of the action, else its default.
  ShortcutKey windowShortcut(WindowAction action) const;
  // Control-Option with Left Arrow, Right Arrow, Return, C and N.
  static ShortcutKey defaultWindowShortcut(WindowAction action);

  // Control-Option-F.
  static constexpr ShortcutKey defaultFocusShortcut{3, {ModifierKey::leftControl, ModifierKey::leftOption}};

  // The hot keys of other features that the tool features' own must not
  // take (the drawer's), asked anew at each use; none until the app says.
  std::vector<ShortcutKey> reservedShortcuts() const;
  void setReservedShortcuts(std::function<std::vector<ShortcutKey>()> reserved);

 private:
  ProShortcutStore shortcutStore_;
  std::function<std::vector<ShortcutKey>()> reservedShortcuts_;
};

}  // namespace pommelbox
