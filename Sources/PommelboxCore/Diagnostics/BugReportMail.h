#pragma once
// The mail link that opens a bug report to the maker's support address, and
// the file name a saved report is offered under.

#include <optional>
#include <string>

namespace pommelbox::BugReportMail {

inline constexpr const char* recipient = "support@pommelfield.net";

// "mailto:<recipient>?subject=…&body=…" with percent-encoded values.
std::optional<std::string> composeURL(const std::string& appVersion);
// "Pommelbox-report-<date>.txt"; the app passes "yyyyMMdd-HHmmss".
std::string suggestedFileName(const std::string& date);

}  // namespace pommelbox::BugReportMail
