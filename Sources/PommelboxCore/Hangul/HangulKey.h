#pragma once
// What one key of a Korean layout means. Two-set layouts deliver plain letters
// (`jamo`) whose role the composer decides; three-set layouts fix the role on
// the key itself (initial, medial or final).

#include <cstdint>

namespace pommelbox {

struct HangulKey {
  enum class Role : std::uint8_t { jamo, cho, jung, jong };

  Role role = Role::jamo;
  char32_t letter = 0;  // a Hangul Compatibility Jamo

  static constexpr HangulKey jamo(char32_t l) { return {Role::jamo, l}; }
  static constexpr HangulKey cho(char32_t l) { return {Role::cho, l}; }
  static constexpr HangulKey jung(char32_t l) { return {Role::jung, l}; }
  static constexpr HangulKey jong(char32_t l) { return {Role::jong, l}; }

  bool operator==(const HangulKey&) const = default;
};

}  // namespace pommelbox
