/*
 * Opens the feedback page by handing its address, as a std::string, to the workspace.
 */
#include "PommelboxUI/Shared/FeedbackLink.h"

#include <string>

#include "Platform/AppKit/Workspace.h"

namespace pommelbox::FeedbackLink {

void open(platform::Workspace& workspace) { workspace.open(std::string(url)); }

}  // namespace pommelbox::FeedbackLink
