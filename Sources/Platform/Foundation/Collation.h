#pragma once
// Ordering of names as a file browser shows them ("localized standard"
// order): letters compared by the user's locale without regard to case,
// runs of digits by their numeric value ("Speaker 2" before "Speaker 10").

#include <string_view>

namespace platform::collation {

// Negative, zero or positive as `a` sorts before, with or after `b` in the
// default locale. Texts that differ only in case compare equal.
int localizedStandardCompare(std::string_view a, std::string_view b);

}  // namespace platform::collation
