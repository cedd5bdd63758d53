#pragma once
// The interface library's own version. Updates compare the app's version
// (its bundle's, or "dev"), never this one.

namespace pommelbox {

inline constexpr const char* pommelboxUIVersion = "0.2.0";

}  // namespace pommelbox
