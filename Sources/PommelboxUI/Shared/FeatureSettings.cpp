/*
 * Implements the shared settings rules. The Boolean setting decodes through boolValue. The
 * exclusion list is edited by returning new lists, and entries are matched after NFC normalisation
 * and case folding.
 */
#include "PommelboxUI/Shared/FeatureSettings.h"

#include <algorithm>

#include "Platform/Foundation/Unicode.h"
#include "PommelboxCore/Storage/TextRules.h"
#include "PommelboxCore/WindowsKeys/WindowsKeysContext.h"

namespace pommelbox::feature_settings {

platform::SettingDefinition<bool> boolean(std::string key, bool defaultValue) {
  return {.key = std::move(key), .defaultValue = defaultValue, .decode = [](const platform::PlistValue& value) {
            return value.boolValue();
          }};
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  // Normalising to NFC before folding makes a precomposed letter match the same letter written
  // with a combining mark.
  return platform::unicode::caseFolded(platform::unicode::nfc(a)) ==
         platform::unicode::caseFolded(platform::unicode::nfc(b));
}

std::vector<std::string> defaultExcludedBundleIDs() {
  return {WindowsKeysContext::defaultExcludedBundleIDs.begin(), WindowsKeysContext::defaultExcludedBundleIDs.end()};
}

std::optional<std::vector<std::string>> addingExcluded(const std::vector<std::string>& list,
                                                       std::string_view bundleID) {
  // The trimmed view points into bundleID's storage and becomes a string of its own only at
  // emplace_back.
  const std::string_view trimmed = text_rules::trimmingWhitespaceAndNewlines(bundleID);
  if (trimmed.empty()) return std::nullopt;
  // The trimmed identifier is compared, so " com.Example.App " is refused when "com.example.app"
  // is already listed.
  if (std::any_of(list.begin(), list.end(), [&](const std::string& e) { return equalIgnoringCase(e, trimmed); })) {
    return std::nullopt;
  }
  std::vector<std::string> next = list;
  // The result is a copy with one entry added at the end; the caller's list is left as it was.
  next.emplace_back(trimmed);
  return next;
}

std::vector<std::string> removingIgnoringCase(std::vector<std::string> list, std::string_view bundleID) {
  // The argument is matched untrimmed. When nothing matches, the list comes back unchanged.
  std::erase_if(list, [&](const std::string& e) { return equalIgnoringCase(e, bundleID); });
  return list;
}

}  // namespace pommelbox::feature_settings
