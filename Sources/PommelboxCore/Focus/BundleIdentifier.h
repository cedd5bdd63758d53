#pragma once
// Bundle identifiers are made of ASCII letters, digits, "-" and ".", so
// comparing them without regard to case is ASCII case folding: no table,
// no allocation, cheap enough for an event tap's callback.

#include <algorithm>
#include <string_view>

namespace pommelbox::BundleIdentifier {

constexpr char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr bool equalIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

inline constexpr std::string_view finder = "com.apple.finder";

}  // namespace pommelbox::BundleIdentifier
