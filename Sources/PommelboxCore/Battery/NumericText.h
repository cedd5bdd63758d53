#pragma once
// Reading numbers out of free text that system tools print ("85 %", "500 mA").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pommelbox {

// Keeps only the characters that have a Unicode numeric value and reads them
// as a decimal integer. None when no such character is there, when any of
// them is not an ASCII digit (digits of other scripts, fractions, number
// ideographs) or when the value does not fit a signed 64-bit integer.
std::optional<std::int64_t> integerFromNumericCharacters(std::string_view text);

// The longest leading run of `text` whose characters are each a numeric
// character or a space " ".
std::string leadingNumericRun(std::string_view text);

}  // namespace pommelbox
