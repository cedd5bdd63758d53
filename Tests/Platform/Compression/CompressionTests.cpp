#include "Platform/Compression/Compression.h"

#include <random>

#include <gtest/gtest.h>

namespace platform::compression {
namespace {

TEST(CompressionTests, RoundTripsAndChecksTheStatedSize) {
  std::vector<std::uint8_t> data(100000);
  std::mt19937 random(5);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i % 7 == 0 ? random() : i);
  const auto packed = compress(data.data(), data.size());
  ASSERT_TRUE(packed);
  std::vector<std::uint8_t> out(data.size());
  ASSERT_TRUE(decompress(packed->data(), packed->size(), out.data(), out.size()));
  EXPECT_EQ(out, data);
  // The frame states its size; any other expectation is refused before decoding.
  std::vector<std::uint8_t> small(data.size() - 1), large(data.size() + 1);
  EXPECT_FALSE(decompress(packed->data(), packed->size(), small.data(), small.size()));
  EXPECT_FALSE(decompress(packed->data(), packed->size(), large.data(), large.size()));
  EXPECT_FALSE(decompress(packed->data(), packed->size() - 1, out.data(), out.size()));
  const std::uint8_t garbage[] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_FALSE(decompress(garbage, sizeof(garbage), out.data(), out.size()));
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
