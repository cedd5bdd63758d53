#pragma once
// The outcome of storing a global hot key that the user recorded.

#include <optional>
#include <string>

namespace pommelbox {

enum class ShortcutResult {
  saved,
  duplicate,       // another feature of ours already uses it
  systemConflict,  // a shortcut of the operating system uses it
  notAllowed,      // ShortcutPolicy refuses it as a global hot key
  notStored,       // the settings refused the write; the previous key stays in force
};

// The refusal shown under a recorded key; none when it was stored.
std::optional<std::string> hotkeyMessage(ShortcutResult result);

}  // namespace pommelbox
