/*
 * Makes, parses and prints 16-byte UUIDs. random() fills the bytes from getrandom and then sets
 * the version and variant bits. parse and string() convert between the bytes and the 36-character
 * hyphenated hex text; parse accepts either case, and string() writes upper case.
 */
#include "Platform/Foundation/Uuid.h"

#include <sys/random.h>

#include <cerrno>
#include <system_error>

namespace platform {
namespace {

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isHyphenPosition(std::size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

}  // namespace

Uuid Uuid::random() {
  Bytes bytes;
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    // getrandom blocks only until the kernel's pool is first seeded, and a
    // 16-byte request is never cut short once it is; EINTR is the one retry.
    const ssize_t n = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
    filled += static_cast<std::size_t>(n);
  }
  // Keeps the low nibble and sets the high one to 4, so 0xAB becomes 0x4B. Byte 8 keeps its low
  // six bits with the top two set to 10, so 0xFF becomes 0xBF.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return Uuid(bytes);
}

std::optional<Uuid> Uuid::parse(std::string_view text) {
  if (text.size() != 36) return std::nullopt;
  Bytes bytes{};
  std::size_t nibble = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (isHyphenPosition(i)) {
      if (text[i] != '-') return std::nullopt;
      continue;
    }
    const int v = hexDigitValue(text[i]);
    if (v < 0) return std::nullopt;
    // Even digits fill a byte's high nibble and odd digits its low nibble, so "E6" gives 0xE6. The
    // 32 digits fill all 16 bytes.
    bytes[nibble / 2] = static_cast<std::uint8_t>(bytes[nibble / 2] | (nibble % 2 == 0 ? v << 4 : v));
    ++nibble;
  }
  return Uuid(bytes);
}

std::string Uuid::string() const {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < bytes_.size(); ++i) {
    // Hyphens go before bytes 4, 6, 8 and 10, which gives 8-4-4-4-12 digits.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += digits[bytes_[i] >> 4];
    out += digits[bytes_[i] & 0x0F];
  }
  return out;
}

}  // namespace platform
