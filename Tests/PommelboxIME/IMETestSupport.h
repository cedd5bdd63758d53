#pragma once
// What the input method's tests share: the keys of the US layout as an
// application's key-downs carry them, and the typo tests' own English word
// list, so that no answer depends on the machine's dictionaries.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Platform/Events/KeyCodes.h"

namespace ime_test {

inline constexpr std::uint64_t shift = platform::keys::shiftFlag;
inline constexpr std::uint64_t commandFlag = platform::keys::commandFlag;
inline constexpr std::uint16_t spaceKey = 49;
inline constexpr std::uint16_t deleteKey = 51;
inline constexpr std::uint16_t returnKey = 36;

// The US key code of a letter (either case) or of a few other keys.
inline std::uint16_t usKeyCode(char c) {
  constexpr std::string_view letters = "asdfhgzxcv?bqweryt";
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (const auto at = letters.find(c); at != std::string_view::npos && c != '?') return static_cast<std::uint16_t>(at);
  switch (c) {
    case 'o': return 31;
    case 'u': return 32;
    case 'i': return 34;
    case 'p': return 35;
    case 'l': return 37;
    case 'j': return 38;
    case 'k': return 40;
    case 'n': return 45;
    case 'm': return 46;
    case '1': return 18;
    case '2': return 19;
    case ';': return 41;
    case ' ': return spaceKey;
    default: throw std::invalid_argument(std::string("no US key for ") + c);
  }
}

inline std::string wordListPath() {
  return std::string(POMMELBOX_SOURCE_DIR) + "/Tests/PommelboxCore/Typo/Dictionaries/words";
}
inline std::string dictionaryFolder() {
  return std::string(POMMELBOX_SOURCE_DIR) + "/Tests/PommelboxCore/Typo/Dictionaries";
}

}  // namespace ime_test
