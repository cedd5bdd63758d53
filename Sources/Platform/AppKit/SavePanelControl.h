#pragma once
// The control face of the save panel: how tests play the user choosing.
// Included by tests and by the stand-in itself, never by product code.

#include "Platform/AppKit/SavePanel.h"

namespace platform {

class SavePanel::Control {
 public:
  // The control face of `panel`.
  static Control& of(SavePanel& panel) { return *panel.control_; }
  explicit Control(SavePanel& panel) : panel_(panel) {}

  // The next run not yet scripted answers `path`, as if the user chose it.
  void chooseNext(std::string path) { panel_.scripted_.emplace_back(std::move(path)); }
  // The next run not yet scripted is cancelled.
  void cancelNext() { panel_.scripted_.emplace_back(std::nullopt); }
  // Every request the panel was run with, in order.
  const std::vector<Request>& requests() const { return panel_.requests_; }

 private:
  SavePanel& panel_;
};

// The control face of `panel`, for tests.
inline SavePanel::Control& controlOf(SavePanel& panel) { return SavePanel::Control::of(panel); }

}  // namespace platform
