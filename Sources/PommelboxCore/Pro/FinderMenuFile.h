#pragma once
// The file through which the app tells its sandboxed Finder extension which
// menu items are switched off: "finder-menu" in the app's Application
// Support folder, UTF-8 text holding the raw values of the switched-off
// items, sorted, one per line, separated by a single line feed with none
// after the last; no item switched off is an empty file. The app writes it
// at start and on every change of the switches; the extension reads it
// whenever it builds a menu and hides the items listed. A missing file
// hides nothing.
//
// The file is replaced in one rename, so the reader in the other process
// sees the old content or the new, never a mixture.

#include <string>
#include <string_view>

#include "Platform/Foundation/Result.h"
#include "PommelboxCore/Pro/FinderMenuItem.h"

namespace pommelbox::FinderMenuFile {

inline constexpr const char* fileName = "finder-menu";

// "<applicationSupport>/Pommelbox/finder-menu".
std::string url(const std::string& applicationSupport);

// The file's content for this set.
std::string contents(const FinderMenuItems& disabled);
// The items a content lists. Pieces between line breaks of any kind (LF,
// CR, CR LF, VT, FF, U+0085, U+2028, U+2029), with tabs and space
// separators (no-break and ideographic spaces too) trimmed at both ends,
// count when they are exactly a raw value; other words, other letter case
// and blank lines are ignored. A byte-order mark at the start is skipped.
// Text that is not UTF-8 lists nothing. The Finder extension reads the file
// by the same rules, so both see one set in one file.
FinderMenuItems items(std::string_view content);

// Creates the folder when needed and replaces the file, unless it holds
// this content already. Fails when the folder cannot be made or the file
// cannot be written; the earlier file is then as it was.
platform::Result<> write(const FinderMenuItems& disabled, const std::string& path);
// Never fails: a missing or unreadable file lists nothing.
FinderMenuItems read(const std::string& path);

}  // namespace pommelbox::FinderMenuFile
