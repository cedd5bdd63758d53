#include "Platform/Compression/Compression.h"

#include <optional>
#include <random>

#include <zstd.h>

#include <gtest/gtest.h>

namespace platform::compression {
namespace {

std::vector<std::uint8_t> sample(std::size_t size) {
  std::vector<std::uint8_t> data(size);
  std::mt19937 random(5);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i % 7 == 0 ? random() : i);
  return data;
}

// Decodes in pieces of `piece` bytes; none when the decoder refuses.
std::optional<std::vector<std::uint8_t>> decodeInPieces(const std::vector<std::uint8_t>& frame, std::size_t piece) {
  FrameDecoder decoder(frame.data(), frame.size());
  std::vector<std::uint8_t> out;
  while (!decoder.finished()) {
    const std::size_t at = out.size();
    out.resize(at + piece);
    const auto n = decoder.decode(out.data() + at, piece);
    if (!n) return std::nullopt;
    out.resize(at + *n);
  }
  return out;
}

TEST(CompressionTests, FramesAreCheckedWholeAndDecodedInPieces) {
  const std::vector<std::uint8_t> data = sample(100000);
  const auto packed = compress(data.data(), data.size());
  ASSERT_TRUE(packed);
  EXPECT_TRUE(isCompleteFrame(packed->data(), packed->size(), data.size()));
  for (const std::size_t piece : {data.size(), std::size_t{1000}, std::size_t{7}}) {
    EXPECT_EQ(decodeInPieces(*packed, piece), data) << piece;
  }

  // Another stated size, a frame cut short or followed by more bytes, and
  // bytes that are no frame are refused without decoding.
  std::vector<std::uint8_t> longer = *packed;
  longer.push_back(0);
  const std::uint8_t garbage[] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_FALSE(isCompleteFrame(packed->data(), packed->size(), data.size() - 1));
  EXPECT_FALSE(isCompleteFrame(packed->data(), packed->size(), data.size() + 1));
  EXPECT_FALSE(isCompleteFrame(packed->data(), packed->size() - 1, data.size()));
  EXPECT_FALSE(isCompleteFrame(longer.data(), longer.size(), data.size()));
  EXPECT_FALSE(isCompleteFrame(garbage, sizeof(garbage), data.size()));

  // A frame that carries a content checksum has it verified: "A" in a raw
  // block, with a checksum of zero.
  const std::uint8_t summed[] = {0x28, 0xB5, 0x2F, 0xFD, 0x24, 0x01, 0x09, 0x00, 0x00, 0x41, 0, 0, 0, 0};
  EXPECT_TRUE(isCompleteFrame(summed, sizeof(summed), 1));
  std::uint8_t one = 0;
  FrameDecoder wrongSum(summed, sizeof(summed));
  EXPECT_EQ(wrongSum.decode(&one, 1), std::nullopt);

  // A cut frame never finishes.
  const std::vector<std::uint8_t> cut(packed->begin(), packed->end() - 1);
  EXPECT_EQ(decodeInPieces(cut, 1000), std::nullopt);

  // Once the stated content is out, finishing reads only the frame's end.
  std::vector<std::uint8_t> out(data.size());
  FrameDecoder exact(packed->data(), packed->size());
  ASSERT_EQ(exact.decode(out.data(), 60000), 60000u);
  ASSERT_EQ(exact.decode(out.data() + 60000, 40000), 40000u);
  EXPECT_TRUE(exact.finish());
  EXPECT_EQ(out, data);
  FrameDecoder early(packed->data(), packed->size());
  ASSERT_EQ(early.decode(out.data(), 50000), 50000u);
  EXPECT_FALSE(early.finish());
}

TEST(CompressionTests, AFrameNeedingALargerWindowIsRefused) {
  // Written by another encoder with an 8 MiB window: decoding it in pieces
  // would need that much room inside the decoder.
  const std::vector<std::uint8_t> data = sample(12 << 20);
  ZSTD_CCtx* context = ZSTD_createCCtx();
  ASSERT_NE(context, nullptr);
  ZSTD_CCtx_setParameter(context, ZSTD_c_windowLog, 23);
  std::vector<std::uint8_t> frame(ZSTD_compressBound(data.size()));
  const std::size_t n = ZSTD_compress2(context, frame.data(), frame.size(), data.data(), data.size());
  ZSTD_freeCCtx(context);
  ASSERT_FALSE(ZSTD_isError(n));
  frame.resize(n);
  EXPECT_EQ(decodeInPieces(frame, 1 << 20), std::nullopt);
}

TEST(CompressionTests, Crc32cOfKnownTextsAndEveryLength) {
  EXPECT_EQ(crc32c("", 0), 0u);
  EXPECT_EQ(crc32c("123456789", 9), 0xE3069283u);
  EXPECT_EQ(crc32c("The quick brown fox jumps over the lazy dog", 43), 0x22620404u);
  // Against a bit-at-a-time reference, at every length and alignment that
  // the word-wide path splits differently.
  const auto reference = [](const std::uint8_t* p, std::size_t n) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
      crc ^= p[i];
      for (int k = 0; k < 8; ++k) crc = (crc & 1) != 0 ? 0x82F63B78u ^ (crc >> 1) : crc >> 1;
    }
    return ~crc;
  };
  const std::vector<std::uint8_t> data = sample(100000);
  for (std::size_t offset = 0; offset < 8; ++offset) {
    for (std::size_t n = 0; n + offset <= 100; ++n) {
      ASSERT_EQ(crc32c(data.data() + offset, n), reference(data.data() + offset, n)) << offset << " " << n;
    }
  }
  // Lengths around the three-way stretches (3 x 256 and 3 x 8192 bytes).
  for (const std::size_t n : {767u, 768u, 769u, 1543u, 24575u, 24576u, 24577u, 24576u + 768u + 13u, 99993u}) {
    ASSERT_EQ(crc32c(data.data() + 3, n), reference(data.data() + 3, n)) << n;
  }
}

TEST(CompressionTests, DeclaredSizeIsReadFromTheFrameHeaderAlone) {
  const std::vector<std::uint8_t> data(4096, 7);
  const auto packed = compress(data.data(), data.size());
  ASSERT_TRUE(packed);
  EXPECT_EQ(declaredSize(packed->data(), packed->size()), data.size());
  // The header is enough: a frame cut short still states its size.
  EXPECT_EQ(declaredSize(packed->data(), 8), data.size());
  const std::uint8_t garbage[] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(declaredSize(garbage, sizeof(garbage)), std::nullopt);
  EXPECT_EQ(declaredSize(packed->data(), 2), std::nullopt);
}

TEST(CompressionTests, WorstRatioBoundsARunOfOneByte) {
  const std::vector<std::uint8_t> zeros(8 << 20, 0);
  const auto packed = compress(zeros.data(), zeros.size());
  ASSERT_TRUE(packed);
  EXPECT_LE(zeros.size(), packed->size() * kWorstRatio);
}

}  // namespace
}  // namespace platform::compression
