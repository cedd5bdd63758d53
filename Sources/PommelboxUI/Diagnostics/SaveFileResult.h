#pragma once
// Saving a text through the save panel, with an outcome for each way it can
// end: the path written, the user cancelling, or a write that failed (so a
// failure is never taken for a cancel, nor a cancel for a failure).

#include <string>
#include <variant>

#include "Platform/AppKit/SavePanel.h"

namespace pommelbox {

struct SaveFileResult {
  struct Saved {
    std::string path;
    bool operator==(const Saved&) const = default;
  };
  struct Cancelled {
    bool operator==(const Cancelled&) const = default;
  };
  struct Failed {
    std::string reason;  // what the file system said, for the log
    bool operator==(const Failed&) const = default;
  };
  std::variant<Saved, Cancelled, Failed> value;

  bool operator==(const SaveFileResult&) const = default;
};

// Runs the panel with `request` and writes `contents` to the chosen path in
// one step (the old file, if any, stays whole until the new one replaces
// it). Nothing is written when the user cancels.
SaveFileResult saveTextFile(platform::SavePanel& panel, const platform::SavePanel::Request& request,
                            const std::string& contents);

}  // namespace pommelbox
