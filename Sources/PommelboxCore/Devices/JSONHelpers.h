#pragma once
// Helpers for reading outside JSON (profiler reports, manifests, our own
// files). For .cpp files only: it pulls in nlohmann-json.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/Foundation/Json.h"
#include "Platform/Foundation/Unicode.h"

namespace pommelbox {

// The document, or none when the bytes are not JSON or nest deeper than the
// platform reader allows (never throws).
inline std::optional<nlohmann::json> parseJSON(std::string_view bytes) { return platform::json::parse(bytes); }

// An object's member; null when `value` is not an object or lacks the key.
inline const nlohmann::json* jsonMember(const nlohmann::json& value, const char* key) {
  if (!value.is_object()) return nullptr;
  auto it = value.find(key);
  return it == value.end() ? nullptr : &*it;
}

// An array counts as an array of objects only when every element is one.
inline bool isArrayOfObjects(const nlohmann::json* value) {
  return value != nullptr && value->is_array() &&
         std::all_of(value->begin(), value->end(), [](const nlohmann::json& e) { return e.is_object(); });
}

// A JSON number that is a whole number within the signed 64-bit range.
inline std::optional<std::int64_t> jsonWholeNumber(const nlohmann::json& value) {
  if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
  if (value.is_number_unsigned()) {
    const auto u = value.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (value.is_number_float()) {
    const double d = value.get<double>();
    // 2^63 itself is out of range; every double below it converts exactly.
    if (!std::isfinite(d) || std::floor(d) != d || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
      return std::nullopt;
    return static_cast<std::int64_t>(d);
  }
  return std::nullopt;
}

// Stable sort by text in Unicode scalar order after canonical composition,
// which is how ordinary text comparison orders names.
template <class T, class Key>
void sortStablyByCanonicalText(std::vector<T>& items, Key key) {
  std::vector<std::string> keys;
  keys.reserve(items.size());
  for (const T& item : items) keys.push_back(platform::unicode::nfc(key(item)));
  std::vector<std::size_t> order(items.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // UTF-8 byte order is code-point order.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  std::vector<T> sorted;
  sorted.reserve(items.size());
  for (std::size_t i : order) sorted.push_back(std::move(items[i]));
  items = std::move(sorted);
}

}  // namespace pommelbox
