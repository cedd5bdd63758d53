#pragma once
// The input method's identifiers: its input source, its bundle, and which
// input sources are its own or English layouts. Part of the vocabulary the
// app and the input method share (IMEBridge/PommelIMEBridge.h, which
// includes this header), kept here below it so that the engine and typo
// correction can tell the input method's source by its identifier without
// the bridge's messages and settings, which build on the Korean layouts.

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
