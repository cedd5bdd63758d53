#pragma once
// The numbers keyboard events carry, named once: the virtual key codes of
// the keys the product looks for (the positions of an ANSI keyboard, whatever
// the layout types there) and the modifier bits of an event's flags word.

#include <cstdint>

namespace platform::keys {

// Virtual key codes.
inline constexpr std::uint16_t a = 0;
inline constexpr std::uint16_t z = 6;
inline constexpr std::uint16_t x = 7;
inline constexpr std::uint16_t c = 8;
inline constexpr std::uint16_t v = 9;
inline constexpr std::uint16_t y = 16;
inline constexpr std::uint16_t o = 31;
inline constexpr std::uint16_t n = 45;
inline constexpr std::uint16_t returnKey = 36;
inline constexpr std::uint16_t tab = 48;
inline constexpr std::uint16_t space = 49;
inline constexpr std::uint16_t deleteKey = 51;  // backspace
inline constexpr std::uint16_t escape = 53;
inline constexpr std::uint16_t enter = 76;  // the numeric keypad's
inline constexpr std::uint16_t home = 115;
inline constexpr std::uint16_t forwardDelete = 117;
inline constexpr std::uint16_t f4 = 118;
inline constexpr std::uint16_t end = 119;
inline constexpr std::uint16_t f2 = 120;
inline constexpr std::uint16_t leftArrow = 123;
inline constexpr std::uint16_t rightArrow = 124;
inline constexpr std::uint16_t downArrow = 125;
inline constexpr std::uint16_t upArrow = 126;

// Modifier bits of the flags word: the device-independent ones, whichever
// side's key is down.
inline constexpr std::uint64_t capsLockFlag = 0x10000;
inline constexpr std::uint64_t shiftFlag = 0x20000;
inline constexpr std::uint64_t controlFlag = 0x40000;
inline constexpr std::uint64_t optionFlag = 0x80000;
inline constexpr std::uint64_t commandFlag = 0x100000;
// The keypad bit, which the keypad's keys and the arrows carry, and the Fn
// bit, which Fn sets and which the arrow, function and navigation keys carry
// even without it.
inline constexpr std::uint64_t numericPadFlag = 0x200000;
inline constexpr std::uint64_t functionFlag = 0x800000;

}  // namespace platform::keys
