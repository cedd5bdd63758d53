/*
 * Turns the outcome of storing a recorded hot key into the localised refusal shown under it, or
 * none when the key was saved.
 */
#include "PommelboxUI/Shared/ShortcutResult.h"

#include "PommelboxUI/L10n/L10n.h"

namespace pommelbox {

using L10n::Key;

std::optional<std::string> hotkeyMessage(ShortcutResult result) {
  switch (result) {
    case ShortcutResult::saved: return std::nullopt;
    case ShortcutResult::duplicate: return L10n::t(Key::shortcutDuplicate);
    case ShortcutResult::systemConflict: return L10n::t(Key::shortcutSystemConflict);
    case ShortcutResult::notAllowed: return L10n::t(Key::shortcutNotAllowed);
    case ShortcutResult::notStored: return L10n::t(Key::shortcutNotStored);
  }
  // Reached only for a value outside the enumerators, which then shows no message.
  return std::nullopt;
}

}  // namespace pommelbox
