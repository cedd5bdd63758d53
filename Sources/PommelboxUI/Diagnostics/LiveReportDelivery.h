#pragma once
// Delivers the diagnostic report through the save panel, the general
// pasteboard and the workspace.

#include <memory>
#include <string>

#include "PommelboxUI/Diagnostics/ReportDelivering.h"

namespace platform {
class Pasteboard;
class SavePanel;
class WindowServer;
class Workspace;
}  // namespace platform

namespace pommelbox {

class LiveReportDelivery final : public ReportDelivering {
 public:
  struct Dependencies {
    std::shared_ptr<platform::SavePanel> savePanel;
    std::shared_ptr<platform::Pasteboard> pasteboard;
    std::shared_ptr<platform::Workspace> workspace;
    std::shared_ptr<platform::WindowServer> windows;  // to bring the app forward for the panel
    // The user's Downloads folder, where the panel proposes the report.
    std::string downloadsFolder;
  };
  explicit LiveReportDelivery(Dependencies dependencies);

  // Proposes the name in the Downloads folder, as plain text, with the user
  // free to make a folder; the app comes forward for the panel. A saved file
  // is shown in the file browser.
  SaveFileResult saveFile(const std::string& suggestedName, const std::string& contents) override;
  void copyToClipboard(const std::string& text) override;
  // Whether a mail application took it is not reported.
  void openMail(const std::string& url) override;

 private:
  Dependencies dependencies_;
};

}  // namespace pommelbox
