/*
 * Maps one key press to a typo-session input. Both mappings apply the shared rules first, so a
 * shortcut modifier wins over Delete and Space. Table lookups scan the 47 US keys in order.
 */
#include "PommelboxCore/Typo/TypoKeyMapper.h"
#include "Platform/Events/KeyCodes.h"

namespace pommelbox::TypoKeyMapper {

namespace {

bool isLetter(char c) { return c >= 'a' && c <= 'z'; }

// Rules shared by both mappings: none when the key is for the caller.
std::optional<TypoSession::Input> common(std::uint16_t keyCode, std::uint64_t flags) {
  // Checked before the key code, so Command+Delete or Control+Space resets instead of erasing or
  // ending the word.
  if ((flags & shortcutModifiers) != 0) return TypoSession::Input::reset();
  if (keyCode == platform::keys::deleteKey) return TypoSession::Input::backspace();
  if (keyCode == platform::keys::space) return TypoSession::Input::boundary(" ");
  return std::nullopt;
}

}  // namespace

std::optional<Key> key(std::uint16_t keyCode) {
  for (const Key& k : keys) {
    if (k.keyCode == keyCode) return k;
  }
  return std::nullopt;
}

std::optional<std::uint16_t> letterKeyCode(char letter) {
  if (!isLetter(letter)) return std::nullopt;
  for (const Key& k : keys) {
    // Only the unshifted column is searched; upper-case letters were already rejected by isLetter.
    if (k.plain == letter) return k.keyCode;
  }
  return std::nullopt;
}

bool isLetterKey(std::uint16_t keyCode) {
  const auto k = key(keyCode);
  return k && isLetter(k->plain);
}

TypoSession::Input map(std::uint16_t keyCode, std::uint64_t flags, std::string_view characters) {
  if (auto input = common(keyCode, flags)) return std::move(*input);
  // 0x21 to 0x7E is printable ASCII without space, which arrives as a boundary by key code;
  // non-ASCII or multi-character input resets.
  if (characters.size() == 1 && characters[0] >= 0x21 && characters[0] <= 0x7E) {
    return TypoSession::Input::character(std::string(characters));
  }
  return TypoSession::Input::reset();
}

TypoSession::Input mapForKoreanSource(std::uint16_t keyCode, std::uint64_t flags) {
  if (auto input = common(keyCode, flags)) return std::move(*input);
  const auto k = key(keyCode);
  if (!k) return TypoSession::Input::reset();
  return TypoSession::Input::character(
      std::string(1, (flags & platform::keys::shiftFlag) != 0 ? k->shifted : k->plain));
}

}  // namespace pommelbox::TypoKeyMapper
