#pragma once
// The vocabulary the app and the input method share: the identifiers by which
// every part of the product recognises the program's own input method, and
// the test for a plain English layout.

#include <optional>
#include <string_view>

namespace pommelbox::PommelIMEBridge {

inline constexpr std::string_view inputSourceID = "net.pommelfield.pommelbox.inputmethod.Korean";
// Also the name of the defaults domain the two programs share.
inline constexpr std::string_view bundleID = inputSourceID;
inline constexpr std::string_view sourceIDPrefix = "net.pommelfield.pommelbox.inputmethod";
inline constexpr std::string_view bundleFileName = "PommelboxIME.app";

bool isIMESource(std::optional<std::string_view> sourceID);
// ABC, any US layout, British, Australian or Canadian.
bool isEnglishSource(std::string_view sourceID);

}  // namespace pommelbox::PommelIMEBridge
