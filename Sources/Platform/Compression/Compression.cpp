/*
 * Wraps zstd to write one frame at a fixed level and window, to check a frame's header and block
 * layout without decoding, and to decode a frame into caller memory over several calls.
 * FrameDecoder keeps its context and the count of input bytes consumed between calls, so decode
 * can resume and finish can run after the last piece. CRC-32C uses a byte table in software, or
 * the SSE4.2 instruction when present, running three stretches at once and joining them with
 * zero-extension tables.
 */
#include "Platform/Compression/Compression.h"

#include <array>
#include <cstring>

#include <zstd.h>

#if defined(__x86_64__)
#include <nmmintrin.h>
#endif

namespace platform::compression {

namespace {

constexpr int kLevel = 3;

constexpr std::uint32_t kCastagnoli = 0x82F63B78u;  // reflected

// Works on the raw register; crc32c inverts before and after. Each byte is xored into the low
// bits, and the low byte picks the table entry that stands for eight one-bit steps.
std::uint32_t crc32cSoftware(std::uint32_t crc, const std::uint8_t* bytes, std::size_t size) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? kCastagnoli ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ bytes[i]) & 0xFFu] ^ (crc >> 8);
  return crc;
}

#if defined(__x86_64__)
// Zero-extension operators: crc over `n` zero bytes as a table per byte of
// the crc, so that a crc computed in parallel on a later stretch can be
// joined to the one before it (the crc without its pre- and post-inversion
// is linear in its input).
using ZerosTable = std::array<std::array<std::uint32_t, 256>, 4>;

std::uint32_t gf2Times(const std::array<std::uint32_t, 32>& matrix, std::uint32_t vector) {
  std::uint32_t sum = 0;
  // Multiplies a matrix over GF(2) by a vector: row i is xored in for each set bit i, and the loop
  // stops once no set bits remain.
  for (std::size_t i = 0; vector != 0; vector >>= 1, ++i) {
    if ((vector & 1) != 0) sum ^= matrix[i];
  }
  return sum;
}

ZerosTable zerosTable(std::size_t bytes) {
  // The operator for one zero bit, squared up to one zero byte, then
  // squared once per doubling up to `bytes` (a power of two).
  std::array<std::uint32_t, 32> op{};
  op[0] = kCastagnoli;
  // Row 0 is the polynomial and row n moves bit n to bit n-1, which is the reflected register
  // advanced by one zero bit.
  for (std::size_t n = 1; n < 32; ++n) op[n] = std::uint32_t{1} << (n - 1);
  const auto square = [](const std::array<std::uint32_t, 32>& m) {
    std::array<std::uint32_t, 32> out{};
    for (std::size_t n = 0; n < 32; ++n) out[n] = gf2Times(m, m[n]);
    return out;
  };
  // Each squaring doubles the bits covered. For 256 bytes (2048 bits) it squares 11 times, going
  // from 1 bit to 2048.
  for (std::size_t bits = 1; bits < 8 * bytes; bits *= 2) op = square(op);
  ZerosTable table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    // Table k is the operator applied to byte n in position k, so by linearity shift needs four
    // lookups instead of up to 32 row xors.
    for (std::size_t k = 0; k < 4; ++k) table[k][n] = gf2Times(op, n << (8 * k));
  }
  return table;
}

std::uint32_t shift(const ZerosTable& zeros, std::uint32_t crc) {
  return zeros[0][crc & 0xFFu] ^ zeros[1][(crc >> 8) & 0xFFu] ^ zeros[2][(crc >> 16) & 0xFFu] ^ zeros[3][crc >> 24];
}

std::uint64_t load64(const std::uint8_t* p) {
  std::uint64_t word = 0;
  std::memcpy(&word, p, 8);
  return word;
}

// The instruction has a latency of three cycles and a throughput of one, so
// three independent stretches run at once and are joined afterwards.
__attribute__((target("sse4.2"))) void crc32cStripes(std::uint64_t& crc, const std::uint8_t*& bytes, std::size_t& size,
                                                     std::size_t stretch, const ZerosTable& zeros) {
  while (size >= 3 * stretch) {
    std::uint64_t second = 0, third = 0;
    for (const std::uint8_t* end = bytes + stretch; bytes < end; bytes += 8) {
      crc = _mm_crc32_u64(crc, load64(bytes));
      second = _mm_crc32_u64(second, load64(bytes + stretch));
      third = _mm_crc32_u64(third, load64(bytes + 2 * stretch));
    }
    // The running crc, advanced over one stretch of zeros and xored with the second stretch's crc
    // from a zero start, is the crc of both in sequence. The next line takes in the third the same
    // way.
    crc = shift(zeros, static_cast<std::uint32_t>(crc)) ^ second;
    crc = shift(zeros, static_cast<std::uint32_t>(crc)) ^ third;
    // The inner loop moved past the first stretch only; this skips the two run alongside it.
    bytes += 2 * stretch;
    size -= 3 * stretch;
  }
}

__attribute__((target("sse4.2"))) std::uint32_t crc32cHardware(std::uint32_t crc, const std::uint8_t* bytes,
                                                               std::size_t size) {
  // For 1000 bytes there is no long round (24576 bytes each), one short round (768) leaving 232,
  // then 29 words and no single bytes.
  static constexpr std::size_t kLong = 8192, kShort = 256;
  static const ZerosTable longZeros = zerosTable(kLong);
  static const ZerosTable shortZeros = zerosTable(kShort);
  std::uint64_t wide = crc;
  crc32cStripes(wide, bytes, size, kLong, longZeros);
  crc32cStripes(wide, bytes, size, kShort, shortZeros);
  for (; size >= 8; bytes += 8, size -= 8) wide = _mm_crc32_u64(wide, load64(bytes));
  crc = static_cast<std::uint32_t>(wide);
  for (; size > 0; ++bytes, --size) crc = _mm_crc32_u8(crc, *bytes);
  return crc;
}
#endif

}  // namespace

std::optional<std::vector<std::uint8_t>> compress(const void* data, std::size_t size) {
  const std::unique_ptr<ZSTD_CCtx, decltype(&ZSTD_freeCCtx)> context(ZSTD_createCCtx(), ZSTD_freeCCtx);
  if (!context) return std::nullopt;
  ZSTD_CCtx* c = context.get();
  if (ZSTD_isError(ZSTD_CCtx_setParameter(c, ZSTD_c_compressionLevel, kLevel)) ||
      ZSTD_isError(ZSTD_CCtx_setParameter(c, ZSTD_c_windowLog, kMaxWindowLog)) ||
      ZSTD_isError(ZSTD_CCtx_setParameter(c, ZSTD_c_contentSizeFlag, 1))) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> out(ZSTD_compressBound(size));
  const std::size_t n = ZSTD_compress2(c, out.data(), out.size(), data, size);
  if (ZSTD_isError(n)) return std::nullopt;
  out.resize(n);
  return out;
}

std::optional<std::uint64_t> declaredSize(const void* data, std::size_t size) {
  const unsigned long long declared = ZSTD_getFrameContentSize(data, size);
  if (declared == ZSTD_CONTENTSIZE_ERROR || declared == ZSTD_CONTENTSIZE_UNKNOWN) return std::nullopt;
  return declared;
}

bool isCompleteFrame(const void* data, std::size_t size, std::uint64_t expectedSize) {
  // An absent size compares unequal, so a frame that states none is refused here.
  if (declaredSize(data, size) != expectedSize) return false;
  const std::size_t frameSize = ZSTD_findFrameCompressedSize(data, size);
  // The walk over block headers must end exactly at size, so trailing bytes and a cut frame both
  // fail.
  return !ZSTD_isError(frameSize) && frameSize == size;
}

struct FrameDecoder::Stream {
  std::unique_ptr<ZSTD_DCtx, decltype(&ZSTD_freeDCtx)> context{ZSTD_createDCtx(), ZSTD_freeDCtx};
};

FrameDecoder::FrameDecoder(const void* data, std::size_t size)
    : stream_(std::make_unique<Stream>()), data_(static_cast<const std::uint8_t*>(data)), size_(size) {
  if (stream_->context &&
      ZSTD_isError(ZSTD_DCtx_setParameter(stream_->context.get(), ZSTD_d_windowLogMax, kMaxWindowLog))) {
    // Without a context every decode answers none.
    stream_->context.reset();
  }
}

FrameDecoder::~FrameDecoder() = default;

std::optional<std::size_t> FrameDecoder::decode(void* out, std::size_t capacity) {
  if (!stream_->context) return std::nullopt;
  ZSTD_outBuffer output{out, capacity, 0};
  while (!finished_ && output.pos < output.size) {
    ZSTD_inBuffer input{data_, size_, consumed_};
    const std::size_t written = output.pos;
    const std::size_t result = ZSTD_decompressStream(stream_->context.get(), &output, &input);
    // A pass that neither reads nor writes cannot progress, so it is treated as a failure instead
    // of repeating.
    const bool moved = input.pos != consumed_ || output.pos != written;
    consumed_ = input.pos;
    if (ZSTD_isError(result)) return std::nullopt;
    if (result == 0) {
      finished_ = true;
    } else if ((output.pos < output.size && consumed_ == size_) || !moved) {
      // Room was left and every byte was read, yet the frame goes on: the
      // bytes end before the frame does.
      return std::nullopt;
    }
  }
  return output.pos;
}

bool FrameDecoder::finish() {
  // A one-byte buffer lets decode read through to the frame's end. If content lands in it, the
  // frame held more than the caller took, and finish answers false.
  std::array<std::uint8_t, 1> spare{};
  const std::optional<std::size_t> extra = decode(spare.data(), spare.size());
  return extra == 0u && finished_;
}

std::uint32_t crc32c(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
#if defined(__x86_64__)
  static const bool hardware = __builtin_cpu_supports("sse4.2");
  // CRC-32C starts from all ones and inverts the result, so empty input gives ~~0u, which is 0.
  if (hardware) return ~crc32cHardware(~0u, bytes, size);
#endif
  return ~crc32cSoftware(~0u, bytes, size);
}

}  // namespace platform::compression
