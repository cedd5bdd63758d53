/*
 * Lists the three scroll directions and their raw texts; toRaw indexes its table by the enum's
 * value.
 */
#pragma once
// The wanted scroll direction of a mouse or trackpad.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "PommelboxCore/Text/RawValue.h"

namespace pommelbox {

enum class ScrollDirection : std::uint8_t { system, natural, traditional };

inline constexpr std::array<ScrollDirection, 3> allScrollDirections{ScrollDirection::system, ScrollDirection::natural,
                                                                    ScrollDirection::traditional};

constexpr std::string_view toRaw(ScrollDirection d) {
  constexpr std::array<std::string_view, 3> raw{"system", "natural", "traditional"};
  // The index relies on system, natural and traditional being 0, 1 and 2, in the table's order.
  return raw[static_cast<std::size_t>(d)];
}

template <>
inline std::optional<ScrollDirection> fromRaw<ScrollDirection>(std::string_view raw) {
  return fromRawAmong(allScrollDirections, raw);
}

}  // namespace pommelbox
