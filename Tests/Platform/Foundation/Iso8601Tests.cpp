/*
 * Checks platform::iso8601's conversions between a double count of seconds since the Unix epoch
 * and timestamp text. format takes FormatOptions, whose two fields, as the rows use them, turn on
 * millisecond fractions and give the zone offset in seconds; it returns an empty string for values
 * it cannot write. parse returns nullopt for text it refuses. The round-trip test requires that
 * formatted text parses back to the same instant and reformats identically. utcOffset looks up a
 * named zone's offset at an instant.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "Platform/Foundation/Iso8601.h"

namespace iso = platform::iso8601;

namespace {
constexpr double dec12 = 1797080607.0;  // 2026-12-12T13:03:27Z
}

// Without a fraction the seconds are cut, not rounded. With one they round to milliseconds and may
// carry, so 27.9996 becomes 28.000. Years grow past four digits and get a sign below zero. NaN,
// infinities, values too large, offsets that are not whole minutes and offsets of a full day all
// yield an empty string.
TEST(Iso8601, FormatTable) {
  struct Row {
    // Seconds since the epoch, negative before it.
    double date;
    // Brace-initialised as {fraction, offset in seconds}; {} means no fraction and UTC.
    iso::FormatOptions options;
    const char* text;
  };
  const Row rows[] = {
      {dec12, {}, "2026-12-12T13:03:27Z"},
      {dec12 + 0.9999, {}, "2026-12-12T13:03:27Z"},  // truncated without a fraction
      {dec12 + 0.123, {true, 0}, "2026-12-12T13:03:27.123Z"},
      {dec12 + 0.9996, {true, 0}, "2026-12-12T13:03:28.000Z"},
      {dec12, {false, 9 * 3600}, "2026-12-12T22:03:27+09:00"},
      {dec12, {false, -(5 * 3600 + 30 * 60)}, "2026-12-12T07:33:27-05:30"},
      {dec12 + 12 * 3600, {false, 14 * 3600}, "2026-12-13T15:03:27+14:00"},
      {0, {}, "1970-01-01T00:00:00Z"},
      {-0.5, {true, 0}, "1969-12-31T23:59:59.500Z"},
      {-1, {}, "1969-12-31T23:59:59Z"},
      {951782400, {}, "2000-02-29T00:00:00Z"},
      {253402300799, {}, "9999-12-31T23:59:59Z"},
      {253402300800, {}, "10000-01-01T00:00:00Z"},
      {-62135596800, {}, "0001-01-01T00:00:00Z"},
      {-62167219200, {}, "0000-01-01T00:00:00Z"},
      {-62167219200 - 86400 * 365, {}, "-0001-01-01T00:00:00Z"},
      {std::nan(""), {}, ""},
      {std::numeric_limits<double>::infinity(), {}, ""},
      {1e300, {}, ""},
      {dec12, {false, 30}, ""},
      {dec12, {false, 24 * 3600}, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(iso::format(r.date, r.options), r.text);
  }
}

// Accepted spellings include lowercase t and z, offsets as +hh:mm, +hhmm or +hh, a comma before
// the fraction, and fractions longer than a double holds. Refused are a missing zone, a space for
// T, a date alone, February 29 in 2026 and 1900, hour 24, second 60, an empty fraction, offset
// hour 24 or minute 60, a one-digit offset, trailing characters, a sign before the year and empty
// text.
TEST(Iso8601, ParseTable) {
  struct Row {
    const char* text;
    // nullopt means the text must be refused.
    std::optional<double> date;
  };
  // Worked case: -0510 lies 5 h 10 min behind UTC, so midnight there is -62167219200 + 18600 =
  // -62167200600. 59.9996 is refused because writing it with milliseconds would round into the
  // next year.
  const Row rows[] = {
      {"2026-12-12T13:03:27Z", dec12},
      {"2026-12-12t13:03:27z", dec12},
      {"2026-12-12T22:03:27+09:00", dec12},
      {"2026-12-12T22:03:27+0900", dec12},
      {"2026-12-12T22:03:27+09", dec12},
      {"2026-12-12T07:33:27-05:30", dec12},
      {"2026-12-12T13:03:27.5Z", dec12 + 0.5},
      {"2026-12-12T13:03:27,25Z", dec12 + 0.25},
      {"2026-12-12T13:03:27.123456789012345678Z", dec12 + 0.123456789012345},
      {"1969-12-31T23:59:59Z", -1},
      {"2000-02-29T00:00:00Z", 951782400},
      {"2026-12-12T13:03:27", std::nullopt},  // no zone
      {"2026-12-12 13:03:27Z", std::nullopt},
      {"2026-12-12", std::nullopt},
      {"2026-02-29T00:00:00Z", std::nullopt},
      {"1900-02-29T00:00:00Z", std::nullopt},
      {"2026-13-01T00:00:00Z", std::nullopt},
      {"2026-00-01T00:00:00Z", std::nullopt},
      {"2026-12-00T00:00:00Z", std::nullopt},
      {"2026-12-12T24:00:00Z", std::nullopt},
      {"2026-12-12T13:60:00Z", std::nullopt},
      {"2026-12-12T13:03:60Z", std::nullopt},
      {"2026-12-12T13:03:27.Z", std::nullopt},
      {"2026-12-12T13:03:27+24:00", std::nullopt},
      {"2026-12-12T13:03:27+09:60", std::nullopt},
      {"2026-12-12T13:03:27+9", std::nullopt},
      {"2026-12-12T13:03:27Zjunk", std::nullopt},
      {"2026-12-12T13:03:27+09:00x", std::nullopt},
      {"+2026-12-12T13:03:27Z", std::nullopt},
      {"", std::nullopt},
      // Offsets that carry the time out of the four-digit years in UTC: the
      // date could not be written back in a form this reads.
      {"0000-01-01T00:00:00Z", -62167219200},
      {"0000-01-01T00:00:00+00:01", std::nullopt},
      {"0000-01-01t00:00:00-0510", -62167200600},
      {"9999-12-31T23:59:59.999Z", 253402300799.999},
      {"9999-12-31T23:59:59.9996Z", std::nullopt},
      {"9999-12-31T23:59:59-01:00", std::nullopt},
      {"9999-12-31T23:59:59+01:00", 253402297199},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    const auto parsed = iso::parse(r.text);
    // ASSERT rather than EXPECT, so a row that parses when it should not stops before *r.date
    // reads an empty optional.
    ASSERT_EQ(parsed.has_value(), r.date.has_value());
    if (parsed) {
      // EXPECT_DOUBLE_EQ allows a few units in the last place, as a long fraction cannot equal the
      // expected double exactly.
      EXPECT_DOUBLE_EQ(*parsed, *r.date);
    }
  }
}

// Draws instants between the table's first and last four-digit-year values, with offsets in whole
// minutes up to 23:59 either side. Each instant must format, parse back within 0.6 ms and format
// again to the same text.
TEST(Iso8601, FormatThenParseRoundTrips) {
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> date(-62135596800.0, 253402300799.0);
  std::uniform_int_distribution<int> offsetMinutes(-23 * 60 - 59, 23 * 60 + 59);
  for (int i = 0; i < 2000; ++i) {
    // Flooring to whole milliseconds leaves only float error after millisecond output, which the
    // 0.0006 tolerance covers.
    const double d = std::floor(date(random) * 1000) / 1000;
    const iso::FormatOptions options{true, offsetMinutes(random) * 60};
    const std::string text = iso::format(d, options);
    const auto back = iso::parse(text);
    ASSERT_TRUE(back) << text;
    EXPECT_NEAR(*back, d, 0.0006) << text;
    EXPECT_EQ(iso::format(*back, options), text);
  }
}

// Offsets come back in seconds and follow daylight saving. An unknown zone name or a NaN instant
// yields nullopt, and the one-argument form still yields an offset.
TEST(Iso8601, UtcOffsetOfNamedZones) {
  EXPECT_EQ(iso::utcOffset(dec12, "Asia/Seoul"), 9 * 3600);
  EXPECT_EQ(iso::utcOffset(dec12, "UTC"), 0);
  EXPECT_EQ(iso::utcOffset(dec12, "America/New_York"), -5 * 3600);                // December: standard time
  EXPECT_EQ(iso::utcOffset(dec12 - 180 * 86400, "America/New_York"), -4 * 3600);  // June: daylight time
  EXPECT_EQ(iso::utcOffset(dec12, "Mars/Olympus_Mons"), std::nullopt);
  EXPECT_EQ(iso::utcOffset(std::nan(""), "UTC"), std::nullopt);
  EXPECT_TRUE(iso::utcOffset(dec12));
}

// Each round takes a prefix of a valid timestamp, anywhere from empty to whole, and overwrites up
// to three bytes. Odd rounds use any byte and even rounds use characters the syntax uses. Parsing
// must not crash, and anything accepted must be finite.
TEST(Iso8601, RandomBytesNeverCrashTheParser) {
  std::mt19937 random(11);
  const std::string sample = "2026-12-12T13:03:27.123+09:30";
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 20000; ++round) {
    std::string text = sample.substr(0, static_cast<std::size_t>(byte(random)) % (sample.size() + 1));
    for (int edits = byte(random) % 4; edits > 0; --edits) {
      const std::size_t at = text.empty() ? 0 : static_cast<std::size_t>(byte(random)) % text.size();
      const char c = round % 2 ? static_cast<char>(byte(random)) : "0123456789-+:.TZ"[byte(random) % 16];
      // An empty prefix has no byte to overwrite, so the character is appended instead.
      if (text.empty())
        text += c;
      else
        text[at] = c;
    }
    if (const auto d = iso::parse(text)) {
      EXPECT_TRUE(std::isfinite(*d)) << text;
    }
  }
}
