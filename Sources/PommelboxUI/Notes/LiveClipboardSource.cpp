/*
 * Passes the clipboard source's calls straight to the pasteboard and workspace given at
 * construction. Reading asks only for the plain string type. Writing clears the pasteboard before
 * setting the text, then answers the change count that results, which the watcher keeps so that it
 * can skip its own copy.
 */
#include "PommelboxUI/Notes/LiveClipboardSource.h"

#include "Platform/AppKit/Pasteboard.h"
#include "Platform/AppKit/Workspace.h"

namespace pommelbox {

LiveClipboardSource::LiveClipboardSource(std::shared_ptr<platform::Pasteboard> pasteboard,
                                         std::shared_ptr<platform::Workspace> workspace)
    : pasteboard_(std::move(pasteboard)), workspace_(std::move(workspace)) {}

std::int64_t LiveClipboardSource::changeCount() const { return pasteboard_->changeCount(); }

std::vector<std::string> LiveClipboardSource::types() const { return pasteboard_->types(); }

std::optional<std::string> LiveClipboardSource::readString() const {
  return pasteboard_->stringForType(platform::Pasteboard::typeString);
}

FrontmostApp LiveClipboardSource::frontmostApp() const {
  const std::optional<platform::RunningApplication> app = workspace_->frontmostApplication();
  // With no application in front, the answer is a default FrontmostApp.
  if (!app) return {};
  return {app->bundleIdentifier, app->localizedName};
}

std::int64_t LiveClipboardSource::write(const std::string& text) {
  pasteboard_->clearContents();
  pasteboard_->setString(text, platform::Pasteboard::typeString);
  // The count is read after both writes, so it is the one that belongs to this text.
  return pasteboard_->changeCount();
}

}  // namespace pommelbox
