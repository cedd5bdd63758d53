/*
 * Forwards both pasteboard queries to the shared platform pasteboard and adds no logic of its own.
 */
#include "PommelboxCore/WindowsKeys/LivePasteboard.h"

#include "Platform/AppKit/Pasteboard.h"

namespace pommelbox {

std::int64_t LivePasteboard::changeCount() const { return pasteboard_->changeCount(); }

bool LivePasteboard::containsFileURLs() const { return pasteboard_->containsFileURLs(); }

}  // namespace pommelbox
