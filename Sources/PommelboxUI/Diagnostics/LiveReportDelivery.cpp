/*
 * Carries out the report's three deliveries through the platform objects given at construction:
 * the save panel for files, the pasteboard for copies and the workspace for mail. Saving brings
 * the app forward, runs the panel through saveTextFile, and reveals the file when it was saved.
 */
#include "PommelboxUI/Diagnostics/LiveReportDelivery.h"

#include <stdexcept>

#include "Platform/AppKit/Pasteboard.h"
#include "Platform/AppKit/SavePanel.h"
#include "Platform/AppKit/Window.h"
#include "Platform/AppKit/Workspace.h"

namespace pommelbox {

LiveReportDelivery::LiveReportDelivery(Dependencies dependencies) : dependencies_(std::move(dependencies)) {
  // Every platform object is required, and so is a non-empty Downloads path; the check runs once,
  // here.
  if (!dependencies_.savePanel || !dependencies_.pasteboard || !dependencies_.workspace || !dependencies_.windows ||
      dependencies_.downloadsFolder.empty())
    throw std::invalid_argument(
        "LiveReportDelivery needs the save panel, pasteboard, workspace, windows and Downloads folder");
}

SaveFileResult LiveReportDelivery::saveFile(const std::string& suggestedName, const std::string& contents) {
  const platform::SavePanel::Request request{.nameFieldValue = suggestedName,
                                             .directory = dependencies_.downloadsFolder,
                                             .allowedContentTypes = {platform::SavePanel::plainTextType},
                                             .canCreateDirectories = true};
  // Bringing the app forward first keeps the panel from opening behind other windows.
  dependencies_.windows->activate();
  SaveFileResult result = saveTextFile(*dependencies_.savePanel, request, contents);
  // Only a saved file is revealed; a failed or other result is handed back unchanged.
  if (const auto* saved = std::get_if<SaveFileResult::Saved>(&result.value))
    dependencies_.workspace->activateFileViewerSelecting({saved->path});
  return result;
}

void LiveReportDelivery::copyToClipboard(const std::string& text) {
  // The pasteboard is cleared first, so the report string is the only thing left on it.
  dependencies_.pasteboard->clearContents();
  dependencies_.pasteboard->setString(text, platform::Pasteboard::typeString);
}

// The URL goes to the workspace as given.
void LiveReportDelivery::openMail(const std::string& url) { dependencies_.workspace->open(url); }

}  // namespace pommelbox
