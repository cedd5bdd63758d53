#pragma once
// The one folding used for stored names, query terms and the paths compared
// during a query: ASCII letters lowered byte-wise; anything else decoded
// (U+FFFD for bad sequences), lower-cased with the full Unicode mapping and
// composed to NFC.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pommelbox {

using Bytes = std::vector<std::uint8_t>;

namespace name_normalizer {

// Appends the folded bytes; true when they differ from the input.
bool foldAppend(std::string_view bytes, Bytes& out);
Bytes fold(std::string_view text);
// The folded bytes read back as text (U+FFFD for anything invalid).
std::string foldedText(std::string_view text);

}  // namespace name_normalizer
}  // namespace pommelbox
