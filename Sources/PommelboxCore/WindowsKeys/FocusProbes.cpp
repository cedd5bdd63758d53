/*
 * Answers the focus probes by reading the focused element's role and matching it against a fixed
 * list of roles.
 */
#include "PommelboxCore/WindowsKeys/FocusProbes.h"

#include <algorithm>

#include "PommelboxCore/Focus/FocusedElementReader.h"

namespace pommelbox {

namespace {

template <std::size_t N>
bool isAmong(const std::array<std::string_view, N>& roles, std::optional<std::string_view> role) {
  // Matching is exact and case-sensitive, by plain string comparison.
  return role && std::find(roles.begin(), roles.end(), *role) != roles.end();
}

}  // namespace

bool FileViewRoles::isFileView(std::optional<std::string_view> role) { return isAmong(file, role); }

bool LiveTextEditingProbe::isTextEditingFocused() { return TextEditingRoles::isText(reader_->role()); }

bool LiveFileViewProbe::isFileViewFocused() { return FileViewRoles::isFileView(reader_->role()); }

}  // namespace pommelbox
