#pragma once
// The key map of the Windows keys: pure functions that turn one
// Windows-style key press, given as its key code and its 64-bit event
// flags, into the Mac key press that does the same thing. Nothing here
// touches events: the Windows keys tap decides which function applies to an
// event, in which order, and writes the result into it.
//
// The tests of which modifiers are held look at the four family bits
// (`families`; only the new-folder key also takes the left Shift device
// bit for Shift). Caps Lock, the keypad and Fn bits and the other device
// bits decide nothing, and pass through unless a function says it
// replaces them.

#include <cstdint>
#include <optional>

#include "Platform/Events/KeyCodes.h"
#include "PommelboxCore/Keys/ShortcutKey.h"
#include "PommelboxCore/WindowsKeys/WindowsShortcut.h"

namespace pommelbox::WindowsKeysMap {

// Event-flag bits.
inline constexpr std::uint64_t shiftFamily = platform::keys::shiftFlag;
inline constexpr std::uint64_t controlFamily = platform::keys::controlFlag;
inline constexpr std::uint64_t optionFamily = platform::keys::optionFlag;
inline constexpr std::uint64_t commandFamily = platform::keys::commandFlag;
inline constexpr std::uint64_t families = shiftFamily | controlFamily | optionFamily | commandFamily;
inline constexpr std::uint64_t numericPad = platform::keys::numericPadFlag;
inline constexpr std::uint64_t secondaryFn = platform::keys::functionFlag;
// The four families and the device bits of all eight modifier keys.
inline constexpr std::uint64_t allModifierBits = families | 0x207F;
// Shift, Option and Command with the device bits of their six keys.
inline constexpr std::uint64_t nonControlModifierBits = shiftFamily | optionFamily | commandFamily | 0x7E;

// What the event will carry.
struct Translation {
  std::uint16_t keyCode = 0;
  std::uint64_t flags = 0;
  bool operator==(const Translation&) const = default;
};

// A translation together with the shortcut it performs, for the functions
// whose key code alone does not say which shortcut was pressed.
struct ShortcutTranslation {
  WindowsShortcut shortcut;
  Translation translation;
  bool operator==(const ShortcutTranslation&) const = default;
};

// The twelve Control-shortcut key codes {0, 1, 3, 6, 7, 8, 9, 13, 16, 17, 35, 45}.
bool isTranslatedKeyCode(std::uint16_t keyCode);

constexpr bool isControlOnly(std::uint64_t flags) { return (flags & families) == controlFamily; }
constexpr bool isControlShiftOnly(std::uint64_t flags) { return (flags & families) == (controlFamily | shiftFamily); }
constexpr bool isOptionOnly(std::uint64_t flags) { return (flags & families) == optionFamily; }

// The Control shortcuts: Control alone with one of the twelve keys gives the
// same key with left Command in place of Control (Control+Y gives
// Command+Shift+Z).
std::optional<Translation> translate(std::uint16_t keyCode, std::uint64_t flags);

// Home and End, alone or with Control, and Control with Left or Right
// arrow. Shift and its device bits stay, so Shift still selects; nothing
// with Command or Option held.
std::optional<ShortcutTranslation> translateTextNavigation(std::uint16_t keyCode, std::uint64_t flags);

// Return or keypad Enter (Command+O) and Forward Delete (Command+Delete) in
// Finder's file list, with no modifier held; the output flags are exactly
// left Command.
std::optional<ShortcutTranslation> translateFinderFile(std::uint16_t keyCode, std::uint64_t flags);

// Control+Shift+N (Command+Shift+N, a new folder) and F2 (Return, rename) in
// Finder. Key code 120 is finderRename, any other result finderNewFolder.
std::optional<Translation> translateFinder(std::uint16_t keyCode, std::uint64_t flags);

// The two halves of a cut of files in Finder: Control+X sent as Command+C,
// and the later Control+V sent as Command+Option+V, the paste that moves.
std::optional<Translation> translateCutAsCopy(std::uint64_t flags);
std::optional<Translation> translateMovePaste(std::uint64_t flags);

// A Control shortcut given an output of the user's own: the output's key
// with exactly the output's modifiers (families and device bits); Caps Lock,
// keypad and Fn bits of the pressed key survive.
Translation translateCustom(std::uint64_t flags, const ShortcutKey& output);

// The key-up of a translated key-down: the key-down's key code, and the live
// flags with every modifier bit replaced by the key-down's. The app thus
// sees a complete press of what it was sent, whichever key the user lets go
// of first, also when the output holds Control.
Translation releaseTranslation(const Translation& matching, std::uint64_t flags);

}  // namespace pommelbox::WindowsKeysMap
