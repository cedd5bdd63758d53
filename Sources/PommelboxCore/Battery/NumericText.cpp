/*
 * Reads numbers out of tool output. One function gathers every numeric character into a decimal
 * integer and checks it for overflow; the other cuts the leading run of numerals and spaces for
 * callers that read a number at the start of a value.
 */
#include "PommelboxCore/Battery/NumericText.h"

#include <limits>

#include "Platform/Foundation/CharacterProperties.h"
#include "Platform/Foundation/Unicode.h"

namespace pommelbox {

std::optional<std::int64_t> integerFromNumericCharacters(std::string_view text) {
  // Stays empty until the first digit is seen, so text with no numeral gives none rather than 0.
  std::optional<std::int64_t> value;
  for (char32_t cp : platform::unicode::toUtf32(text)) {
    if (!platform::unicode::hasNumericValue(cp)) continue;
    // A number of another script, a fraction or an ideograph spoils the whole text.
    if (cp < U'0' || cp > U'9') return std::nullopt;
    const auto digit = static_cast<std::int64_t>(cp - U'0');
    const std::int64_t sofar = value.value_or(0);
    // Checked before multiplying: digit 7 allows sofar up to 922337203685477580, which accepts
    // 9223372036854775807; digit 8 allows only up to 922337203685477579, which refuses
    // 9223372036854775808.
    if (sofar > (std::numeric_limits<std::int64_t>::max() - digit) / 10) return std::nullopt;
    value = sofar * 10 + digit;
  }
  return value;
}

std::string leadingNumericRun(std::string_view text) {
  std::u32string run;
  for (char32_t cp : platform::unicode::toUtf32(text)) {
    // Spaces stay inside the run, so "85 %" yields "85 " with its trailing space.
    if (cp != U' ' && !platform::unicode::hasNumericValue(cp)) break;
    run.push_back(cp);
  }
  return platform::unicode::fromUtf32(run);
}

}  // namespace pommelbox
