#pragma once
// Rules the keyboard features' controllers share for their settings: a
// Boolean that only a stored Boolean sets, and the list of apps in which a
// feature stays out of the way (by default the terminals), kept free of
// entries that differ only in case.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/Setting.h"

namespace pommelbox::feature_settings {

// A value of any other kind ("YES", 1) reads as the default.
platform::SettingDefinition<bool> boolean(std::string key, bool defaultValue);

// Equal after full Unicode case folding ("STRASSE" and "straße").
bool equalIgnoringCase(std::string_view a, std::string_view b);

// The terminals, as the Windows keys and typo correction both start with.
std::vector<std::string> defaultExcludedBundleIDs();
// The list with the identifier, trimmed of white space and newlines, at its
// end; none when the trimmed identifier is empty or listed ignoring case.
std::optional<std::vector<std::string>> addingExcluded(const std::vector<std::string>& list, std::string_view bundleID);
// The list without every entry equal to `text` (as given, not trimmed)
// ignoring case: an excluded app, an exception word.
std::vector<std::string> removingIgnoringCase(std::vector<std::string> list, std::string_view bundleID);

}  // namespace pommelbox::feature_settings
