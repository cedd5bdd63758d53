#pragma once
// The catalogue of the app's texts: one key per text, named after it. A key's
// raw value is its name, which is also the key of its entry in the text
// tables. The keys themselves are listed in L10nKeys.inl.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "Platform/Foundation/Format.h"
#include "PommelboxCore/Text/RawValue.h"

namespace pommelbox::L10n {

enum class Key : std::uint16_t {
#define POMMELBOX_L10N_KEY(name) name,
#include "PommelboxUI/L10n/L10nKeys.inl"
#undef POMMELBOX_L10N_KEY
};

inline constexpr std::size_t keyCount = 0
// NOLINTNEXTLINE(bugprone-macro-parentheses): each key adds a term to the sum; "0 (+1)" would be a call.
#define POMMELBOX_L10N_KEY(name) +1
#include "PommelboxUI/L10n/L10nKeys.inl"
#undef POMMELBOX_L10N_KEY
    ;

// Every key, in catalogue order.
extern const std::array<Key, keyCount> allKeys;

constexpr std::size_t index(Key key) { return static_cast<std::size_t>(key); }

// The kinds of the arguments a key's text is filled with, in order. Empty for
// the keys whose texts are shown as they stand (and never formatted).
std::span<const platform::FormatArgument::Kind> formatArguments(Key key);

}  // namespace pommelbox::L10n

namespace pommelbox {

std::string_view toRaw(L10n::Key key);
template <>
std::optional<L10n::Key> fromRaw<L10n::Key>(std::string_view raw);

}  // namespace pommelbox

template <>
struct std::hash<pommelbox::L10n::Key> {
  std::size_t operator()(pommelbox::L10n::Key key) const noexcept {
    return std::hash<std::string_view>{}(pommelbox::toRaw(key));
  }
};
