/*
 * Tests for the conflict diagnostics. ConflictAnalyzer::probe reads diagnostic entries to tell
 * whether a trigger modifier arrived, arrived as another key, or left no trace.
 * ConflictAnalyzer::warnings looks for repeated tap resets or switch failures within a short time,
 * and puts the probe's finding first. ProcessScanner matches running app IDs against the known-app
 * table.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "PommelboxCore/Diagnostics/ConflictAnalyzer.h"
#include "PommelboxCore/Diagnostics/KnownApps.h"
#include "PommelboxCore/Engine/DiagnosticsRecorder.h"

namespace conflict_analyzer_tests {

using namespace pommelbox;
using MK = ModifierKey;

namespace {

// These helpers build log entries whose details do not matter to the analyzer.
DiagnosticKind keyKind(KeyEventKind kind) { return DiagnosticKind::key(kind, {}, KeyVerdict::passed); }
DiagnosticEntry at(double t, DiagnosticKind kind) { return {t, std::move(kind)}; }
DiagnosticEntry engineAt(double t, EngineEvent e) { return {t, DiagnosticKind::engine(std::move(e))}; }
EngineEvent tapDisabled() { return {EngineEvent::Reset{ResetReason::tapDisabled}}; }
EngineEvent failed() { return {EngineEvent::SwitchFailed{"r", "x", SelectResult::notFound()}}; }
EngineEvent switched(bool verified) { return {EngineEvent::Switched{"r", "a", "b", verified, 5}}; }

}  // namespace

TEST(ConflictAnalyzer, Probe) {
  using E = std::vector<DiagnosticEntry>;
  EXPECT_EQ(ConflictAnalyzer::probe({}, MK::leftCommand), ProbeResult::noSignal);
  // Only a modifier press counts as a signal; releases, other keys, clicks and engine events do
  // not.
  EXPECT_EQ(ConflictAnalyzer::probe(
                E{at(0, keyKind(KeyEventKind::modifierUp(MK::leftCommand))), at(1, keyKind(KeyEventKind::keyUp())),
                  at(2, keyKind(KeyEventKind::mouseDown())), engineAt(3, tapDisabled())},
                MK::leftCommand),
            ProbeResult::noSignal);
  // The requested modifier counts even when another key came before it.
  EXPECT_EQ(ConflictAnalyzer::probe(
                E{at(0, keyKind(KeyEventKind::keyDown())), at(1, keyKind(KeyEventKind::modifierDown(MK::leftCommand)))},
                MK::leftCommand),
            ProbeResult::received);
  // A press of a different modifier means the trigger was replaced on the way in.
  EXPECT_EQ(ConflictAnalyzer::probe(E{at(0, keyKind(KeyEventKind::modifierDown(MK::rightCommand)))}, MK::leftCommand),
            ProbeResult::arrivedAsOtherKey);
}

TEST(ConflictAnalyzer, Warnings) {
  using W = ConflictWarning;
  const auto times = [](std::vector<double> ts, EngineEvent (*make)()) {
    std::vector<DiagnosticEntry> es;
    for (double t : ts) es.push_back(engineAt(t, make()));
    return es;
  };
  // Three resets at 0, 30 and 60 s fall within one window, so the window includes its 60 s edge.
  EXPECT_EQ(ConflictAnalyzer::warnings(times({0, 30, 60}, tapDisabled)), std::vector<W>{{W::RepeatedTapDisabled{3}}});
  // Stretching the last reset to 60.5 s leaves no three inside one window.
  EXPECT_TRUE(ConflictAnalyzer::warnings(times({0, 30, 60.5}, tapDisabled)).empty());
  // The order of entries does not matter: 0, 30 and 50 form the window.
  EXPECT_EQ(ConflictAnalyzer::warnings(times({100, 0, 30, 50, 200}, tapDisabled)),
            std::vector<W>{{W::RepeatedTapDisabled{3}}});
  // An entry without a sane time counts for no window.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(ConflictAnalyzer::warnings(times({nan, 0, nan, 30, nan, 60, nan}, tapDisabled)),
            std::vector<W>{{W::RepeatedTapDisabled{3}}});
  // Only two entries have usable times, which is not enough for a warning.
  EXPECT_TRUE(ConflictAnalyzer::warnings(times({nan, nan, nan, 0, 30}, tapDisabled)).empty());

  std::vector<DiagnosticEntry> failures{engineAt(0, failed()), engineAt(10, switched(true)), engineAt(20, failed()),
                                        engineAt(30, switched(false)), engineAt(31, switched(true))};
  // Failures at 0 and 20 and the unverified switch at 30 make three; verified switches do not
  // count.
  EXPECT_EQ(ConflictAnalyzer::warnings(failures), std::vector<W>{{W::RepeatedSwitchFailures{3}}});

  auto both = times({0, 1, 2}, tapDisabled);
  // The probe's warning comes before the repeat warnings.
  EXPECT_EQ(ConflictAnalyzer::warnings(both, ProbePair{MK::leftCommand, ProbeResult::arrivedAsOtherKey}),
            (std::vector<W>{{W::TriggerArrivesAsOtherKey{MK::leftCommand}}, {W::RepeatedTapDisabled{3}}}));
  EXPECT_EQ(ConflictAnalyzer::warnings({}, ProbePair{MK::leftCommand, ProbeResult::noSignal}), std::vector<W>{});
}

TEST(ProcessScanner, DetectsEachKnownAppOnceInTableOrder) {
  // Of the four IDs given, only two known apps are found, and they are listed in table order
  // rather than input order.
  const auto found = ProcessScanner::detect(
      {"com.apple.finder", "COM.LOGITECH.manager", "com.logi.optionsplus", "org.pqrs.Karabiner-Menu"},
      KnownApps::all());
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].name, "Karabiner-Elements");
  EXPECT_EQ(found[1].name, "Logi Options+");
  EXPECT_EQ(KnownApps::all().size(), 14u);
  EXPECT_TRUE(ProcessScanner::detect({}, KnownApps::all()).empty());
}

}  // namespace conflict_analyzer_tests
