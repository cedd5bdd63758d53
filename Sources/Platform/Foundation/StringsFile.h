#pragma once
// Strings files: the text tables an application ships per language
// ("Localizable.strings"), read as a dictionary from key to text.
//
// Grammar, in UTF-8 (a leading byte-order mark is skipped):
//   "key" = "text";
// with any white space between the parts, /* block */ and // line comments
// wherever white space may stand, and these escapes inside quotes:
// \" \\ \n \t \r and \Uxxxx (four hex digits, one UTF-16 unit; a surrogate
// pair is two escapes in a row). A key given twice keeps its last text.
//
// A file is read whole or not at all: anything else (a value that is not a
// quoted text, such as ( ) or { }, an unknown escape, a lone surrogate, an
// unterminated string or comment, a missing "=" or ";", ill-formed UTF-8)
// makes `parse` fail with the reason and its line.

#include <map>
#include <string>
#include <string_view>

#include "Platform/Foundation/Result.h"

namespace platform::strings_file {

using Table = std::map<std::string, std::string, std::less<>>;

Result<Table> parse(std::string_view contents);

}  // namespace platform::strings_file
