#pragma once
// Enumerations stored by raw text: each one defines `toRaw(x)` next to its
// type and specialises `fromRaw<T>(text)`, which gives none for any text
// that is not exactly one of its raw values.

#include <optional>
#include <string_view>

namespace pommelbox {

template <class T>
std::optional<T> fromRaw(std::string_view raw);

}  // namespace pommelbox
