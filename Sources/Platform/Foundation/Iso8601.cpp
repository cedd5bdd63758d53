/*
 * Converts between seconds since 1970, held as a double, and ISO-8601 texts, and asks ICU for a
 * zone's offset from UTC. Both directions go through whole days since 1970 and a second of the
 * day. On the way out, format splits the local time with floor-style division and turns the day
 * count into a civil date with civilFromDays. On the way in, parse reads each field with
 * readDigits and expect, range-checks it, rebuilds the day count with daysFromCivil and subtracts
 * the written offset. There is no shared state; utcOffset only supplies a number for FormatOptions
 * before format is called.
 */
#include "Platform/Foundation/Iso8601.h"

#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace platform::iso8601 {
namespace {

// 0000-01-01T00:00:00Z and 9999-12-31T23:59:59Z, the span of four-digit
// years in UTC.
constexpr double kFirstWritableDate = -62167219200.0;
// Parse accepts up to 0.9995 s past this second, because format rounds 59.9995 s up to the next
// second and that would be year 10000.
constexpr double kLastWritableDate = 253402300799.0;

// Days since 1970-01-01 of a proleptic Gregorian date, and back
// (H. Hinnant's algorithms, exact for every representable year).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March so the leap day comes last: January and February become months 11
  // and 12 of the year before, e.g. 2024-02-29 is day index 365 of shifted year 2023.
  y -= m <= 2;
  // Eras are 400-year blocks of 146097 days; subtracting 399 for negative years makes the division
  // round down, so yoe stays in 0...399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
  std::int64_t year;
  unsigned month, day;
};

Civil civilFromDays(std::int64_t z) {
  z += 719468;
  // As in daysFromCivil, subtracting 146096 from a negative count makes the division round down,
  // so doe stays in 0...146096.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  // Undoes the March-based year: months 1 and 2 belong to the following civil year.
  return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

unsigned daysInMonth(std::int64_t year, unsigned month) {
  static constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The Gregorian leap rule, applied to every year: 2000 is a leap year, 1900 is not.
  if (month == 2) {
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return leap ? 29 : 28;
  }
  // month must be in 1...12. Parse checks that earlier in the same short-circuit expression, so
  // the table index stays in range.
  return days[month - 1];
}

void appendDigits(std::string& out, std::int64_t value, int width) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  // The sign goes before the zero padding, so -1 at width 4 gives "-0001". A value with more
  // digits than the width is written whole, as in 10000.
  if (value < 0) out += '-';
  for (int pad = width - static_cast<int>(digits.size()); pad > 0; --pad) out += '0';
  out += digits;
}

// Reads exactly `count` digits at `pos`.
bool readDigits(std::string_view text, std::size_t& pos, std::size_t count, unsigned& value) {
  // On failure pos is left unchanged, but value may hold a partial number, so callers use value
  // only after true.
  if (pos + count > text.size()) return false;
  value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char c = text[pos + i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  pos += count;
  return true;
}

bool expect(std::string_view text, std::size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

// Dates within this bound keep local * 1000 near 3.2e16 at most, well inside int64 for llround and
// the divisions below.
constexpr double maximumSeconds = 1e6 * 366 * 86400;  // about a million years either way

}  // namespace

std::string format(double secondsSince1970, const FormatOptions& options) {
  // An empty string is the only failure signal: for a non-finite or too distant date, or an offset
  // that is not whole minutes within ±23:59.
  if (!std::isfinite(secondsSince1970) || std::fabs(secondsSince1970) > maximumSeconds) return {};
  const int offset = options.utcOffsetSeconds;
  if (offset % 60 != 0 || std::abs(offset) >= 24 * 3600) return {};

  // The offset is added before splitting, so the fields are the wall time at that offset: 0 with
  // +09:00 gives 1970-01-01T09:00:00+09:00.
  const double local = secondsSince1970 + offset;
  std::int64_t totalSeconds;
  int milliseconds = 0;
  if (options.fractionalSeconds) {
    // Rounding to milliseconds first lets a carry reach the seconds: 59.9996 s becomes 60000 ms,
    // the next minute. A negative remainder borrows a second: -1.25 s gives -1250 ms, then -1 s
    // and -250, then -2 s and 750.
    const auto totalMilliseconds = static_cast<std::int64_t>(std::llround(local * 1000.0));
    totalSeconds = totalMilliseconds / 1000;
    milliseconds = static_cast<int>(totalMilliseconds % 1000);
    if (milliseconds < 0) {
      milliseconds += 1000;
      --totalSeconds;
    }
  } else {
    // floor rather than truncation, so -0.5 s falls in second -1, on 1969-12-31.
    totalSeconds = static_cast<std::int64_t>(std::floor(local));
  }
  std::int64_t days = totalSeconds / 86400;
  std::int64_t secondOfDay = totalSeconds % 86400;
  // Division truncates toward zero, so negative counts need a borrow: -1 s gives day 0 and second
  // -1, corrected to day -1 at 86399, written 1969-12-31T23:59:59.
  if (secondOfDay < 0) {
    secondOfDay += 86400;
    --days;
  }
  const Civil date = civilFromDays(days);

  std::string out;
  out.reserve(29);
  appendDigits(out, date.year, 4);
  out += '-';
  appendDigits(out, date.month, 2);
  out += '-';
  appendDigits(out, date.day, 2);
  out += 'T';
  appendDigits(out, secondOfDay / 3600, 2);
  out += ':';
  appendDigits(out, secondOfDay / 60 % 60, 2);
  out += ':';
  appendDigits(out, secondOfDay % 60, 2);
  if (options.fractionalSeconds) {
    out += '.';
    appendDigits(out, milliseconds, 3);
  }
  if (offset == 0) {
    out += 'Z';
  } else {
    // Hours and minutes come from the absolute offset and the sign is written once: -19800 s gives
    // "-05:30".
    out += offset < 0 ? '-' : '+';
    appendDigits(out, std::abs(offset) / 3600, 2);
    out += ':';
    appendDigits(out, std::abs(offset) / 60 % 60, 2);
  }
  return out;
}

std::optional<double> parse(std::string_view text) {
  std::size_t pos = 0;
  unsigned year, month, day, hour, minute, second;
  if (!readDigits(text, pos, 4, year) || !expect(text, pos, '-') || !readDigits(text, pos, 2, month) ||
      !expect(text, pos, '-') || !readDigits(text, pos, 2, day)) {
    return std::nullopt;
  }
  // Only T or t may separate date and time; a space is refused.
  if (pos >= text.size() || (text[pos] != 'T' && text[pos] != 't')) return std::nullopt;
  ++pos;
  if (!readDigits(text, pos, 2, hour) || !expect(text, pos, ':') || !readDigits(text, pos, 2, minute) ||
      !expect(text, pos, ':') || !readDigits(text, pos, 2, second)) {
    return std::nullopt;
  }
  // Fields are range-checked only after the whole date and time have been read. A leap second of
  // 60 is refused.
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 || second > 59) {
    return std::nullopt;
  }

  double fraction = 0;
  // The fraction may start with a period or a comma.
  if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
    ++pos;
    const std::size_t start = pos;
    // Digits past femtoseconds cannot change a double of this magnitude.
    std::int64_t digits = 0, scale = 1;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
      // Only the first 15 digits go into digits and scale, so neither overflows however long the
      // fraction is; later digits are still consumed. ".5" gives 5/10 = 0.5.
      if (pos - start < 15) {
        digits = digits * 10 + (text[pos] - '0');
        scale *= 10;
      }
      ++pos;
    }
    // A separator with no digit after it is refused.
    if (pos == start) return std::nullopt;
    fraction = static_cast<double>(digits) / static_cast<double>(scale);
  }

  if (pos >= text.size()) return std::nullopt;  // a zone is required
  int offset = 0;
  const char zone = text[pos++];
  if (zone == 'Z' || zone == 'z') {
    if (pos != text.size()) return std::nullopt;
  } else if (zone == '+' || zone == '-') {
    unsigned offsetHours, offsetMinutes = 0;
    // Two hour digits are required; minutes are optional and may follow a colon or not, so "+09",
    // "+0930" and "+09:30" all read, while "+09:" fails.
    if (!readDigits(text, pos, 2, offsetHours)) return std::nullopt;
    if (pos < text.size()) {
      expect(text, pos, ':');
      if (!readDigits(text, pos, 2, offsetMinutes)) return std::nullopt;
    }
    if (pos != text.size() || offsetHours > 23 || offsetMinutes > 59) return std::nullopt;
    offset = static_cast<int>(offsetHours * 3600 + offsetMinutes * 60) * (zone == '-' ? -1 : 1);
  } else {
    return std::nullopt;
  }

  const std::int64_t days = daysFromCivil(year, month, day);
  // Subtracting the offset turns wall time into UTC: 12:00:00+09:00 gives 03:00:00Z.
  const std::int64_t seconds = days * 86400 + hour * 3600 + minute * 60 + second - offset;
  const double date = static_cast<double>(seconds) + fraction;
  // An offset can carry a wall time of year 0000 or 9999 into a UTC year our
  // own files could not write back in four digits ("-0001", "10000"): a
  // record read from such a text would make the rewritten file unreadable.
  if (date < kFirstWritableDate || date >= kLastWritableDate + 0.9995) return std::nullopt;
  return date;
}

std::optional<int> utcOffset(double secondsSince1970, std::string_view zoneId) {
  if (!std::isfinite(secondsSince1970)) return std::nullopt;
  // ICU's create functions return a zone the caller owns; unique_ptr deletes it on every return
  // path.
  std::unique_ptr<icu::TimeZone> zone;
  if (zoneId.empty()) {
    zone.reset(icu::TimeZone::createDefault());
  } else {
    zone.reset(icu::TimeZone::createTimeZone(
        icu::UnicodeString::fromUTF8(icu::StringPiece(zoneId.data(), static_cast<int32_t>(zoneId.size())))));
    // ICU answers an unknown identifier with a zone named "Etc/Unknown" at offset 0.
    if (!zone || *zone == icu::TimeZone::getUnknown()) return std::nullopt;
  }
  if (!zone) return std::nullopt;
  int32_t raw = 0, dst = 0;
  UErrorCode status = U_ZERO_ERROR;
  // false says the date is UTC rather than local wall time. ICU reports milliseconds split into a
  // standard part and a daylight-saving part.
  zone->getOffset(secondsSince1970 * 1000.0, false, raw, dst, status);
  if (U_FAILURE(status)) return std::nullopt;
  // The summed milliseconds are divided into seconds east of UTC, truncating toward zero.
  return (raw + dst) / 1000;
}

}  // namespace platform::iso8601
