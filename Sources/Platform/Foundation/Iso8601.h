#pragma once
// ISO-8601 / RFC 3339 date texts ("2026-12-12T13:03:27Z"). Dates are seconds
// since 1970-01-01T00:00:00Z as a double, as everywhere in the product.

#include <optional>
#include <string>
#include <string_view>

namespace platform::iso8601 {

struct FormatOptions {
  // ".123" milliseconds after the seconds (rounded to the nearest); without
  // it the seconds are truncated.
  bool fractionalSeconds = false;
  // Offset of the wall time written, in seconds east of UTC, whole minutes
  // within ±23:59. Zero writes "Z", others "+09:00" / "-05:30".
  int utcOffsetSeconds = 0;
};

// The date's text: "YYYY-MM-DDTHH:MM:SS[.fff](Z|±HH:MM)". Years before 1 or
// after 9999 keep their sign and digits ("-0001", "10000"). Empty for a
// non-finite date, for one beyond a million years, and for an offset that is
// not whole minutes within ±23:59.
std::string format(double secondsSince1970, const FormatOptions& options = {});

// Reads "YYYY-MM-DD(T|t)HH:MM:SS[.f...](Z|z|±HH:MM|±HHMM|±HH)": a fraction of
// any number of digits is accepted whether or not it is written by default.
// None for anything else, including texts without a time zone and
// out-of-range fields ("2026-02-30", "24:00:00", "+24:00"), and for a time
// whose UTC form, to the millisecond, falls outside the years 0000...9999
// ("0000-01-01T00:00:00+01:00"), which could not be written back as read.
std::optional<double> parse(std::string_view text);

// The offset from UTC, in seconds east, of a time zone at a date, for
// `FormatOptions::utcOffsetSeconds`. `zoneId` is an IANA identifier
// ("Asia/Seoul"); empty means the system's zone (TZ). None for an unknown
// identifier.
std::optional<int> utcOffset(double secondsSince1970, std::string_view zoneId = {});

}  // namespace platform::iso8601
