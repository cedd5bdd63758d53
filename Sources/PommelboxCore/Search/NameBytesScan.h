#pragma once
// Sixteen bytes at a time over packed name bytes: the comparisons give one
// 0xff byte per match, so the compiler's vector extensions turn them into
// the processor's vector instructions without tying the code to one
// instruction set. `bitmask` reads a comparison back as one bit per byte,
// with the processor's own instruction where there is one.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pommelbox::name_bytes_scan {

using Vector = std::uint8_t __attribute__((vector_size(16)));

inline Vector load(const std::uint8_t* at) {
  Vector v;
  std::memcpy(&v, at, sizeof v);
  return v;
}

inline Vector splat(std::uint8_t byte) { return Vector{} + byte; }

// 0xff in each byte of `at` equal to the byte splatted in `byte`.
inline Vector equal(const std::uint8_t* at, Vector byte) { return reinterpret_cast<Vector>(load(at) == byte); }

// Bit k set when byte k of the comparison matched.
inline std::uint32_t bitmask(Vector v) {
#if defined(__SSE2__)
  return static_cast<std::uint32_t>(_mm_movemask_epi8(reinterpret_cast<__m128i>(v)));
#else
  // One distinct bit kept per byte, summed into the top byte.
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  std::memcpy(&low, &v, 8);
  std::memcpy(&high, reinterpret_cast<const std::uint8_t*>(&v) + 8, 8);
  constexpr std::uint64_t kBitPerByte = 0x8040201008040201ull;
  constexpr std::uint64_t kSum = 0x0101010101010101ull;
  return static_cast<std::uint32_t>(((low & kBitPerByte) * kSum) >> 56 | ((high & kBitPerByte) * kSum) >> 56 << 8);
#endif
}

// The bitmasks of four comparisons of consecutive blocks, in one.
inline std::uint64_t bitmask64(Vector a, Vector b, Vector c, Vector d) {
  return std::uint64_t{bitmask(a)} | std::uint64_t{bitmask(b)} << 16 | std::uint64_t{bitmask(c)} << 32 |
         std::uint64_t{bitmask(d)} << 48;
}

// The matches of a comparison as two halves: byte k of the block is byte k
// of the low half, or byte k - 8 of the high half.
struct Matches {
  std::uint64_t low = 0;
  std::uint64_t high = 0;

  // A sum of bytes rather than a population count, which the baseline
  // instruction set lacks.
  static std::uint64_t bytesSet(std::uint64_t half) {
    return ((half & 0x0101010101010101ull) * 0x0101010101010101ull) >> 56;
  }

  explicit Matches(Vector v) {
    std::memcpy(&low, &v, 8);
    std::memcpy(&high, reinterpret_cast<const std::uint8_t*>(&v) + 8, 8);
  }
  int count() const { return static_cast<int>(bytesSet(low) + bytesSet(high)); }
  // Position of the first match in the block; any() must hold.
  int first() const { return low ? std::countr_zero(low) / 8 : 8 + std::countr_zero(high) / 8; }
  void dropFirst() {
    if (low) {
      low &= ~(std::uint64_t{0xff} << (std::countr_zero(low) & ~7));
    } else {
      high &= ~(std::uint64_t{0xff} << (std::countr_zero(high) & ~7));
    }
  }
};

// Number of 0 bytes in [from, to).
inline std::size_t countZeros(const std::uint8_t* from, const std::uint8_t* to) {
  std::size_t zeros = 0;
  const Vector zero = splat(0);
  for (; to - from >= 16; from += 16) zeros += static_cast<std::size_t>(Matches(equal(from, zero)).count());
  for (; from < to; ++from) zeros += *from == 0;
  return zeros;
}

// The position just after the k-th 0 byte (k >= 1) in [from, to), or `to`
// when there are fewer.
inline const std::uint8_t* afterZeros(const std::uint8_t* from, const std::uint8_t* to, std::size_t k) {
  const Vector zero = splat(0);
  for (; to - from >= 16; from += 16) {
    Matches m(equal(from, zero));
    const auto n = static_cast<std::size_t>(m.count());
    if (n < k) {
      k -= n;
      continue;
    }
    while (--k > 0) m.dropFirst();
    return from + m.first() + 1;
  }
  for (; from < to; ++from) {
    if (*from == 0 && --k == 0) return from + 1;
  }
  return to;
}

}  // namespace pommelbox::name_bytes_scan
