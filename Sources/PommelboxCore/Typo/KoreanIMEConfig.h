#pragma once
// Which Korean layouts the input method offers, in which order, and the names
// under which settings store them.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PommelboxCore/Hangul/KoreanLayout.h"

namespace pommelbox {

class EnabledSourceListing;

namespace KoreanIMEConfig {

inline constexpr std::array<std::string_view, 2> defaultNames{"sebeolsik390", "dubeolsik"};

// "dubeolsik", "sebeolsik390" or "sebeolsikFinal"; any other layout is named
// after its type.
std::string name(const KoreanLayout& layout);

// The known names in order, each once; unknown names are skipped. A list
// that yields nothing falls back to the defaults (unless it was the defaults).
KoreanLayoutList layouts(const std::optional<std::vector<std::string>>& names);

// Moves the first layout named `primary` to the front.
KoreanLayoutList ordered(KoreanLayoutList layouts, const std::optional<std::string>& primary);

// The layouts of the enabled Korean sources (the defaults when there are
// none), with the primary first.
KoreanLayoutList load(const std::optional<std::string>& primary, const EnabledSourceListing& sources);

}  // namespace KoreanIMEConfig
}  // namespace pommelbox
