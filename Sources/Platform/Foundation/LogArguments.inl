#pragma once
#include <sstream>
#include <type_traits>

namespace platform {
namespace detail {
template <class T>
std::string logText(const T& value) {
  if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    return std::string(std::string_view(value));
  } else if constexpr (std::is_same_v<T, bool>) {
    return value ? "true" : "false";
  } else {
    std::ostringstream out;
    out << value;
    return out.str();
  }
}
}  // namespace detail

template <class T>
LogArgument pub(const T& value) { return {detail::logText(value), false}; }
template <class T>
LogArgument priv(const T& value) { return {detail::logText(value), true}; }
}  // namespace platform
