#pragma once
// A bounded in-memory log of key verdicts and engine events, kept while the
// diagnostics pane is open. Typed characters and key codes are never kept.
// It holds the engine's vocabulary only: the engine records into it, and the
// diagnostics read it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <variant>
#include <vector>

#include "PommelboxCore/Engine/EngineEvent.h"
#include "PommelboxCore/Keys/KeyEvent.h"

namespace pommelbox {

enum class KeyVerdict : std::uint8_t { passed, switchRequested, suppressed, captured, shortcutFired, shortcutConsumed };

struct DiagnosticKind {
  struct Key {
    KeyEventKind kind = KeyEventKind::keyDown();
    ModifierSet held;
    KeyVerdict verdict = KeyVerdict::passed;
    bool operator==(const Key&) const = default;
  };
  std::variant<Key, EngineEvent> value;

  static DiagnosticKind key(KeyEventKind kind, ModifierSet held, KeyVerdict verdict) {
    return {Key{kind, held, verdict}};
  }
  static DiagnosticKind engine(EngineEvent event) { return {std::move(event)}; }
  const Key* asKey() const { return std::get_if<Key>(&value); }
  const EngineEvent* asEngine() const { return std::get_if<EngineEvent>(&value); }

  bool operator==(const DiagnosticKind&) const = default;
};

struct DiagnosticEntry {
  double time = 0;  // seconds on the engine's clock
  DiagnosticKind kind;

  bool operator==(const DiagnosticEntry&) const = default;
};

class DiagnosticsRecorder {
 public:
  static constexpr std::size_t capacity = 200;

  DiagnosticsRecorder() { entries_.reserve(capacity); }
  DiagnosticsRecorder(const DiagnosticsRecorder&) = delete;
  DiagnosticsRecorder& operator=(const DiagnosticsRecorder&) = delete;

  // Begins a fresh log.
  void startRecording();
  // Freezes the log; it stays readable.
  void stopRecording() { isRecording_ = false; }
  void clear();
  // Appends while recording, dropping the oldest beyond the capacity.
  void record(DiagnosticKind kind, double time);

  // Oldest first. The list is valid, and in order, until the next change.
  const std::vector<DiagnosticEntry>& entries() const;
  bool isRecording() const { return isRecording_; }

  std::function<void()> onChange;

 private:
  void changed() const {
    if (onChange) onChange();
  }

  // Once full the log is a ring: a new entry takes the place of the oldest,
  // at `oldest_`, and entries() puts the list back in order when it is read.
  // Recording thus costs the same however long the pane stays open, and
  // nothing is shifted per event.
  mutable std::vector<DiagnosticEntry> entries_;
  mutable std::size_t oldest_ = 0;
  bool isRecording_ = false;
};

}  // namespace pommelbox
