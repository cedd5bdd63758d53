/*
 * Tests the diagnostics side of AppModel through the AppModelTest fixture's fakes for the
 * recorder, report delivery, running apps, the input-source directory, permission settings and the
 * engine. Showing the diagnostics pane starts a fresh recording and resets report state once;
 * hiding it stops recording but keeps entries. A probe compares recorder entries from its starting
 * uptime onward with the first enabled modifier-tap trigger. The report gathers rules,
 * permissions, detected apps, warnings and entries into ReportBuilder's input, and saving, copying
 * and mailing all send that built report through the delivery fake.
 */
#include <gtest/gtest.h>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "PommelboxCore/Diagnostics/BugReportMail.h"
#include "PommelboxCore/Diagnostics/ReportBuilder.h"
#include "PommelboxUI/App/AppModel.h"
#include "PommelboxUI/App/AppModelFixture.h"
#include "PommelboxUI/Diagnostics/DiagnosticsFeed.h"
#include "PommelboxUI/Shared/HotKeyRegistering.h"
#include "Support/CapturedLog.h"

namespace pommelbox::app_model_test {
namespace {

using MK = ModifierKey;

// The right Command tap that most rules here use as their trigger, and so the key the probe looks
// for.
const Trigger kRightCommand = Trigger::modifierTap(MK::rightCommand);

// A modifier-down entry that the engine let through; the probe classifies these by which key
// arrived.
DiagnosticKind press(MK key) { return DiagnosticKind::key(KeyEventKind::modifierDown(key), {}, KeyVerdict::passed); }

class AppModelDiagnosticsTest : public AppModelTest {
 protected:
  // Records at an explicit time so tests can place entries before, at or after the probe's
  // starting uptime.
  void record(DiagnosticKind kind, double time) { recorder->record(std::move(kind), time); }
};

TEST_F(AppModelDiagnosticsTest, ShowingStartsAFreshRecordingOnce) {
  // Three running ids, of which only the second and third are reported as detected apps.
  runningApps->ids = {"com.apple.finder", "org.pqrs.karabiner.agent", "com.raycast.macos"};
  writeRules({rule("r1", kRightCommand, kABC, kKorean)});
  started();
  // Saved path, copied flag and one recorded entry are set up first, so the first show can be seen
  // to clear each of them.
  delivery->nextSave = {SaveFileResult::Saved{"/tmp/old.txt"}};
  model->saveReport();
  model->copyReport();
  record(press(MK::rightCommand), 50);

  // First show: recording starts empty, the saved path and copied flag reset, and running apps are
  // scanned.
  model->setDiagnosticsVisible(true);
  EXPECT_TRUE(recorder->isRecording());
  EXPECT_TRUE(recorder->entries().empty());
  EXPECT_FALSE(model->lastSavedReport());
  EXPECT_FALSE(model->reportCopied());
  ASSERT_EQ(model->detectedApps().size(), 2u);
  EXPECT_EQ(model->detectedApps()[0].name, "Karabiner-Elements");
  EXPECT_EQ(model->detectedApps()[1].name, "Raycast");

  // Shown again: nothing changes.
  record(press(MK::rightCommand), 60);
  model->startProbe();
  model->copyReport();
  runningApps->ids.clear();
  model->setDiagnosticsVisible(true);
  EXPECT_EQ(recorder->entries().size(), 1u);
  EXPECT_TRUE(model->probeResult());
  EXPECT_TRUE(model->reportCopied());
  // Detected apps are not rescanned on the second show, though the running list is now empty.
  EXPECT_EQ(model->detectedApps().size(), 2u);

  // Hidden: recording stops, the entries stay for a later report.
  model->setDiagnosticsVisible(false);
  EXPECT_FALSE(recorder->isRecording());
  EXPECT_EQ(recorder->entries().size(), 1u);
}

TEST_F(AppModelDiagnosticsTest, TheProbeTriggerIsTheFirstEnabledModifierTap) {
  // A disabled left-Option tap, an enabled shortcut chord and an enabled right-Command tap: only
  // the third qualifies as a probe trigger.
  writeRules({rule("off", Trigger::modifierTap(MK::leftOption), kABC, kKorean, false),
              rule("chord", Trigger::shortcut({49, {MK::leftControl}}), kABC, kRussian),
              rule("on", kRightCommand, kABC, kRussian)});
  started();
  EXPECT_EQ(model->probeTrigger(), MK::rightCommand);
  // With the only enabled tap switched off, no rule qualifies.
  model->setRuleEnabled("on", false);
  EXPECT_FALSE(model->probeTrigger()) << "shortcut and disabled rules never count";
  // The feed's revision is read before and after, so an unchanged value shows that startProbe did
  // nothing.
  const auto before = model->diagnosticsFeed()->revision.get();
  model->startProbe();
  EXPECT_FALSE(model->probeResult());
  EXPECT_EQ(model->diagnosticsFeed()->revision.get(), before) << "no trigger, no probe";
}

TEST_F(AppModelDiagnosticsTest, TheProbeLooksOnlyAtWhatArrivedSinceItStarted) {
  writeRules({rule("r1", kRightCommand, kABC, kKorean)});
  started();
  model->setDiagnosticsVisible(true);
  // Recorded at 99.5, half a second before the probe's start time set below.
  record(press(MK::rightCommand), 99.5);
  EXPECT_FALSE(model->probeResult()) << "no probe started";

  const auto before = model->diagnosticsFeed()->revision.get();
  uptime = 100;
  model->startProbe();
  // Starting a probe bumps the feed revision by exactly one.
  EXPECT_EQ(model->diagnosticsFeed()->revision.get(), before + 1);
  EXPECT_EQ(model->probeResult(), ProbeResult::noSignal) << "the press before the start does not count";
  EXPECT_TRUE(model->diagnosticWarnings().empty());

  record(press(MK::rightOption), 100);  // at the start itself: counts
  // The only entry since the start is right Option, not the trigger, so the result is
  // arrivedAsOtherKey and one warning names right Command.
  EXPECT_EQ(model->probeResult(), ProbeResult::arrivedAsOtherKey);
  EXPECT_EQ(model->diagnosticWarnings(),
            (std::vector<ConflictWarning>{{ConflictWarning::TriggerArrivesAsOtherKey{MK::rightCommand}}}));
  EXPECT_EQ(recorder->entries().size(), 2u) << "starting a probe clears nothing";

  // Once the trigger's own press arrives, the result is received even though another key came
  // earlier.
  record(press(MK::rightCommand), 101);
  EXPECT_EQ(model->probeResult(), ProbeResult::received);

  // Starting again moves the start.
  uptime = 200;
  // With the start moved to 200, all three entries predate it, so the result falls back to
  // noSignal.
  model->startProbe();
  EXPECT_EQ(model->probeResult(), ProbeResult::noSignal);
  // And showing the pane again ends it.
  model->setDiagnosticsVisible(false);
  model->setDiagnosticsVisible(true);
  EXPECT_FALSE(model->probeResult());
}

TEST_F(AppModelDiagnosticsTest, TheReportGathersEveryFact) {
  runningApps->ids = {"com.hegenberg.BetterTouchTool"};
  // The source's display name differs from its id; the report must carry ids.
  const InputSourceInfo renamed = source(kKorean.id, "두벌식");  // name differs from the id
  directory->sources = {kABC, renamed};
  writeRules({rule("r1", kRightCommand, kABC, renamed),
              rule("r2", Trigger::shortcut({49, {MK::leftControl}}), kABC, renamed, false, false)});
  engine->setShortcutStatus(ShortcutStatus::unavailable);
  settings->inputMonitoring = true;
  settings->accessibility = false;
  started();
  model->setDiagnosticsVisible(true);
  // Three tap-disabled resets while recording become one RepeatedTapDisabled warning with a count
  // of three.
  for (double t : {1.0, 2.0, 3.0}) record(DiagnosticKind::engine({EngineEvent::Reset{ResetReason::tapDisabled}}), t);

  // The expected input is filled by hand with the fixture's fixed environment; the model must
  // gather exactly these facts.
  ReportInput expected;
  expected.generatedAt = "2024-03-05T14:07:09+09:00";
  expected.appVersion = "1.4.0";
  expected.macOSVersion = "14.4.1";
  expected.architecture = "arm64";
  expected.inputMonitoringGranted = true;
  expected.accessibilityGranted = false;
  expected.engineState = EngineState::running();
  expected.shortcutStatus = ShortcutStatus::unavailable;
  // Rules appear in the report as enabled flag, trigger and source ids, in the order they were
  // written.
  expected.rules = {{true, kRightCommand, kABC.id, kKorean.id},
                    {false, Trigger::shortcut({49, {MK::leftControl}}), kABC.id, kKorean.id}};
  expected.detectedApps = {"BetterTouchTool"};
  expected.warnings = {{ConflictWarning::RepeatedTapDisabled{3}}};
  expected.entries = recorder->entries();
  // Compared with ReportBuilder's own output, so the model only gathers facts and all formatting
  // stays in the builder.
  EXPECT_EQ(model->buildReport(), ReportBuilder::build(expected));
  EXPECT_NE(model->buildReport().find("2024-03-05T14:07:09+09:00"), std::string::npos);
}

TEST_F(AppModelDiagnosticsTest, TheReportDateFollowsTheEnvironmentsZone) {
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
  // The same instant is shown in each zone: 14:07:09 at +09:00 is 05:07:09 in UTC (written with Z)
  // and 01:37:09 at the half-hour offset -03:30; the file name uses the local clock digits with no
  // offset.
  for (const auto& c : cases) {
    // A fresh model per zone, with only the zone changed from the fixture's dependencies.
    auto d = dependencies();
    d.environment.timeZone = c.zone;
    model = AppModel::create(d);
    model->start();
    EXPECT_NE(model->buildReport().find(c.generatedAt), std::string::npos) << c.zone;
    // Cleared so that each case sees exactly the one name its own save produced.
    delivery->savedNames.clear();
    model->saveReport();
    ASSERT_EQ(delivery->savedNames.size(), 1u);
    EXPECT_EQ(delivery->savedNames[0], c.fileName);
  }
}

TEST_F(AppModelDiagnosticsTest, SavingKeepsThePathOnlyOfAReportThatWasWritten) {
  started();
  // Captures records on the "diagnostics" channel so the test can count what each save outcome
  // logs.
  testing_support::CapturedLog log("diagnostics");

  delivery->nextSave = {SaveFileResult::Saved{"/home/me/Downloads/report.txt"}};
  model->saveReport();
  EXPECT_EQ(model->lastSavedReport(), "/home/me/Downloads/report.txt");
  EXPECT_EQ(delivery->savedContents[0], model->buildReport()) << "the report is built before the panel opens";

  delivery->nextSave = {SaveFileResult::Cancelled{}};
  model->saveReport();
  EXPECT_EQ(model->lastSavedReport(), "/home/me/Downloads/report.txt") << "a cancel leaves the last one";
  // A cancel is not a failure, so nothing is logged.
  EXPECT_EQ(log.records().size(), 0u);

  delivery->nextSave = {SaveFileResult::Failed{"No space left on device"}};
  model->saveReport();
  // A failed write clears the saved path, even though an earlier save had succeeded.
  EXPECT_FALSE(model->lastSavedReport()) << "no file holds this report";
  ASSERT_EQ(log.records().size(), 1u);
  // The failure is logged once, at error level.
  EXPECT_EQ(log.records()[0].level, platform::LogLevel::error);
}

TEST_F(AppModelDiagnosticsTest, CopyAndMail) {
  started();
  model->copyReport();
  ASSERT_EQ(delivery->copied.size(), 1u);
  EXPECT_EQ(delivery->copied[0], model->buildReport());
  EXPECT_TRUE(model->reportCopied());
  // Copying alone composes no mail.
  EXPECT_TRUE(delivery->mails.empty());

  model->setDiagnosticsVisible(true);
  model->composeReportMail();
  // Composing copies the report again, so the pasteboard holds the current report.
  EXPECT_EQ(delivery->copied.size(), 2u) << "the report goes to the pasteboard, not into the mail";
  EXPECT_TRUE(model->reportCopied());
  // Exactly one mail URL, built from the running version alone.
  EXPECT_EQ(delivery->mails, (std::vector<std::string>{*BugReportMail::composeURL("1.4.0")}));
}

}  // namespace
}  // namespace pommelbox::app_model_test
