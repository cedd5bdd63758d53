/*
 * Keeps the newest diagnostic entries while recording is on, capped at capacity. changed() is
 * called after a start, a clear and each kept record.
 */
#include "PommelboxCore/Diagnostics/DiagnosticsRecorder.h"

namespace pommelbox {

void DiagnosticsRecorder::startRecording() {
  entries_.clear();
  isRecording_ = true;
  changed();
}

void DiagnosticsRecorder::clear() {
  entries_.clear();
  changed();
}

void DiagnosticsRecorder::record(DiagnosticKind kind, double time) {
  if (!isRecording_) return;
  entries_.push_back(DiagnosticEntry{time, std::move(kind)});
  // Erases the oldest entries so that only the newest capacity remain.
  if (entries_.size() > capacity) {
    entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(entries_.size() - capacity));
  }
  changed();
}

}  // namespace pommelbox
