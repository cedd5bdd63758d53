#include "PommelboxUI/Diagnostics/SaveFileResult.h"

#include "Platform/Foundation/Files.h"

namespace pommelbox {

SaveFileResult saveTextFile(platform::SavePanel& panel, const platform::SavePanel::Request& request,
                            const std::string& contents) {
  const std::optional<std::string> path = panel.runModal(request);
  if (!path) return {SaveFileResult::Cancelled{}};
  // A document the user keeps, readable as any other of theirs.
  if (const platform::Result<> written = platform::files::writeAtomically(*path, contents, 0644); !written)
    return {SaveFileResult::Failed{written.error().message}};
  return {SaveFileResult::Saved{*path}};
}

}  // namespace pommelbox
