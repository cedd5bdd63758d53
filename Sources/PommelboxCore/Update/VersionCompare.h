#pragma once
// Orders version texts such as "1.10", "2.0-rc1" and "1.2.3".

#include <string_view>

namespace pommelbox::VersionCompare {

// True exactly when `candidate` is strictly newer than `other`. Versions are
// split at "."; each piece is read as its leading digits (a value too large
// saturates) followed by an optional suffix. Pieces compare by number; on a
// tie a piece with a suffix (a pre-release such as "0-rc1") comes before the
// plain number, and two suffixes compare with their digit runs as numbers.
// A missing piece counts as a plain 0, so "1.2" equals "1.2.0".
bool isNewer(std::string_view candidate, std::string_view other);

}  // namespace pommelbox::VersionCompare
