#include "Platform/Compression/Compression.h"

#include <zstd.h>

namespace platform::compression {

std::optional<std::vector<std::uint8_t>> compress(const void* data, std::size_t size) {
  std::vector<std::uint8_t> out(ZSTD_compressBound(size));
  const std::size_t n = ZSTD_compress(out.data(), out.size(), data, size, 3);
  if (ZSTD_isError(n)) return std::nullopt;
  out.resize(n);
  return out;
}

std::optional<std::uint64_t> declaredSize(const void* data, std::size_t size) {
  const unsigned long long declared = ZSTD_getFrameContentSize(data, size);
  if (declared == ZSTD_CONTENTSIZE_ERROR || declared == ZSTD_CONTENTSIZE_UNKNOWN) return std::nullopt;
  return declared;
}

bool decompress(const void* data, std::size_t size, void* out, std::size_t expectedSize) {
  const unsigned long long declared = ZSTD_getFrameContentSize(data, size);
  if (declared == ZSTD_CONTENTSIZE_ERROR || declared == ZSTD_CONTENTSIZE_UNKNOWN || declared != expectedSize) {
    return false;
  }
  const std::size_t n = ZSTD_decompress(out, expectedSize, data, size);
  return !ZSTD_isError(n) && n == expectedSize;
}

}  // namespace platform::compression
