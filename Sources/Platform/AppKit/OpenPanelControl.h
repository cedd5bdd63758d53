#pragma once
// The control face of the open panel: how tests play the user choosing.
// Included by tests and by the stand-in itself, never by product code.

#include "Platform/AppKit/OpenPanel.h"

namespace platform {

class OpenPanel::Control {
 public:
  // The control face of `panel`.
  static Control& of(OpenPanel& panel) { return *panel.control_; }
  explicit Control(OpenPanel& panel) : panel_(panel) {}

  // The next run not yet scripted answers `paths`, as if the user chose them
  // (even ones the request would not offer: the caller must check).
  void chooseNext(std::vector<std::string> paths) { panel_.scripted_.push_back(std::move(paths)); }
  // The next run not yet scripted is cancelled.
  void cancelNext() { panel_.scripted_.emplace_back(); }
  // Every request the panel was run with, in order.
  const std::vector<Request>& requests() const { return panel_.requests_; }

 private:
  OpenPanel& panel_;
};

// The control face of `panel`, for tests.
inline OpenPanel::Control& controlOf(OpenPanel& panel) { return OpenPanel::Control::of(panel); }

}  // namespace platform
