/*
 * Builds the mailto link that opens a bug report and the file name a saved report is offered
 * under.
 */
#include "PommelboxCore/Diagnostics/BugReportMail.h"

#include "Platform/Foundation/Url.h"

namespace pommelbox::BugReportMail {

std::optional<std::string> composeURL(const std::string& appVersion) {
  platform::UrlComponents url;
  url.scheme = "mailto";
  url.path = recipient;
  url.queryItems = std::vector<platform::QueryItem>{
      {"subject", "포멜박스 버그 리포트 (" + appVersion + ")"},
      {"body", "어떤 문제가 있었는지 한두 줄 적고, 클립보드에 복사된 리포트를 이 아래에 붙여넣어 주세요 (⌘V).\n\n"},
  };
  // The builder's result is passed through unchanged, so an empty optional reaches the caller.
  return url.string();
}

std::string suggestedFileName(const std::string& date) { return "Pommelbox-report-" + date + ".txt"; }

}  // namespace pommelbox::BugReportMail
