#include "PommelboxCore/Battery/NumericText.h"

#include <limits>

#include "Platform/Foundation/CharacterProperties.h"
#include "Platform/Foundation/Unicode.h"

namespace pommelbox {

std::optional<std::int64_t> integerFromNumericCharacters(std::string_view text) {
  bool any = false;
  std::int64_t value = 0;
  bool valid = true;
  for (char32_t cp : platform::unicode::toUtf32(text)) {
    if (!platform::unicode::hasNumericValue(cp)) continue;
    any = true;
    if (cp < U'0' || cp > U'9') {
      valid = false;
      continue;
    }
    const std::int64_t digit = cp - U'0';
    if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10) {
      valid = false;
      continue;
    }
    if (valid) value = value * 10 + digit;
  }
  if (!any || !valid) return std::nullopt;
  return value;
}

std::string leadingNumericRun(std::string_view text) {
  std::u32string run;
  for (char32_t cp : platform::unicode::toUtf32(text)) {
    if (cp != U' ' && !platform::unicode::hasNumericValue(cp)) break;
    run.push_back(cp);
  }
  return platform::unicode::fromUtf32(run);
}

}  // namespace pommelbox
