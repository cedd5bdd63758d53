#pragma once
// Unicode character properties beyond the general category.

#include <optional>

namespace platform::unicode {

// Whether the code point has a numeric value in the Unicode Character
// Database (Numeric_Type is not None): decimal digits of every script, but
// also fractions, Roman numerals and CJK number ideographs such as 五.
bool hasNumericValue(char32_t cp);
// That numeric value (½ gives 0.5, 五 gives 5); none when it has none.
std::optional<double> numericValue(char32_t cp);

}  // namespace platform::unicode
