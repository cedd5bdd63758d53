#pragma once
// The eight side-specific modifier keys, with their virtual key codes and
// their bits in the 64-bit event-flags word.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Events/KeyCodes.h"
#include "PommelboxCore/Text/RawValue.h"

namespace pommelbox {

enum class ModifierKey : std::uint8_t {
  leftCommand,
  rightCommand,
  leftOption,
  rightOption,
  leftShift,
  rightShift,
  leftControl,
  rightControl,
};

enum class ModifierFamily : std::uint8_t { command, option, shift, control };

inline constexpr std::array<ModifierKey, 8> allModifierKeys{
    ModifierKey::leftCommand, ModifierKey::rightCommand, ModifierKey::leftOption,  ModifierKey::rightOption,
    ModifierKey::leftShift,   ModifierKey::rightShift,   ModifierKey::leftControl, ModifierKey::rightControl,
};

inline constexpr std::array<ModifierFamily, 4> allModifierFamilies{ModifierFamily::command, ModifierFamily::option,
                                                                   ModifierFamily::shift, ModifierFamily::control};

std::string_view toRaw(ModifierKey key);
template <>
std::optional<ModifierKey> fromRaw<ModifierKey>(std::string_view raw);

// The modifier key whose virtual key code this is; Caps Lock (57), Function
// (63) and every non-modifier key give none.
std::optional<ModifierKey> modifierKey(std::uint16_t keyCode);

constexpr std::uint16_t keyCode(ModifierKey key) {
  constexpr std::array<std::uint16_t, 8> codes{55, 54, 58, 61, 56, 60, 59, 62};
  return codes[static_cast<std::size_t>(key)];
}

constexpr ModifierFamily family(ModifierKey key) {
  return static_cast<ModifierFamily>(static_cast<std::uint8_t>(key) / 2);
}

// The device-dependent bit of this physical key in the event flags.
constexpr std::uint64_t deviceMask(ModifierKey key) {
  constexpr std::array<std::uint64_t, 8> masks{0x08, 0x10, 0x20, 0x40, 0x02, 0x04, 0x01, 0x2000};
  return masks[static_cast<std::size_t>(key)];
}

// The device-independent bit of the family in the event flags.
constexpr std::uint64_t flagMask(ModifierFamily f) {
  constexpr std::array<std::uint64_t, 4> masks{platform::keys::commandFlag, platform::keys::optionFlag,
                                               platform::keys::shiftFlag, platform::keys::controlFlag};
  return masks[static_cast<std::size_t>(f)];
}

// A set of modifier keys: one bit per key in declaration order. Iteration
// runs in declaration order.
class ModifierSet {
 public:
  constexpr ModifierSet() = default;
  constexpr ModifierSet(std::initializer_list<ModifierKey> keys) {
    for (ModifierKey k : keys) insert(k);
  }
  static constexpr ModifierSet fromBits(std::uint8_t bits) {
    ModifierSet s;
    s.bits_ = bits;
    return s;
  }

  constexpr bool contains(ModifierKey k) const { return (bits_ & bit(k)) != 0; }
  constexpr void insert(ModifierKey k) { bits_ = static_cast<std::uint8_t>(bits_ | bit(k)); }
  constexpr void erase(ModifierKey k) { bits_ = static_cast<std::uint8_t>(bits_ & ~bit(k)); }
  constexpr bool empty() const { return bits_ == 0; }
  constexpr std::size_t size() const { return static_cast<std::size_t>(__builtin_popcount(bits_)); }
  constexpr std::uint8_t bits() const { return bits_; }
  constexpr bool isSubsetOf(ModifierSet other) const { return (bits_ & ~other.bits_) == 0; }
  constexpr ModifierSet operator|(ModifierSet o) const { return fromBits(static_cast<std::uint8_t>(bits_ | o.bits_)); }
  constexpr ModifierSet operator&(ModifierSet o) const { return fromBits(static_cast<std::uint8_t>(bits_ & o.bits_)); }
  constexpr ModifierSet minus(ModifierSet o) const { return fromBits(static_cast<std::uint8_t>(bits_ & ~o.bits_)); }
  constexpr bool containsFamily(ModifierFamily f) const {
    return (bits_ & (0x3u << (2 * static_cast<unsigned>(f)))) != 0;
  }

  class iterator {
   public:
    constexpr explicit iterator(std::uint8_t rest) : rest_(rest) {}
    constexpr ModifierKey operator*() const { return static_cast<ModifierKey>(__builtin_ctz(rest_)); }
    constexpr iterator& operator++() {
      rest_ = static_cast<std::uint8_t>(rest_ & (rest_ - 1));
      return *this;
    }
    constexpr bool operator==(const iterator&) const = default;

   private:
    std::uint8_t rest_;
  };
  constexpr iterator begin() const { return iterator(bits_); }
  constexpr iterator end() const { return iterator(0); }

  constexpr bool operator==(const ModifierSet&) const = default;

 private:
  static constexpr std::uint8_t bit(ModifierKey k) { return static_cast<std::uint8_t>(1u << static_cast<unsigned>(k)); }
  std::uint8_t bits_ = 0;
};

// The keys held according to a flags word: a key is held when both its
// family bit and its own device bit are set.
constexpr ModifierSet heldFromFlags(std::uint64_t flags) {
  ModifierSet held;
  for (ModifierKey k : allModifierKeys) {
    if ((flags & flagMask(family(k))) != 0 && (flags & deviceMask(k)) != 0) held.insert(k);
  }
  return held;
}

// The flags word in which exactly these keys are held: each key's device bit
// and its family bit.
constexpr std::uint64_t flagsFor(ModifierSet keys) {
  std::uint64_t flags = 0;
  for (ModifierKey k : keys) flags |= flagMask(family(k)) | deviceMask(k);
  return flags;
}

// The flags word with the given keys taken out: their device bits are
// cleared, and a family bit is cleared when no device bit of that family is
// left. Families with no removed key, and every other bit, pass unchanged.
constexpr std::uint64_t strippedFlags(std::uint64_t flags, ModifierSet removing) {
  for (ModifierKey k : removing) flags &= ~deviceMask(k);
  for (ModifierFamily f : allModifierFamilies) {
    if (!removing.containsFamily(f)) continue;
    const auto left = static_cast<ModifierKey>(2 * static_cast<unsigned>(f));
    const auto right = static_cast<ModifierKey>(2 * static_cast<unsigned>(f) + 1);
    if ((flags & (deviceMask(left) | deviceMask(right))) == 0) flags &= ~flagMask(f);
  }
  return flags;
}

// Raw names of the keys of a set, in declaration order.
std::vector<std::string> rawNames(ModifierSet keys);
// Raw names sorted by plain character-code comparison and joined by ",".
std::string sortedRawNames(ModifierSet keys);

}  // namespace pommelbox

template <>
struct std::hash<pommelbox::ModifierSet> {
  std::size_t operator()(pommelbox::ModifierSet s) const noexcept { return s.bits(); }
};
