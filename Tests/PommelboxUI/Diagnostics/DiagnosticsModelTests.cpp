/*
 * Drives DiagnosticsModel through the fixture's recorder, running app list, recording delivery and
 * adjustable clocks. The model listens to the recorder, raising its feed on each change, and
 * relays the switching model's changes to its own subscribers. Showing the pane starts a fresh
 * recording once and hiding stops it. A probe judges entries from its start time on against the
 * first enabled modifier-tap trigger. The report is built from environment, permissions, engine
 * state, rules, detected apps, warnings and entries, then saved, copied or mailed.
 */
#include "PommelboxUI/Diagnostics/DiagnosticsModel.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "PommelboxCore/Diagnostics/BugReportMail.h"
#include "PommelboxCore/Diagnostics/ReportBuilder.h"
#include "PommelboxUI/Diagnostics/DiagnosticsFeed.h"
#include "PommelboxUI/Diagnostics/DiagnosticsModelFixture.h"
#include "Support/CapturedLog.h"

namespace pommelbox::models_test::diagnostics_model_tests {
namespace {

using MK = ModifierKey;

const Trigger kRightCommand = Trigger::modifierTap(MK::rightCommand);

// A modifier-down entry with a passed verdict, which is the shape the probe compares against its
// trigger.
DiagnosticKind press(MK key) { return DiagnosticKind::key(KeyEventKind::modifierDown(key), {}, KeyVerdict::passed); }

TEST_F(DiagnosticsModelTest, ItFeedsOnTheRecorderAndRelaysTheSwitchingModel) {
  started();
  recorder->startRecording();
  recorder->record(DiagnosticKind::engine({EngineEvent::Reset{}}), 1);
  // Revision 2 after a single record: startRecording counts as one recorder change and the record
  // as another.
  EXPECT_EQ(diagnostics->feed()->revision.get(), 2) << "each change of the recorder raises the feed";

  // The probe and the report read the rules and the engine's state.
  int changes = 0;
  // The switching model's changes must reach the diagnostics model's subscribers, because the
  // probe trigger and the report read the rules.
  const auto token = diagnostics->objectWillChange().subscribe([&] { ++changes; }, nullptr);
  ASSERT_TRUE(switching->addRule(ModifierKey::rightCommand, kABC, kKorean).as<SwitchingModel::EditResult::Added>());
  EXPECT_GT(changes, 0);

  diagnostics.reset();
  // After the model is gone, the recorder keeps no onChange pointing back at it.
  EXPECT_FALSE(recorder->onChange) << "the recorder, which the engine keeps, lets the model go";
  switching->setEngineEnabled(false);
  EXPECT_FALSE(switching->engineEnabled()) << "the switching model goes on without it";

  auto d = diagnosticsDependencies();
  d.recorder.reset();
  // create throws std::invalid_argument when a required dependency is missing: first the recorder,
  // then the date clock.
  EXPECT_THROW(DiagnosticsModel::create(d), std::invalid_argument);
  d = diagnosticsDependencies();
  d.environment.date = nullptr;
  EXPECT_THROW(DiagnosticsModel::create(d), std::invalid_argument);
}

TEST_F(DiagnosticsModelTest, ShowingStartsAFreshRecordingOnce) {
  runningApps->ids = {"com.apple.finder", "org.pqrs.karabiner.agent", "com.raycast.macos"};
  writeRules({rule("r1", kRightCommand, kABC, kKorean)});
  started();
  // A saved path and a copied flag are set before the first show, to prove that showing clears
  // both.
  delivery->nextSave = {SaveFileResult::Saved{"/tmp/old.txt"}};
  diagnostics->saveReport();
  diagnostics->copyReport();
  record(press(MK::rightCommand), 50);

  // Becoming visible empties the entries, clears report state, starts recording and fills the
  // detected apps. Only two of the three running ids are listed, in the order they were given.
  diagnostics->setDiagnosticsVisible(true);
  EXPECT_TRUE(recorder->isRecording());
  EXPECT_TRUE(recorder->entries().empty());
  EXPECT_FALSE(diagnostics->lastSavedReport());
  EXPECT_FALSE(diagnostics->reportCopied());
  ASSERT_EQ(diagnostics->detectedApps().size(), 2u);
  EXPECT_EQ(diagnostics->detectedApps()[0].name, "Karabiner-Elements");
  EXPECT_EQ(diagnostics->detectedApps()[1].name, "Raycast");

  // Shown again: nothing changes.
  record(press(MK::rightCommand), 60);
  diagnostics->startProbe();
  diagnostics->copyReport();
  runningApps->ids.clear();
  // A second show while already visible is ignored. The entry, the probe, the copied flag and the
  // detected apps from the first show all remain, even though the running apps were cleared.
  diagnostics->setDiagnosticsVisible(true);
  EXPECT_EQ(recorder->entries().size(), 1u);
  EXPECT_TRUE(diagnostics->probeResult());
  EXPECT_TRUE(diagnostics->reportCopied());
  EXPECT_EQ(diagnostics->detectedApps().size(), 2u);

  // Hidden: recording stops, the entries stay for a later report.
  diagnostics->setDiagnosticsVisible(false);
  EXPECT_FALSE(recorder->isRecording());
  EXPECT_EQ(recorder->entries().size(), 1u);
}

TEST_F(DiagnosticsModelTest, TheProbeTriggerIsTheFirstEnabledModifierTap) {
  writeRules({rule("off", Trigger::modifierTap(MK::leftOption), kABC, kKorean, false),
              rule("chord", Trigger::shortcut({49, {MK::leftControl}}), kABC, kRussian),
              rule("on", kRightCommand, kABC, kRussian)});
  started();
  EXPECT_EQ(diagnostics->probeTrigger(), MK::rightCommand);
  switching->setRuleEnabled("on", false);
  EXPECT_FALSE(diagnostics->probeTrigger()) << "shortcut and disabled rules never count";
  const auto before = diagnostics->feed()->revision.get();
  diagnostics->startProbe();
  EXPECT_FALSE(diagnostics->probeResult());
  EXPECT_EQ(diagnostics->feed()->revision.get(), before) << "no trigger, no probe";
}

TEST_F(DiagnosticsModelTest, TheProbeLooksOnlyAtWhatArrivedSinceItStarted) {
  writeRules({rule("r1", kRightCommand, kABC, kKorean)});
  started();
  diagnostics->setDiagnosticsVisible(true);
  // Recorded at 99.5 while the probe will start at uptime 100, so this press predates the probe.
  record(press(MK::rightCommand), 99.5);
  EXPECT_FALSE(diagnostics->probeResult()) << "no probe started";

  const auto before = diagnostics->feed()->revision.get();
  uptime = 100;
  // startProbe takes the current uptime as its start and raises the feed once. The result stays
  // noSignal until an entry at or after that time arrives.
  diagnostics->startProbe();
  EXPECT_EQ(diagnostics->feed()->revision.get(), before + 1);
  EXPECT_EQ(diagnostics->probeResult(), ProbeResult::noSignal) << "the press before the start does not count";
  EXPECT_TRUE(diagnostics->diagnosticWarnings().empty());

  // The start bound is inclusive, so another modifier at exactly 100 counts. That gives
  // arrivedAsOtherKey and a warning naming the trigger.
  record(press(MK::rightOption), 100);  // at the start itself: counts
  EXPECT_EQ(diagnostics->probeResult(), ProbeResult::arrivedAsOtherKey);
  EXPECT_EQ(diagnostics->diagnosticWarnings(),
            (std::vector<ConflictWarning>{{ConflictWarning::TriggerArrivesAsOtherKey{MK::rightCommand}}}));
  EXPECT_EQ(recorder->entries().size(), 2u) << "starting a probe clears nothing";

  // The trigger itself arriving, even after another key, turns the result into received.
  record(press(MK::rightCommand), 101);
  EXPECT_EQ(diagnostics->probeResult(), ProbeResult::received);

  // Starting again moves the start.
  uptime = 200;
  // Restarting at 200 leaves every recorded entry before the start, so the result returns to
  // noSignal.
  diagnostics->startProbe();
  EXPECT_EQ(diagnostics->probeResult(), ProbeResult::noSignal);
  // And showing the pane again ends it.
  diagnostics->setDiagnosticsVisible(false);
  // A hide followed by a show drops the probe entirely, leaving no result.
  diagnostics->setDiagnosticsVisible(true);
  EXPECT_FALSE(diagnostics->probeResult());
}

TEST_F(DiagnosticsModelTest, TheReportGathersEveryFact) {
  runningApps->ids = {"com.hegenberg.BetterTouchTool"};
  // A source whose display name differs from its id shows that rules are reported by id.
  const InputSourceInfo renamed = source(kKorean.id, "두벌식");  // name differs from the id
  directory->sources = {kABC, renamed};
  writeRules({rule("r1", kRightCommand, kABC, renamed),
              rule("r2", Trigger::shortcut({49, {MK::leftControl}}), kABC, renamed, false, false)});
  engine->setShortcutStatus(ShortcutStatus::unavailable);
  settings->inputMonitoring = true;
  settings->accessibility = false;
  started();
  diagnostics->setDiagnosticsVisible(true);
  // Three tap-disabled resets, at times 1, 2 and 3, produce RepeatedTapDisabled with a count of 3.
  for (double t : {1.0, 2.0, 3.0}) record(DiagnosticKind::engine({EngineEvent::Reset{ResetReason::tapDisabled}}), t);

  ReportInput expected;
  expected.generatedAt = "2024-03-05T14:07:09+09:00";
  expected.appVersion = "1.4.0";
  expected.macOSVersion = "14.4.1";
  expected.architecture = "arm64";
  expected.inputMonitoringGranted = true;
  expected.accessibilityGranted = false;
  expected.engineState = EngineState::running();
  expected.shortcutStatus = ShortcutStatus::unavailable;
  expected.rules = {{true, kRightCommand, kABC.id, kKorean.id},
                    {false, Trigger::shortcut({49, {MK::leftControl}}), kABC.id, kKorean.id}};
  expected.detectedApps = {"BetterTouchTool"};
  expected.warnings = {{ConflictWarning::RepeatedTapDisabled{3}}};
  expected.entries = recorder->entries();
  // The model's report must equal ReportBuilder::build on this hand-made input, so each field
  // corresponds to one model fact. The timestamp is the fixture's date in Seoul, at offset +09:00.
  EXPECT_EQ(diagnostics->buildReport(), ReportBuilder::build(expected));
  EXPECT_NE(diagnostics->buildReport().find("2024-03-05T14:07:09+09:00"), std::string::npos);
}

TEST_F(DiagnosticsModelTest, TheReportDateFollowsTheEnvironmentsZone) {
  started();
  const struct {
    const char* zone;
    const char* generatedAt;
    const char* fileName;
  } cases[] = {
      {"Asia/Seoul", "2024-03-05T14:07:09+09:00", "Pommelbox-report-20240305-140709.txt"},
      {"UTC", "2024-03-05T05:07:09Z", "Pommelbox-report-20240305-050709.txt"},
      {"America/St_Johns", "2024-03-05T01:37:09-03:30", "Pommelbox-report-20240305-013709.txt"},
  };
  // Each zone gets a new model from otherwise equal dependencies. The same instant yields a
  // different local time and file name, and the -03:30 case shows that half-hour offsets are kept.
  for (const auto& c : cases) {
    auto d = diagnosticsDependencies();
    d.environment.timeZone = c.zone;
    diagnostics = DiagnosticsModel::create(d);
    EXPECT_NE(diagnostics->buildReport().find(c.generatedAt), std::string::npos) << c.zone;
    delivery->savedNames.clear();
    diagnostics->saveReport();
    ASSERT_EQ(delivery->savedNames.size(), 1u);
    EXPECT_EQ(delivery->savedNames[0], c.fileName);
  }
}

TEST_F(DiagnosticsModelTest, SavingKeepsThePathOnlyOfAReportThatWasWritten) {
  started();
  // Captures the diagnostics log so the test can show that only a failed save writes to it.
  testing_support::CapturedLog log("diagnostics");

  delivery->nextSave = {SaveFileResult::Saved{"/home/me/Downloads/report.txt"}};
  diagnostics->saveReport();
  EXPECT_EQ(diagnostics->lastSavedReport(), "/home/me/Downloads/report.txt");
  EXPECT_EQ(delivery->savedContents[0], diagnostics->buildReport()) << "the report is built before the panel opens";

  delivery->nextSave = {SaveFileResult::Cancelled{}};
  diagnostics->saveReport();
  // A cancel keeps the earlier path and logs nothing.
  EXPECT_EQ(diagnostics->lastSavedReport(), "/home/me/Downloads/report.txt") << "a cancel leaves the last one";
  EXPECT_EQ(log.records().size(), 0u);

  delivery->nextSave = {SaveFileResult::Failed{"No space left on device"}};
  // A failure clears the saved path and logs exactly one error.
  diagnostics->saveReport();
  EXPECT_FALSE(diagnostics->lastSavedReport()) << "no file holds this report";
  ASSERT_EQ(log.records().size(), 1u);
  EXPECT_EQ(log.records()[0].level, platform::LogLevel::error);
}

TEST_F(DiagnosticsModelTest, CopyAndMail) {
  started();
  diagnostics->copyReport();
  ASSERT_EQ(delivery->copied.size(), 1u);
  EXPECT_EQ(delivery->copied[0], diagnostics->buildReport());
  EXPECT_TRUE(diagnostics->reportCopied());
  EXPECT_TRUE(delivery->mails.empty());

  diagnostics->setDiagnosticsVisible(true);
  // Mail copies the report to the clipboard again and opens the compose URL built from the app
  // version alone.
  diagnostics->composeReportMail();
  EXPECT_EQ(delivery->copied.size(), 2u) << "the report goes to the pasteboard, not into the mail";
  EXPECT_TRUE(diagnostics->reportCopied());
  EXPECT_EQ(delivery->mails, (std::vector<std::string>{*BugReportMail::composeURL("1.4.0")}));
}

}  // namespace
}  // namespace pommelbox::models_test::diagnostics_model_tests
