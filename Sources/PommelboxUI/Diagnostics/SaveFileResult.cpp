#include "PommelboxUI/Diagnostics/SaveFileResult.h"

#include "Platform/Foundation/Files.h"

namespace pommelbox {

SaveFileResult saveTextFile(platform::SavePanel& panel, const platform::SavePanel::Request& request,
                            const std::string& contents) {
  const std::optional<std::string> path = panel.runModal(request);
  if (!path) return {SaveFileResult::Cancelled{}};
  std::string error;
  // A document the user keeps, readable as any other of theirs.
  if (!platform::files::writeAtomically(*path, contents, 0644, &error))
    return {SaveFileResult::Failed{error.empty() ? "cannot write " + *path : error}};
  return {SaveFileResult::Saved{*path}};
}

}  // namespace pommelbox
