#pragma once
// Analyses of the diagnostics log: whether a test press of the trigger key
// arrived as that key, and warnings about remapped keys, a tap switched off
// again and again, and repeated failed switches.

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "PommelboxCore/Engine/DiagnosticsRecorder.h"

namespace pommelbox {

enum class ProbeResult : std::uint8_t { received, arrivedAsOtherKey, noSignal };

struct ConflictWarning {
  struct TriggerArrivesAsOtherKey {
    ModifierKey expected;
    bool operator==(const TriggerArrivesAsOtherKey&) const = default;
  };
  struct RepeatedTapDisabled {
    int count = 0;
    bool operator==(const RepeatedTapDisabled&) const = default;
  };
  struct RepeatedSwitchFailures {
    int count = 0;
    bool operator==(const RepeatedSwitchFailures&) const = default;
  };
  std::variant<TriggerArrivesAsOtherKey, RepeatedTapDisabled, RepeatedSwitchFailures> value;

  bool operator==(const ConflictWarning&) const = default;
};

struct ProbePair {
  ModifierKey trigger;
  ProbeResult result;
};

namespace ConflictAnalyzer {

inline constexpr double windowSeconds = 60.0;
inline constexpr int threshold = 3;

ProbeResult probe(const std::vector<DiagnosticEntry>& entries, ModifierKey trigger);
std::vector<ConflictWarning> warnings(const std::vector<DiagnosticEntry>& entries,
                                      std::optional<ProbePair> probe = std::nullopt);

}  // namespace ConflictAnalyzer

}  // namespace pommelbox
