#include "PommelboxCore/WindowsKeys/WindowsKeysMap.h"

namespace pommelbox::WindowsKeysMap {

namespace {

// Device bits.
constexpr std::uint64_t leftControlBit = 0x1;
constexpr std::uint64_t leftShiftBit = 0x2;
constexpr std::uint64_t leftCommandBit = 0x8;
constexpr std::uint64_t leftOptionBit = 0x20;
constexpr std::uint64_t rightControlBit = 0x2000;
constexpr std::uint64_t controlBits = controlFamily | leftControlBit | rightControlBit;

constexpr std::uint64_t leftCommand = commandFamily | leftCommandBit;
constexpr std::uint64_t leftOption = optionFamily | leftOptionBit;
constexpr std::uint64_t leftShift = shiftFamily | leftShiftBit;

constexpr std::uint16_t keyC = 8, keyN = 45, keyO = 31, keyV = 9, keyY = 16, keyZ = 6;
constexpr std::uint16_t keyReturn = 36, keyEnter = 76, keyDelete = 51, keyForwardDelete = 117, keyF2 = 120;
constexpr std::uint16_t keyHome = 115, keyEnd = 119;
constexpr std::uint16_t keyLeft = 123, keyRight = 124, keyDown = 125, keyUp = 126;

constexpr std::uint64_t replaced(std::uint64_t flags, std::uint64_t clear, std::uint64_t add) {
  return (flags & ~clear) | add;
}

}  // namespace

bool isTranslatedKeyCode(std::uint16_t keyCode) { return plainWindowsShortcut(keyCode).has_value(); }

std::optional<Translation> translate(std::uint16_t keyCode, std::uint64_t flags) {
  if (!isControlOnly(flags) || !isTranslatedKeyCode(keyCode)) return std::nullopt;
  constexpr std::uint64_t clear = families | leftControlBit | rightControlBit | leftCommandBit;
  if (keyCode == keyY) return Translation{keyZ, replaced(flags, clear, leftCommand | leftShift)};
  return Translation{keyCode, replaced(flags, clear, leftCommand)};
}

std::optional<ShortcutTranslation> translateTextNavigation(std::uint16_t keyCode, std::uint64_t flags) {
  if ((flags & (commandFamily | optionFamily)) != 0) return std::nullopt;
  const std::uint64_t base = flags & ~(secondaryFn | numericPad | commandFamily | optionFamily | controlFamily |
                                       leftControlBit | rightControlBit);
  if ((flags & controlFamily) != 0) {
    switch (keyCode) {
      case keyHome: return ShortcutTranslation{WindowsShortcut::documentStart, {keyUp, base | leftCommand}};
      case keyEnd: return ShortcutTranslation{WindowsShortcut::documentEnd, {keyDown, base | leftCommand}};
      case keyLeft: return ShortcutTranslation{WindowsShortcut::wordLeft, {keyLeft, base | leftOption}};
      case keyRight: return ShortcutTranslation{WindowsShortcut::wordRight, {keyRight, base | leftOption}};
      default: return std::nullopt;
    }
  }
  switch (keyCode) {
    case keyHome: return ShortcutTranslation{WindowsShortcut::home, {keyLeft, base | leftCommand}};
    case keyEnd: return ShortcutTranslation{WindowsShortcut::end, {keyRight, base | leftCommand}};
    default: return std::nullopt;
  }
}

std::optional<ShortcutTranslation> translateFinderFile(std::uint16_t keyCode, std::uint64_t flags) {
  if ((flags & families) != 0) return std::nullopt;
  if (keyCode == keyReturn || keyCode == keyEnter) {
    return ShortcutTranslation{WindowsShortcut::finderOpen, {keyO, leftCommand}};
  }
  if (keyCode == keyForwardDelete) return ShortcutTranslation{WindowsShortcut::finderDelete, {keyDelete, leftCommand}};
  return std::nullopt;
}

std::optional<Translation> translateFinder(std::uint16_t keyCode, std::uint64_t flags) {
  if (keyCode == keyN) {
    const bool control = (flags & controlFamily) != 0;
    const bool shift = (flags & (shiftFamily | leftShiftBit)) != 0;
    const bool commandOrOption = (flags & (commandFamily | optionFamily)) != 0;
    if (!control || !shift || commandOrOption) return std::nullopt;
    constexpr std::uint64_t clear = commandFamily | optionFamily | controlBits | leftCommandBit;
    return Translation{keyN, replaced(flags, clear, leftCommand)};
  }
  if (keyCode == keyF2 && (flags & families) == 0) return Translation{keyReturn, 0};
  return std::nullopt;
}

std::optional<Translation> translateCutAsCopy(std::uint64_t flags) {
  if (!isControlOnly(flags)) return std::nullopt;
  return Translation{keyC, replaced(flags, commandFamily | controlBits | leftCommandBit, leftCommand)};
}

std::optional<Translation> translateMovePaste(std::uint64_t flags) {
  if (!isControlOnly(flags)) return std::nullopt;
  constexpr std::uint64_t clear = commandFamily | optionFamily | controlBits | leftCommandBit | leftOptionBit;
  return Translation{keyV, replaced(flags, clear, leftCommand | leftOption)};
}

Translation translateCustom(std::uint64_t flags, const ShortcutKey& output) {
  return Translation{output.keyCode, replaced(flags, allModifierBits, flagsFor(output.modifiers))};
}

Translation releaseTranslation(const Translation& matching, std::uint64_t flags) {
  return Translation{matching.keyCode, replaced(flags, allModifierBits, matching.flags & allModifierBits)};
}

}  // namespace pommelbox::WindowsKeysMap
