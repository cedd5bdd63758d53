#pragma once
// What the three Finder request URLs share: the scheme, the query items of
// a URL of ours, and the test every path in a request must pass.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/Url.h"

namespace pommelbox::FinderRequestURL {

inline constexpr const char* scheme = "pommelbox";

// "pommelbox://<host>?<items>", the items percent-encoded so that every
// path, with "%", "&", "=", "#", "+", spaces or any non-ASCII character in
// it, parses back as it was; none when the parts form no URL.
std::optional<std::string> build(std::string_view host, const std::vector<platform::QueryItem>& items);

// The query items of a URL whose scheme is "pommelbox" and whose host is
// `host`, both exactly as written in lower case. None for any other URL,
// one that does not parse, or one without a query; an empty query has no
// items.
std::optional<std::vector<platform::QueryItem>> queryItems(std::string_view url, std::string_view host);

// The value of the first item of that name; none when there is none or it
// has no value.
std::optional<std::string> firstValue(const std::vector<platform::QueryItem>& items, std::string_view name);

// An absolute UTF-8 path with no control or format character (line breaks, tabs,
// NUL, zero-width and bidirectional marks…), which could hide what the
// path names from whoever sees it.
bool isPlainAbsolutePath(std::string_view path);

}  // namespace pommelbox::FinderRequestURL
