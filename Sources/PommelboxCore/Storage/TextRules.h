#pragma once
// The text rules the personal stores share: trimming by the platform's two
// white-space sets, splitting into lines, and cutting to a number of
// user-perceived characters.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pommelbox::text_rules {

// Tab, LF, VT, FF, CR, U+0085 and every Zs, Zl, Zp separator.
std::string_view trimmingWhitespaceAndNewlines(std::string_view text);
// Tab and every Zs separator; line breaks stay.
std::string_view trimmingWhitespace(std::string_view text);
// Pieces between line breaks (LF, VT, FF, CR, CR LF as one, U+0085, U+2028,
// U+2029), empty pieces dropped.
std::vector<std::string_view> lines(std::string_view text);
// The first `count` user-perceived characters.
std::string prefixCharacters(std::string_view text, std::size_t count);

}  // namespace pommelbox::text_rules
