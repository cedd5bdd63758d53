#include "PommelboxCore/Diagnostics/BugReportMail.h"

#include <string_view>

namespace pommelbox::BugReportMail {

namespace {

// The characters a query may hold as they are, less the ones that would cut
// a value short or be read as a space ("&", "=", "+", "#").
bool keptInQueryValue(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("-._~!$'()*,;:@/?").find(static_cast<char>(c)) != std::string_view::npos;
}

std::string percentEncoded(std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (keptInQueryValue(c)) {
      out += ch;
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 0x0F];
    }
  }
  return out;
}

}  // namespace

std::optional<std::string> composeURL(const std::string& appVersion) {
  const std::string subject = "포멜박스 버그 리포트 (" + appVersion + ")";
  const std::string body =
      "어떤 문제가 있었는지 한두 줄 적고, 클립보드에 복사된 리포트를 이 아래에 붙여넣어 주세요 (⌘V).\n\n";
  return std::string("mailto:") + recipient + "?subject=" + percentEncoded(subject) +
         "&body=" + percentEncoded(body);
}

std::string suggestedFileName(const std::string& date) { return "Pommelbox-report-" + date + ".txt"; }

}  // namespace pommelbox::BugReportMail
