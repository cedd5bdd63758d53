#include "PommelboxUI/Pro/ProController.h"

#include <string>
#include <utility>

#include "Platform/Foundation/Defaults.h"

namespace pommelbox {

ProController::ProController(std::shared_ptr<platform::DefaultsDomain> defaults)
    : shortcutStore_(std::move(defaults)) {}

ShortcutKey ProController::windowShortcut(WindowAction action) const {
  return shortcutStore_.shortcut(std::string(toRaw(action))).value_or(defaultWindowShortcut(action));
}

ShortcutKey ProController::defaultWindowShortcut(WindowAction action) {
  constexpr ModifierSet controlOption{ModifierKey::leftControl, ModifierKey::leftOption};
  switch (action) {
    case WindowAction::leftHalf: return {123, controlOption};
    case WindowAction::rightHalf: return {124, controlOption};
    case WindowAction::fill: return {36, controlOption};
    case WindowAction::center: return {8, controlOption};
    case WindowAction::nextScreen: return {45, controlOption};
  }
  return {0, controlOption};
}

std::vector<ShortcutKey> ProController::reservedShortcuts() const {
  return reservedShortcuts_ ? reservedShortcuts_() : std::vector<ShortcutKey>{};
}

void ProController::setReservedShortcuts(std::function<std::vector<ShortcutKey>()> reserved) {
  reservedShortcuts_ = std::move(reserved);
}

}  // namespace pommelbox
