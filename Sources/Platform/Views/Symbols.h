#pragma once
// Symbol images by name. Panes name symbols with the `_symbol` literal
// ("gearshape"_symbol), which is also how a test finds every name the code uses
// and checks that each has a drawing; a name computed at run time goes through
// SymbolName{text}. An unknown name draws a neutral placeholder.

#include <string>
#include <string_view>
#include <vector>

namespace platform::views {

struct SymbolName {
  std::string name;
  bool operator==(const SymbolName&) const = default;
};

inline SymbolName operator""_symbol(const char* text, std::size_t length) {
  return SymbolName{std::string(text, length)};
}

namespace symbols {

// Whether `name` has a glyph or a vector drawing of its own.
bool isMapped(std::string_view name);
// Every mapped name, sorted.
std::vector<std::string> mappedNames();
// The text drawn for a glyph-backed symbol, empty for vector drawings.
std::string glyphText(std::string_view name);

}  // namespace symbols
}  // namespace platform::views
