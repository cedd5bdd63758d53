/*
 * Replaces a pasteboard's contents with one plain string, clearing the old contents before it sets
 * the text.
 */
#include "PommelboxCore/Pro/PasteboardTextCopier.h"

#include "Platform/AppKit/Pasteboard.h"

namespace pommelbox {

PasteboardTextCopier::PasteboardTextCopier(std::shared_ptr<platform::Pasteboard> pasteboard)
    : pasteboard_(std::move(pasteboard)) {}

void PasteboardTextCopier::copy(const std::string& text) const {
  pasteboard_->clearContents();
  pasteboard_->setString(text, platform::Pasteboard::typeString);
}

}  // namespace pommelbox
