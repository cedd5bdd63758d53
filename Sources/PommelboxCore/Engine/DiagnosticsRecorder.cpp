/*
 * Keeps the log as a growing vector until it holds `capacity` entries, then as a ring whose write
 * slot is `oldest_`. Starting, clearing and each recorded entry call onChange.
 */
#include "PommelboxCore/Engine/DiagnosticsRecorder.h"

#include <algorithm>

namespace pommelbox {

void DiagnosticsRecorder::startRecording() {
  entries_.clear();
  oldest_ = 0;
  isRecording_ = true;
  changed();
}

void DiagnosticsRecorder::clear() {
  entries_.clear();
  oldest_ = 0;
  changed();
}

void DiagnosticsRecorder::record(DiagnosticKind kind, double time) {
  if (!isRecording_) return;
  if (entries_.size() < capacity) {
    entries_.push_back(DiagnosticEntry{time, std::move(kind)});
  } else {
    entries_[oldest_] = DiagnosticEntry{time, std::move(kind)};
    oldest_ = oldest_ + 1 == capacity ? 0 : oldest_ + 1;
  }
  changed();
}

const std::vector<DiagnosticEntry>& DiagnosticsRecorder::entries() const {
  if (oldest_ != 0) {
    // Rotating makes the slot at `oldest_` the front. For example, oldest_ 3 of 200 puts entries
    // 3..199 before 0..2.
    std::rotate(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(oldest_), entries_.end());
    oldest_ = 0;
  }
  return entries_;
}

}  // namespace pommelbox
