#pragma once
// The read-only list of the Mac's enabled keyboard input sources in the
// switching pane: each row shows the source's label badge, its name and
// identifier (which the user can select and copy), a pill on the source in
// use and a note on one that cannot be selected. It shows the sources it is
// given, as the switching model publishes them, and changes nothing.

#include <optional>
#include <string>
#include <vector>

#include "Platform/Views/View.h"
#include "PommelboxCore/InputSources/InputSourceInfo.h"

namespace pommelbox {

// The sources in their order; `currentSourceID` marks the one in use.
platform::views::View SourcesSection(const std::vector<InputSourceInfo>& sources,
                                     const std::optional<std::string>& currentSourceID);

// One source's row.
platform::views::View SourceRow(const InputSourceInfo& source, bool isCurrent);

}  // namespace pommelbox
