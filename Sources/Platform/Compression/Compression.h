#pragma once
// Whole-buffer compression and checksums for the search snapshot. The
// platform's LZFSE has no codec here; zstd stands in, one frame per buffer
// with its content size in the frame. Integrity is the caller's CRC-32C
// over the frames as stored: it sees every byte, where a frame's own
// content checksum would miss the spare bits of the frame around it (and
// would cost more to verify).
//
// Reading is built for files that may be damaged or crafted: a frame is
// checked whole before anything is decoded, and it is decoded a piece at a
// time into memory the caller provides, so the room a reader makes follows
// the bytes that really arrive, never the size a frame claims.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace platform::compression {

// The most output one compressed byte can stand for: a zstd block of one
// repeated byte is 4 bytes for up to 128 KiB.
inline constexpr std::uint64_t kWorstRatio = 32768;

// The largest window frames are written with (2 MiB, what zstd's level 3
// uses anyway); reading refuses frames that would need a larger one, which
// bounds what a decoder holds besides its output.
inline constexpr int kMaxWindowLog = 21;

// One frame stating its content size.
std::optional<std::vector<std::uint8_t>> compress(const void* data, std::size_t size);

// The size the frame says it decompresses to, read from its header without
// decoding; nothing when the bytes do not start a frame that states one.
std::optional<std::uint64_t> declaredSize(const void* data, std::size_t size);

// True when the bytes are exactly one frame, ending at `size`, that states
// `expectedSize` as its content size. Reads the frame's block headers only,
// never its content.
bool isCompleteFrame(const void* data, std::size_t size, std::uint64_t expectedSize);

// Decodes one frame into memory the caller hands over piece by piece. The
// frame's bytes must outlive the decoder.
class FrameDecoder {
 public:
  FrameDecoder(const void* data, std::size_t size);
  ~FrameDecoder();
  FrameDecoder(const FrameDecoder&) = delete;
  FrameDecoder& operator=(const FrameDecoder&) = delete;

  // Fills [out, out + capacity) as far as the frame goes and answers how
  // many bytes it wrote: all of `capacity` unless the frame ended. None when
  // the frame is damaged: bad data, a window beyond kMaxWindowLog, a content
  // checksum (when it has one) that does not match, or bytes that end
  // before the frame does.
  // Given the whole content's room in one call, it decodes in one pass.
  std::optional<std::size_t> decode(void* out, std::size_t capacity);

  // True once the frame's end, checksum included, has been read and
  // verified.
  bool finished() const { return finished_; }

  // Reads to the frame's end, which must bring no more content: true when
  // the frame is then finished.
  bool finish();

 private:
  struct Stream;
  std::unique_ptr<Stream> stream_;
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t consumed_ = 0;
  bool finished_ = false;
};

// CRC-32C (Castagnoli, as iSCSI and ext4 use it) of the bytes, in hardware
// where the processor has the instruction.
std::uint32_t crc32c(const void* data, std::size_t size);

}  // namespace platform::compression
