#pragma once
// Enumerations stored by raw text: each one defines `toRaw(x)` next to its
// type and specialises `fromRaw<T>(text)`, which gives none for any text
// that is not exactly one of its raw values.

#include <iterator>
#include <optional>
#include <string_view>
#include <type_traits>

namespace pommelbox {

template <class T>
std::optional<T> fromRaw(std::string_view raw);

// The case of `all` whose raw text this is: the usual body of a fromRaw
// specialisation, given the list of every case.
template <class Cases>
auto fromRawAmong(const Cases& all, std::string_view raw) -> std::optional<std::decay_t<decltype(*std::begin(all))>> {
  for (const auto& value : all) {
    if (toRaw(value) == raw) return value;
  }
  return std::nullopt;
}

}  // namespace pommelbox
