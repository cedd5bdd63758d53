/*
 * Reads Unicode numeric properties straight from ICU's character database; nothing is kept between
 * calls.
 */
#include "Platform/Foundation/CharacterProperties.h"

#include <unicode/uchar.h>

namespace platform::unicode {

bool hasNumericValue(char32_t cp) {
  return u_getIntPropertyValue(static_cast<UChar32>(cp), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

std::optional<double> numericValue(char32_t cp) {
  const double v = u_getNumericValue(static_cast<UChar32>(cp));
  // ICU marks a code point with no numeric value by returning this sentinel, not an error.
  if (v == U_NO_NUMERIC_VALUE) return std::nullopt;
  return v;
}

}  // namespace platform::unicode
