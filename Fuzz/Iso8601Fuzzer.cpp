// Dates are read from files other versions wrote and from the update feed:
// any text parses or is refused, and a parsed date formats in UTC (the form
// our files use) to a text that parses back to it, to the millisecond the
// format keeps. At other offsets the wall time may leave the four-digit
// years, so there only a text that parses must give the same date.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Platform/Foundation/Iso8601.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace platform;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto date = iso8601::parse(text);
  if (!date) return 0;
  if (!std::isfinite(*date)) std::abort();
  for (int offset : {0, 9 * 3600, -(5 * 3600 + 30 * 60)}) {
    const auto printed = iso8601::format(*date, {.fractionalSeconds = true, .utcOffsetSeconds = offset});
    const auto again = iso8601::parse(printed);
    if (!again && offset != 0) continue;
    if (!again || std::fabs(*again - *date) > 0.0005 + 1e-9 * std::fabs(*date)) std::abort();
    const auto whole = iso8601::parse(iso8601::format(*date, {.utcOffsetSeconds = offset}));
    if ((!whole && offset == 0) || (whole && *whole != std::floor(*date))) std::abort();
  }
  return 0;
}
