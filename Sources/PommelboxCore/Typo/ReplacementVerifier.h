#pragma once
// The last check before typo correction erases anything: does the text
// before the caret show what the replacement expects, and how many
// characters does that make to erase?

#include <optional>

#include "PommelboxCore/Typo/ScreenSnippet.h"
#include "PommelboxCore/Typo/TypoSession.h"

namespace pommelbox::ReplacementVerifier {

// Characters before the caret the corrector reads.
inline constexpr int window = 100;

// The number of user-perceived characters to erase; none when the screen
// does not show what is expected (and always for `none`).
std::optional<int> deleteCount(const ScreenExpectation& expectation, const ScreenSnippet& screenBefore);

}  // namespace pommelbox::ReplacementVerifier
