#pragma once
// Maps the platform's Korean input-source identifiers to layouts.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PommelboxCore/Hangul/KoreanLayout.h"

namespace pommelbox {

class EnabledSourceListing;

namespace KoreanLayoutCatalog {

inline constexpr std::string_view dubeolsikID = "com.apple.inputmethod.Korean.2SetKorean";
inline constexpr std::string_view sebeolsik390ID = "com.apple.inputmethod.Korean.390Sebulshik";
inline constexpr std::string_view sebeolsikFinalID = "com.apple.inputmethod.Korean.3SetKorean";

// The layouts of the given sources, in their order, each at most once;
// sources that are no Korean layout are skipped.
KoreanLayoutList layouts(const std::vector<std::string>& sourceIDs);
// Asked at every key press by typo correction: looks up without allocating.
std::optional<KoreanLayoutRef> layout(std::optional<std::string_view> sourceID);
// The layouts of the enabled keyboard input sources, asked afresh each call.
KoreanLayoutList enabledLayouts(const EnabledSourceListing& sources);

}  // namespace KoreanLayoutCatalog
}  // namespace pommelbox
