/*
 * Reads a recorded diagnostics log in two ways. probe checks whether a test press of the trigger
 * modifier came through as that key. warnings collects tap-disabled resets and failed or
 * unverified switches, and flags each kind when enough of them cluster inside one time window.
 * Both warning kinds are counted by the same sliding-window routine, maxInWindow.
 */
#include "PommelboxCore/Diagnostics/ConflictAnalyzer.h"

#include <algorithm>

namespace pommelbox::ConflictAnalyzer {

namespace {

// The most times that fit in one window, boundary included.
int maxInWindow(std::vector<double> times) {
  // A NaN time would break the ordering that the sort relies on.
  std::erase_if(times, [](double t) { return t != t; });
  // Sorting lets one two-pointer sweep find the densest window.
  std::sort(times.begin(), times.end());
  std::size_t best = 0;
  std::size_t end = 0;
  for (std::size_t start = 0; start < times.size(); ++start) {
    // end never moves back. For each start it stops at the first time more than windowSeconds
    // later, so end - start counts the times in [start, start + 60]. Example: times 0, 30, 60 and
    // 61 give 3 for start 0, because 61 is outside, and 3 for start 30.
    end = std::max(end, start);
    while (end < times.size() && times[end] - times[start] <= windowSeconds) ++end;
    best = std::max(best, end - start);
  }
  return static_cast<int>(best);
}

}  // namespace

ProbeResult probe(const std::vector<DiagnosticEntry>& entries, ModifierKey trigger) {
  bool sawOther = false;
  for (const DiagnosticEntry& entry : entries) {
    const DiagnosticKind::Key* key = entry.kind.asKey();
    if (!key) continue;
    // The first press of the trigger itself wins, even when other keys were logged before it.
    if (key->kind == KeyEventKind::modifierDown(trigger)) return ProbeResult::received;
    const auto kind = key->kind.kind();
    if (kind == KeyEventKind::Case::modifierDown || kind == KeyEventKind::Case::keyDown) sawOther = true;
  }
  // Only other modifier or key presses count as a sign. A log of releases and mouse clicks alone
  // gives noSignal.
  return sawOther ? ProbeResult::arrivedAsOtherKey : ProbeResult::noSignal;
}

std::vector<ConflictWarning> warnings(const std::vector<DiagnosticEntry>& entries, std::optional<ProbePair> probe) {
  std::vector<ConflictWarning> result;
  if (probe && probe->result == ProbeResult::arrivedAsOtherKey) {
    result.push_back({ConflictWarning::TriggerArrivesAsOtherKey{probe->trigger}});
  }
  std::vector<double> tapDisabled;
  std::vector<double> failures;
  for (const DiagnosticEntry& entry : entries) {
    const EngineEvent* event = entry.kind.asEngine();
    if (!event) continue;
    // Only resets caused by a disabled tap are gathered; resets for other reasons are ignored.
    if (const auto* reset = event->as<EngineEvent::Reset>(); reset && reset->reason == ResetReason::tapDisabled) {
      tapDisabled.push_back(entry.time);
    } else if (event->as<EngineEvent::SwitchFailed>()) {
      failures.push_back(entry.time);
    } else if (const auto* switched = event->as<EngineEvent::Switched>(); switched && !switched->verified) {
      failures.push_back(entry.time);
    }
  }
  // The two lists are counted separately, so each kind needs threshold (3) entries inside one
  // 60-second window on its own.
  if (const int n = maxInWindow(std::move(tapDisabled)); n >= threshold) {
    result.push_back({ConflictWarning::RepeatedTapDisabled{n}});
  }
  if (const int n = maxInWindow(std::move(failures)); n >= threshold) {
    result.push_back({ConflictWarning::RepeatedSwitchFailures{n}});
  }
  return result;
}

}  // namespace pommelbox::ConflictAnalyzer
