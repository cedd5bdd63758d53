/*
 * Decides whether one version text is newer than another by splitting both into dot-separated
 * pieces and comparing them pair by pair. pieces() reads each piece as a saturated number plus a
 * suffix. compare() orders two pieces, leaving ties to compareSuffixes(). isNewer() walks the
 * longer list, padding the shorter one with plain zeros.
 */
#include "PommelboxCore/Update/VersionCompare.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace pommelbox::VersionCompare {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::int64_t saturatedNumber(std::string_view digits) {
  std::int64_t value = 0;
  for (char c : digits) {
    const int d = c - '0';
    // Stops before value * 10 + d could pass kMax, so a digit run too long for int64 comes back as
    // kMax rather than overflowing.
    if (value > (kMax - d) / 10) return kMax;
    value = value * 10 + d;
  }
  return value;
}

struct Piece {
  std::int64_t number = 0;
  std::string_view suffix;  // empty for a plain number
};

std::vector<Piece> pieces(std::string_view version) {
  std::vector<Piece> out;
  std::size_t at = 0;
  // Empty pieces are skipped, so "1..2" and "1.2." both read as 1 and 2, and an empty text has no
  // pieces at all.
  while (at <= version.size()) {
    const std::size_t dot = std::min(version.find('.', at), version.size());
    const std::string_view piece = version.substr(at, dot - at);
    at = dot + 1;
    if (piece.empty()) continue;
    std::size_t digits = 0;
    while (digits < piece.size() && isDigit(piece[digits])) ++digits;
    out.push_back({saturatedNumber(piece.substr(0, digits)), piece.substr(digits)});
  }
  return out;
}

// Natural order of two suffixes: runs of digits compare as numbers, other
// runs as bytes ("rc2" < "rc10", "alpha" < "beta" < "rc").
int compareSuffixes(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (isDigit(a[i]) && isDigit(b[j])) {
      std::size_t ie = i, je = j;
      while (ie < a.size() && isDigit(a[ie])) ++ie;
      while (je < b.size() && isDigit(b[je])) ++je;
      const std::int64_t x = saturatedNumber(a.substr(i, ie - i)), y = saturatedNumber(b.substr(j, je - j));
      if (x != y) return x < y ? -1 : 1;
      i = ie;
      j = je;
    } else {
      if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
      ++i;
      ++j;
    }
  }
  // When one suffix is a prefix of the other, the longer one is later: "-rc" comes before "-rc1".
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

int compare(const Piece& a, const Piece& b) {
  if (a.number != b.number) return a.number < b.number ? -1 : 1;
  if (a.suffix.empty() != b.suffix.empty()) return a.suffix.empty() ? 1 : -1;
  return compareSuffixes(a.suffix, b.suffix);
}

}  // namespace

bool isNewer(std::string_view candidate, std::string_view other) {
  const std::vector<Piece> a = pieces(candidate), b = pieces(other);
  for (std::size_t k = 0; k < std::max(a.size(), b.size()); ++k) {
    // For isNewer("1.2", "1.2.0-rc1") the third pair is a padded plain 0 against 0 with suffix
    // "-rc1", so the plain piece wins and the answer is true.
    const int c = compare(k < a.size() ? a[k] : Piece{}, k < b.size() ? b[k] : Piece{});
    if (c != 0) return c > 0;
  }
  return false;
}

}  // namespace pommelbox::VersionCompare
