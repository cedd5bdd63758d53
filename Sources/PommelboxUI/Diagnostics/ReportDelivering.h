#pragma once
// Hands a finished diagnostic report to the user: saved where they choose,
// copied, or with a mail to the maker opened.

#include <string>

#include "PommelboxUI/Diagnostics/SaveFileResult.h"

namespace pommelbox {

class ReportDelivering {
 public:
  virtual ~ReportDelivering() = default;
  // Lets the user choose where to save `contents` as a plain-text file,
  // proposing `suggestedName`; the outcome tells a cancel from a failure.
  virtual SaveFileResult saveFile(const std::string& suggestedName, const std::string& contents) = 0;
  // Replaces the general pasteboard's content with the text.
  virtual void copyToClipboard(const std::string& text) = 0;
  // Opens a mailto URL in the user's mail application.
  virtual void openMail(const std::string& url) = 0;
};

// Delivers nothing and shows nothing, a save counting as cancelled: for
// code that must touch nothing of the system, such as a test.
class NoReportDelivery final : public ReportDelivering {
 public:
  SaveFileResult saveFile(const std::string&, const std::string&) override { return {SaveFileResult::Cancelled{}}; }
  void copyToClipboard(const std::string&) override {}
  void openMail(const std::string&) override {}
};

}  // namespace pommelbox
