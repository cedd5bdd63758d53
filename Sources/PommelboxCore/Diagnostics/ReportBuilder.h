#pragma once
// The plain-text diagnostic report (in Korean) and the one-line wording of
// each diagnostic entry that the diagnostics pane lists.

#include <string>
#include <vector>

#include "PommelboxCore/Config/Rule.h"
#include "PommelboxCore/Diagnostics/ConflictAnalyzer.h"
#include "PommelboxCore/Engine/DiagnosticsRecorder.h"
#include "PommelboxCore/Engine/EngineState.h"

namespace pommelbox {

struct ReportRule {
  bool enabled = true;
  Trigger trigger = Trigger::modifierTap(ModifierKey::rightCommand);
  std::string sourceA;  // source ids
  std::string sourceB;

  bool operator==(const ReportRule&) const = default;
};

struct ReportInput {
  std::string generatedAt;  // already formatted by the app
  std::string appVersion;
  std::string macOSVersion;
  std::string architecture;
  bool inputMonitoringGranted = false;
  bool accessibilityGranted = false;
  EngineState engineState = EngineState::stopped();
  ShortcutStatus shortcutStatus = ShortcutStatus::notNeeded;
  std::vector<ReportRule> rules;
  std::vector<std::string> detectedApps;
  std::vector<ConflictWarning> warnings;
  std::vector<DiagnosticEntry> entries;  // oldest first
};

namespace ReportBuilder {

std::string build(const ReportInput& input);
std::string entryText(const DiagnosticKind& kind);
std::string triggerText(const Trigger& trigger);
std::string warningText(const ConflictWarning& warning);
// "running", "stopped", "degraded(tapDisabled)", "degraded(permissionMissing)".
std::string engineStateText(EngineState state);
// A latency rounded to whole milliseconds, halves away from zero; "?" when
// the value is not finite or does not fit a 64-bit integer once rounded.
std::string latencyText(double latencyMs);

}  // namespace ReportBuilder

}  // namespace pommelbox
