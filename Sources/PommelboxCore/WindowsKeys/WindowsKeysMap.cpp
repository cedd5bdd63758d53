/*
 * Implements the key map as flag arithmetic. Each function checks the held families, then uses
 * `replaced` to clear a chosen set of bits and add the output's. Bits outside the cleared set,
 * such as Caps Lock, keypad, Fn or unlisted device bits, pass through as they came. The device-bit
 * constants below, combined with their families, are the modifiers the outputs add.
 */
#include "PommelboxCore/WindowsKeys/WindowsKeysMap.h"
#include "Platform/Events/KeyCodes.h"

namespace pommelbox::WindowsKeysMap {

namespace {

// Device bits.
constexpr std::uint64_t leftControlBit = 0x1;
constexpr std::uint64_t leftShiftBit = 0x2;
constexpr std::uint64_t leftCommandBit = 0x8;
constexpr std::uint64_t leftOptionBit = 0x20;
constexpr std::uint64_t rightControlBit = 0x2000;
// Holds the family and both Control device bits, so translating away from Control clears whichever
// side was pressed.
constexpr std::uint64_t controlBits = controlFamily | leftControlBit | rightControlBit;

constexpr std::uint64_t leftCommand = commandFamily | leftCommandBit;
constexpr std::uint64_t leftOption = optionFamily | leftOptionBit;
constexpr std::uint64_t leftShift = shiftFamily | leftShiftBit;

// Clears before adding, so a bit in both sets ends up set. With clear controlBits and add
// leftCommand, controlFamily|leftControlBit|capsLock becomes
// commandFamily|leftCommandBit|capsLock.
constexpr std::uint64_t replaced(std::uint64_t flags, std::uint64_t clear, std::uint64_t add) {
  return (flags & ~clear) | add;
}

}  // namespace

bool isTranslatedKeyCode(std::uint16_t keyCode) { return plainWindowsShortcut(keyCode).has_value(); }

std::optional<Translation> translate(std::uint16_t keyCode, std::uint64_t flags) {
  // Only an exact Control-only press of one of the twelve keys; Control+Shift+C is not translated
  // here.
  if (!isControlOnly(flags) || !isTranslatedKeyCode(keyCode)) return std::nullopt;
  // All families clear, but among device bits only Control's and left Command's; Shift or Option
  // device bits would pass through.
  constexpr std::uint64_t clear = families | leftControlBit | rightControlBit | leftCommandBit;
  if (keyCode == platform::keys::y)
    return Translation{platform::keys::z, replaced(flags, clear, leftCommand | leftShift)};
  return Translation{keyCode, replaced(flags, clear, leftCommand)};
}

std::optional<ShortcutTranslation> translateTextNavigation(std::uint16_t keyCode, std::uint64_t flags) {
  // Command or Option held rules out every navigation translation, with or without Control.
  if ((flags & (commandFamily | optionFamily)) != 0) return std::nullopt;
  // Keeps Shift, so selection still extends, and drops Fn, keypad and Control. Shift+End thus
  // becomes Right arrow with Shift plus left Command, and neither dropped bit.
  const std::uint64_t base = flags & ~(secondaryFn | numericPad | commandFamily | optionFamily | controlFamily |
                                       leftControlBit | rightControlBit);
  // Control held, with or without Shift: document start and end, and word moves.
  if ((flags & controlFamily) != 0) {
    switch (keyCode) {
      case platform::keys::home:
        return ShortcutTranslation{WindowsShortcut::documentStart, {platform::keys::upArrow, base | leftCommand}};
      case platform::keys::end:
        return ShortcutTranslation{WindowsShortcut::documentEnd, {platform::keys::downArrow, base | leftCommand}};
      case platform::keys::leftArrow:
        return ShortcutTranslation{WindowsShortcut::wordLeft, {platform::keys::leftArrow, base | leftOption}};
      case platform::keys::rightArrow:
        return ShortcutTranslation{WindowsShortcut::wordRight, {platform::keys::rightArrow, base | leftOption}};
      default: return std::nullopt;
    }
  }
  // No Control: Home and End move to the start and end of the line through Command with an arrow.
  switch (keyCode) {
    case platform::keys::home:
      return ShortcutTranslation{WindowsShortcut::home, {platform::keys::leftArrow, base | leftCommand}};
    case platform::keys::end:
      return ShortcutTranslation{WindowsShortcut::end, {platform::keys::rightArrow, base | leftCommand}};
    default: return std::nullopt;
  }
}

std::optional<ShortcutTranslation> translateFinderFile(std::uint16_t keyCode, std::uint64_t flags) {
  // Any held family, even Shift alone, declines; the output flags drop every incoming bit.
  if ((flags & families) != 0) return std::nullopt;
  if (keyCode == platform::keys::returnKey || keyCode == platform::keys::enter) {
    return ShortcutTranslation{WindowsShortcut::finderOpen, {platform::keys::o, leftCommand}};
  }
  if (keyCode == platform::keys::forwardDelete)
    return ShortcutTranslation{WindowsShortcut::finderDelete, {platform::keys::deleteKey, leftCommand}};
  return std::nullopt;
}

std::optional<Translation> translateFinder(std::uint16_t keyCode, std::uint64_t flags) {
  if (keyCode == platform::keys::n) {
    const bool control = (flags & controlFamily) != 0;
    // Shift counts from either the family or the left Shift device bit, unlike the family-only
    // tests elsewhere.
    const bool shift = (flags & (shiftFamily | leftShiftBit)) != 0;
    const bool commandOrOption = (flags & (commandFamily | optionFamily)) != 0;
    if (!control || !shift || commandOrOption) return std::nullopt;
    // Shift is not cleared, so the output stays Command+Shift+N.
    constexpr std::uint64_t clear = commandFamily | optionFamily | controlBits | leftCommandBit;
    return Translation{platform::keys::n, replaced(flags, clear, leftCommand)};
  }
  // F2 becomes a bare Return carrying no flags at all.
  if (keyCode == platform::keys::f2 && (flags & families) == 0) return Translation{platform::keys::returnKey, 0};
  return std::nullopt;
}

std::optional<Translation> translateCutAsCopy(std::uint64_t flags) {
  if (!isControlOnly(flags)) return std::nullopt;
  // The caller passes no key code, so the output key is fixed to C. isControlOnly means Shift and
  // Option families cannot be set.
  return Translation{platform::keys::c, replaced(flags, commandFamily | controlBits | leftCommandBit, leftCommand)};
}

std::optional<Translation> translateMovePaste(std::uint64_t flags) {
  if (!isControlOnly(flags)) return std::nullopt;
  // Left Option's device bit is cleared before being added, so it appears exactly once with its
  // family.
  constexpr std::uint64_t clear = commandFamily | optionFamily | controlBits | leftCommandBit | leftOptionBit;
  return Translation{platform::keys::v, replaced(flags, clear, leftCommand | leftOption)};
}

Translation translateCustom(std::uint64_t flags, const ShortcutKey& output) {
  // Every modifier bit of all eight keys is replaced. Control+C with output {8, leftCommand,
  // leftOption} gives key 8 with only those two keys' bits, plus any non-modifier bits.
  return Translation{output.keyCode, replaced(flags, allModifierBits, flagsFor(output.modifiers))};
}

Translation releaseTranslation(const Translation& matching, std::uint64_t flags) {
  // Only modifier bits come from the key-down; the key-up's live Caps Lock, keypad and Fn bits
  // stay current.
  return Translation{matching.keyCode, replaced(flags, allModifierBits, matching.flags & allModifierBits)};
}

}  // namespace pommelbox::WindowsKeysMap
