#pragma once
// Whether a pasteboard change is recorded in the clipboard history: pure
// decisions over the pasteboard's types, the frontmost app and the text.

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace pommelbox {

enum class ClipboardSkip { concealed, excludedApp, notText, empty, tooLarge };

struct ClipboardPolicy {
  std::set<std::string> excludedApps;  // bundle identifiers, matched exactly
  long long maxBytes = 204800;         // largest text recorded, in UTF-8 bytes

  // Asked before the text is read, so concealed data is never even read.
  std::optional<ClipboardSkip> skipBeforeReading(const std::vector<std::string>& types,
                                                 const std::optional<std::string>& frontmostBundleID) const;
  std::optional<ClipboardSkip> skipAfterReading(std::string_view text) const;

  static const std::set<std::string>& concealedTypes();
  static const std::set<std::string>& textTypes();
  static const std::vector<std::string>& defaultExcludedApps();
};

}  // namespace pommelbox
