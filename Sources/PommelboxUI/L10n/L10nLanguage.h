#pragma once
// The two languages the app's texts come in. English is the fallback for
// everything; the order of `allL10nLanguages` is the order in which language
// detection tries them.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "PommelboxCore/Text/RawValue.h"

namespace pommelbox {

enum class L10nLanguage : std::uint8_t { ko, en };

inline constexpr std::array<L10nLanguage, 2> allL10nLanguages{L10nLanguage::ko, L10nLanguage::en};

// "ko" and "en": the raw value, also the language's code.
constexpr std::string_view toRaw(L10nLanguage language) { return language == L10nLanguage::ko ? "ko" : "en"; }
constexpr std::string_view code(L10nLanguage language) { return toRaw(language); }

template <>
inline std::optional<L10nLanguage> fromRaw<L10nLanguage>(std::string_view raw) {
  return fromRawAmong(allL10nLanguages, raw);
}

}  // namespace pommelbox

template <>
struct std::hash<pommelbox::L10nLanguage> {
  std::size_t operator()(pommelbox::L10nLanguage language) const noexcept {
    return std::hash<std::string_view>{}(pommelbox::toRaw(language));
  }
};
