#include "PommelboxCore/Search/NameNormalizer.h"

#include "Platform/Foundation/Unicode.h"

namespace pommelbox::name_normalizer {

bool foldAppend(std::string_view bytes, Bytes& out) {
  if (platform::unicode::isAscii(bytes)) {
    const std::size_t at = out.size();
    out.resize(at + bytes.size());
    std::uint8_t* dst = out.data() + at;
    bool changed = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const auto c = static_cast<std::uint8_t>(bytes[i]);
      const bool upper = c >= 'A' && c <= 'Z';
      changed |= upper;
      dst[i] = upper ? static_cast<std::uint8_t>(c | 0x20) : c;
    }
    return changed;
  }
  const std::string folded = platform::unicode::nfc(platform::unicode::lowercased(bytes));
  out.insert(out.end(), folded.begin(), folded.end());
  return folded != bytes;
}

Bytes fold(std::string_view text) {
  Bytes out;
  foldAppend(text, out);
  return out;
}

std::string foldedText(std::string_view text) {
  Bytes bytes;
  foldAppend(text, bytes);
  // Both paths of the folding produce valid UTF-8 (bad input comes back as
  // U+FFFD), so the bytes are already the decoded text.
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace pommelbox::name_normalizer
