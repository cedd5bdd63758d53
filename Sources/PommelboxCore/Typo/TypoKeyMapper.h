#pragma once
// Turns one key press into a keystroke of a typo session: on a Latin source
// from the characters the key typed, on a Korean source (whose characters
// are Hangul) from the key's position on the US layout.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "Platform/Events/KeyCodes.h"
#include "PommelboxCore/Typo/TypoSession.h"

namespace pommelbox::TypoKeyMapper {

// What a key types on the US layout without and with Shift: the one table
// of US key codes for typo correction (its replays and return watcher too).
struct Key {
  std::uint16_t keyCode;
  char plain;
  char shifted;
};

inline constexpr std::array<Key, 47> keys{{
    {0, 'a', 'A'},  {1, 's', 'S'},  {2, 'd', 'D'},   {3, 'f', 'F'},  {4, 'h', 'H'},  {5, 'g', 'G'},   {6, 'z', 'Z'},
    {7, 'x', 'X'},  {8, 'c', 'C'},  {9, 'v', 'V'},   {11, 'b', 'B'}, {12, 'q', 'Q'}, {13, 'w', 'W'},  {14, 'e', 'E'},
    {15, 'r', 'R'}, {16, 'y', 'Y'}, {17, 't', 'T'},  {18, '1', '!'}, {19, '2', '@'}, {20, '3', '#'},  {21, '4', '$'},
    {22, '6', '^'}, {23, '5', '%'}, {24, '=', '+'},  {25, '9', '('}, {26, '7', '&'}, {27, '-', '_'},  {28, '8', '*'},
    {29, '0', ')'}, {30, ']', '}'}, {31, 'o', 'O'},  {32, 'u', 'U'}, {33, '[', '{'}, {34, 'i', 'I'},  {35, 'p', 'P'},
    {37, 'l', 'L'}, {38, 'j', 'J'}, {39, '\'', '"'}, {40, 'k', 'K'}, {41, ';', ':'}, {42, '\\', '|'}, {43, ',', '<'},
    {44, '/', '?'}, {45, 'n', 'N'}, {46, 'm', 'M'},  {47, '.', '>'}, {50, '`', '~'},
}};

std::optional<Key> key(std::uint16_t keyCode);
// The key code of a lower-case letter a to z; none for any other character.
std::optional<std::uint16_t> letterKeyCode(char letter);
// Whether a key code is one of the 26 letter keys.
bool isLetterKey(std::uint16_t keyCode);

// Control, Option or Command held: a shortcut, never typing.
inline constexpr std::uint64_t shortcutModifiers =
    platform::keys::controlFlag | platform::keys::optionFlag | platform::keys::commandFlag;

// On a Latin source: Delete, Space, one printable ASCII character as
// typed, or a reset for everything else.
TypoSession::Input map(std::uint16_t keyCode, std::uint64_t flags, std::string_view characters);
// On a Korean source: Delete, Space, or the key's US character (Shift
// chooses; Caps Lock is not consulted), a reset for keys off the table.
TypoSession::Input mapForKoreanSource(std::uint16_t keyCode, std::uint64_t flags);

}  // namespace pommelbox::TypoKeyMapper
