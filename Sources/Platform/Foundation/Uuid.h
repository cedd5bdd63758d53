#pragma once
// Universally unique identifiers: random (version 4) ones for new records,
// and parsing of stored ones. The text form is the canonical 8-4-4-4-12
// hexadecimal form in upper case ("E621E1F8-C36C-495A-93FC-0C247A3E6E5F").

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Uuid {
 public:
  using Bytes = std::array<std::uint8_t, 16>;

  // The nil UUID (all zero).
  Uuid() = default;
  explicit Uuid(const Bytes& bytes) : bytes_(bytes) {}

  // A version-4 UUID from the kernel's random source.
  static Uuid random();
  // The canonical form with hexadecimal digits in either case; none for
  // anything else (braces, missing hyphens, other lengths, non-hex digits).
  static std::optional<Uuid> parse(std::string_view text);

  std::string string() const;  // upper case
  const Bytes& bytes() const { return bytes_; }
  int version() const { return bytes_[6] >> 4; }

  friend bool operator==(const Uuid&, const Uuid&) = default;
  friend auto operator<=>(const Uuid&, const Uuid&) = default;

 private:
  Bytes bytes_{};
};

// A new random UUID's text, the usual identifier of a new record.
inline std::string newUuidString() { return Uuid::random().string(); }

}  // namespace platform

template <>
struct std::hash<platform::Uuid> {
  std::size_t operator()(const platform::Uuid& uuid) const noexcept {
    std::size_t h = 0;
    for (const std::uint8_t b : uuid.bytes()) h = h * 131 + b;
    return h;
  }
};
