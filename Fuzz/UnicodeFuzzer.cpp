// Every text the product handles (typed words, file names, clipboard items)
// may be ill-formed UTF-8. The helpers must keep offsets inside the text,
// return well-formed UTF-8, and round-trip text that is well-formed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Platform/Foundation/Unicode.h"

namespace {
// True only when the piece's bytes lie wholly inside the text's own buffer, judged by address, so
// an equal copy held elsewhere fails.
bool inside(std::string_view piece, std::string_view text) {
  return piece.data() >= text.data() && piece.data() + piece.size() <= text.data() + text.size();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace platform::unicode;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Taken once from the raw input; the repair check and the round-trip checks below hinge on it.
  const bool valid = isValidUtf8(text);

  const std::string repaired = repairedUtf8(text);
  // Repair must return well-formed text always, the same bytes for well-formed input, and
  // different bytes for anything ill-formed.
  if (!isValidUtf8(repaired) || valid != (repaired == text)) std::abort();
  for (const std::string& out : {nfc(text), nfd(text), lowercased(text), uppercased(text), caseFolded(text)}) {
    if (!isValidUtf8(out)) std::abort();
  }
  // NFC applied twice must equal NFC once, and NFD must keep the text canonically equal.
  if (nfc(nfc(text)) != nfc(text) || !canonicallyEqual(text, nfd(text))) std::abort();

  const auto clusters = graphemes(text);
  if (clusters.size() != graphemeCount(text)) std::abort();
  std::size_t covered = 0;
  for (auto cluster : clusters) {
    // Each cluster must start exactly where the previous one ended, so together with the end check
    // the clusters tile the text with no gap or overlap.
    if (cluster.empty() || cluster.data() != text.data() + covered) std::abort();
    covered += cluster.size();
  }
  if (covered != text.size()) std::abort();
  // Counts 0, 1 and 3 try an empty prefix, a single cluster and a count that may run past the
  // clusters there are.
  for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{3}}) {
    const auto prefix = graphemePrefix(text, n);
    if (prefix.data() != text.data() || prefix.size() > text.size()) std::abort();
  }
  for (auto line : lines(text)) {
    if (line.empty() || !inside(line, text)) std::abort();
  }

  const std::size_t units = utf16Length(text);
  if (toUtf16(text).size() != units) std::abort();
  // Goes one byte past the end to test an out-of-range offset; mapping to UTF-16 and back may only
  // move an offset earlier, never past where it began.
  for (std::size_t b = 0; b <= text.size() + 1; ++b) {
    const std::size_t u = utf16Offset(text, b);
    if (u > units) std::abort();
    const std::size_t back = byteOffset(text, u);
    if (back > text.size() || back > b) std::abort();
  }
  // Offsets past the end clamp to the end in both directions.
  if (byteOffset(text, units + 1) != text.size() || utf16Offset(text, text.size()) != units) std::abort();

  const std::u32string points = toUtf32(text);
  if (!isValidUtf8(fromUtf16(toUtf16(text))) || !isValidUtf8(fromUtf32(points))) std::abort();
  if (valid && (fromUtf16(toUtf16(text)) != text || fromUtf32(points) != text)) std::abort();
  if (isAscii(text) && (!valid || units != text.size())) std::abort();
  for (char32_t cp : points) {
    (void)isLetter(cp);
    (void)isNumber(cp);
    (void)isWhitespace(cp);
    const int digit = decimalDigitValue(cp);
    // -1 is the only non-digit answer; a digit gives 0 to 9.
    if (digit < -1 || digit > 9) std::abort();
  }
  return 0;
}
