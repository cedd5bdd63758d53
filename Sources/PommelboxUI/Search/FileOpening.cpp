/*
 * Forwards opening and revealing a path to the shared workspace; reveal passes a selection of that
 * one path.
 */
#include "PommelboxUI/Search/FileOpening.h"

#include <utility>

#include "Platform/AppKit/Workspace.h"

namespace pommelbox {

LiveFileOpener::LiveFileOpener(std::shared_ptr<platform::Workspace> workspace) : workspace_(std::move(workspace)) {}

void LiveFileOpener::open(const std::string& path) { workspace_->openFile(path); }

void LiveFileOpener::reveal(const std::string& path) { workspace_->activateFileViewerSelecting({path}); }

}  // namespace pommelbox
