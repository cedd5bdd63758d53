#pragma once
// Whole-buffer compression for the search snapshot. The platform's LZFSE has
// no codec here; zstd stands in, one frame per buffer with its content size
// recorded in the frame header.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace platform::compression {

// The most output one compressed byte can stand for: a zstd block of one
// repeated byte is 4 bytes for up to 128 KiB.
inline constexpr std::uint64_t kWorstRatio = 32768;

std::optional<std::vector<std::uint8_t>> compress(const void* data, std::size_t size);

// The size the frame says it decompresses to, read from its header without
// decoding; nothing when the bytes do not start a frame that states one.
// Lets a reader refuse a stated size before it allocates room for it.
std::optional<std::uint64_t> declaredSize(const void* data, std::size_t size);

// Decompresses one frame into exactly `expectedSize` bytes at `out`. False
// when the frame is damaged, declares another size, or does not fill exactly
// `expectedSize` bytes; never writes past `out + expectedSize`.
[[nodiscard]] bool decompress(const void* data, std::size_t size, void* out, std::size_t expectedSize);

}  // namespace platform::compression
