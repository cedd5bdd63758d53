/*
 * Renders DiagnosticsPane in a ViewHost over the diagnostics model fixture and checks what it
 * shows as the model changes. The host rebuilds from a closure that returns the pane or
 * placeholder text. Flipping shown and rebuilding therefore makes the pane appear or leave, which
 * starts or stops the recording. Helpers pick out the recorded-events count line and the
 * monospaced caption lines that list entries. The last test writes pictures of the pane empty,
 * busy and with the report open.
 */
#include "PommelboxUI/Diagnostics/DiagnosticsPane.h"

#include <gtest/gtest.h>

#include "Platform/Views/ViewHost.h"
#include "Platform/Views/Views.h"
#include "PommelboxCore/Diagnostics/ConflictAnalyzer.h"
#include "PommelboxCore/Diagnostics/ReportBuilder.h"
#include "PommelboxUI/Diagnostics/DiagnosticsFeed.h"
#include "PommelboxUI/Diagnostics/DiagnosticsModelFixture.h"
#include "PommelboxUI/PaneShots.h"

namespace pommelbox::models_test {
namespace {

using namespace platform::views;
using MK = ModifierKey;

// Entry makers: a modifier press, a plain key-down, and an engine reset for a disabled tap.
DiagnosticKind press(MK key) { return DiagnosticKind::key(KeyEventKind::modifierDown(key), {}, KeyVerdict::passed); }
DiagnosticKind letter() { return DiagnosticKind::key(KeyEventKind::keyDown(), {}, KeyVerdict::passed); }
DiagnosticKind tapReset() { return DiagnosticKind::engine({EngineEvent::Reset{ResetReason::tapDisabled}}); }

// Light-scheme colors to compare against the count line's foreground: red while recording,
// secondary once stopped.
const RGBA red = Color::red.resolve(ColorScheme::light, {});
const RGBA secondary = Color::secondaryLabel.resolve(ColorScheme::light, {});

class DiagnosticsPaneTest : public DiagnosticsModelTest {
 protected:
  void showPane() {
    // The model is created only if missing, so a test that started it earlier keeps its state when
    // the pane appears.
    if (!diagnostics) started();
    shown = true;
    // The closure runs at each rebuild, so calling rebuild after changing shown is what swaps the
    // pane in or out.
    host = std::make_unique<ViewHost>(
        Size{720, 600}, [this] { return shown ? component<DiagnosticsPane>(diagnostics) : Text("another pane"); });
    host->rebuild();
  }
  void leavePane() {
    shown = false;
    host->rebuild();
  }
  // Returns the first text node starting with the count label, or nullopt when the pane is not on
  // screen.
  std::optional<Node> recordingLine() {
    for (const Node& node : host->findAll(By::role(Role::text)))
      if (node.text.starts_with("Recorded events: ")) return node;
    return std::nullopt;
  }
  // Entry lines are monospaced caption text. Text with the excluded prefix is skipped so that
  // other monospaced caption text is not counted.
  std::vector<std::string> eventLines() {
    std::vector<std::string> lines;
    for (const Node& node : host->findAll(By::role(Role::text)))
      if (node.font && node.font->design == FontDesign::monospaced &&
          node.font->size == Font(TextStyle::caption).size && !node.text.starts_with("Pommelbox"))
        lines.push_back(node.text);
    return lines;
  }

  bool shown = false;
  std::unique_ptr<ViewHost> host;
};

TEST_F(DiagnosticsPaneTest, ComingOnScreenStartsAFreshRecordingAndLeavingStopsIt) {
  runningApps->ids = {"org.pqrs.karabiner.agent", "com.stairways.keyboardmaestro.engine"};
  started();
  recorder->startRecording();
  record(press(MK::rightCommand), 10);
  recorder->stopRecording();
  delivery->nextSave = {SaveFileResult::Saved{"/tmp/report.txt"}};
  diagnostics->saveReport();
  diagnostics->copyReport();

  showPane();
  EXPECT_TRUE(recorder->isRecording());
  EXPECT_EQ(recordingLine()->text, "Recorded events: 0");
  EXPECT_EQ(recordingLine()->foreground, red);
  // Showing clears the earlier save and copy lines and lists the detected apps joined by a comma.
  EXPECT_TRUE(host->find(By::text("Nothing recorded yet.")));
  EXPECT_FALSE(host->find(By::text("Saved to /tmp/report.txt")));
  EXPECT_FALSE(host->find(By::text("The report was copied to the clipboard.")));
  EXPECT_TRUE(host->find(By::text("Karabiner-Elements, Keyboard Maestro")));
  EXPECT_TRUE(host->find(By::text("Add a rule with a trigger key to test it here.")));

  record(press(MK::rightCommand), 20);
  EXPECT_EQ(recordingLine()->text, "Recorded events: 1") << "each recorded entry redraws the pane";
  leavePane();
  EXPECT_FALSE(recorder->isRecording());
  EXPECT_EQ(recorder->entries().size(), 1u) << "stopping keeps the entries";
  showPane();
  EXPECT_EQ(recordingLine()->text, "Recorded events: 0") << "coming back empties the list again";
  recorder->stopRecording();
  // The host is rebuilt explicitly before the stopped color is read.
  host->rebuild();
  EXPECT_EQ(recordingLine()->foreground, secondary);
}

TEST_F(DiagnosticsPaneTest, TheEventsListShowsTheLastThirtyAndTheCountAll) {
  showPane();
  // Odd times give a modifier press and even times a key-down, so neighbouring lines differ and
  // their order can be checked.
  for (int i = 1; i <= 31; ++i) record(i % 2 ? press(MK::rightOption) : letter(), i);
  EXPECT_EQ(recordingLine()->text, "Recorded events: 31");
  const auto lines = eventLines();
  ASSERT_EQ(lines.size(), 30u);
  std::vector<std::string> expected;
  // Indices 1 to 30 of the 31 entries: the oldest entry, at index 0, falls off the list.
  for (std::size_t i = 1; i < 31; ++i) expected.push_back(ReportBuilder::entryText(recorder->entries()[i].kind));
  EXPECT_EQ(lines, expected) << "entries 2 to 31, oldest first";

  // After 250 entries the count reads 200, so the recorder keeps at most 200. The list still shows
  // 30.
  for (int i = 32; i <= 250; ++i) record(letter(), i);
  EXPECT_EQ(recordingLine()->text, "Recorded events: 200");
  EXPECT_EQ(eventLines().size(), 30u);

  // Clear empties the entries without stopping the recording.
  EXPECT_TRUE(host->tap(By::text("Clear")));
  EXPECT_EQ(recordingLine()->text, "Recorded events: 0");
  EXPECT_TRUE(host->find(By::text("Nothing recorded yet.")));
  EXPECT_TRUE(recorder->isRecording());
}

TEST_F(DiagnosticsPaneTest, TheProbeNamesTheFirstEnabledTapRuleAndGivesItsVerdict) {
  writeRules({rule("off", Trigger::modifierTap(MK::leftCommand), kABC, kKorean, false),
              rule("on", Trigger::modifierTap(MK::rightOption), kABC, kKorean)});
  showPane();
  // The button names the first enabled tap rule, skipping the disabled left command rule.
  EXPECT_TRUE(host->find(By::text("Test Right Option")));
  EXPECT_FALSE(host->find(By::text("Press Right Option now…")));

  uptime = 30;
  // Tapping starts the probe at uptime 30. Until an entry arrives, the pane shows the waiting line
  // and the no-signal hint.
  EXPECT_TRUE(host->tap(By::text("Test Right Option")));
  EXPECT_TRUE(host->find(By::text("Press Right Option now…")));
  EXPECT_TRUE(host->find(By::text("No key has arrived. Check the Input Monitoring permission.")));

  // A key-down at 31 comes after the start, so the verdict is another key, shown in orange, and a
  // Warnings section appears.
  record(letter(), 31);
  const auto other = host->find(By::text("Another key arrived instead of Right Option."));
  ASSERT_TRUE(other);
  EXPECT_EQ(other->foreground, Color::orange.resolve(ColorScheme::light, {}));
  EXPECT_FALSE(host->find(By::text("No key has arrived. Check the Input Monitoring permission.")));
  const std::string triggerWarning =
      "You pressed the trigger key (Right Option) but another key arrived. Another app may be changing your keys.";
  EXPECT_TRUE(host->find(By::text("Warnings")));
  EXPECT_TRUE(host->find(By::text(triggerWarning)));

  // The trigger arriving turns the verdict green and removes both the warning and its heading.
  record(press(MK::rightOption), 32);
  const auto received = host->find(By::text("Right Option arrived as expected."));
  ASSERT_TRUE(received);
  EXPECT_EQ(received->foreground, Color::green.resolve(ColorScheme::light, {}));
  EXPECT_FALSE(host->find(By::text(triggerWarning)));
  EXPECT_FALSE(host->find(By::text("Warnings")));
}

TEST_F(DiagnosticsPaneTest, OnlyShortcutRulesOfferNoProbe) {
  writeRules({rule("s", Trigger::shortcut(ShortcutKey{49, ModifierSet{MK::leftControl}}), kABC, kKorean, true, false)});
  showPane();
  // A shortcut rule cannot be probed, so the hint shows and no Test button is built.
  EXPECT_TRUE(host->find(By::text("Add a rule with a trigger key to test it here.")));
  for (const Node& button : host->findAll(By::role(Role::button))) EXPECT_FALSE(button.text.starts_with("Test "));
}

TEST_F(DiagnosticsPaneTest, RepeatedTapResetsWarnFromThreeWithinAMinute) {
  showPane();
  // Resets at 10, 40 and 70 span exactly 60 seconds. Two give no warning; the third brings it.
  record(tapReset(), 10);
  record(tapReset(), 40);
  EXPECT_FALSE(host->find(By::text("Warnings")));
  record(tapReset(), 70);
  EXPECT_TRUE(host->find(By::text("Key detection was stopped 3 times in a short time.")));
  // message renders one warning on its own, with the failure count put into the text.
  EXPECT_EQ(DiagnosticsPane::message({ConflictWarning::RepeatedSwitchFailures{4}}),
            "Switching or its check failed 4 times in a short time.");
}

TEST_F(DiagnosticsPaneTest, TheReportSectionSavesCopiesMailsAndPreviews) {
  showPane();
  delivery->nextSave = {SaveFileResult::Cancelled{}};
  EXPECT_TRUE(host->tap(By::text("Save Report…")));
  EXPECT_FALSE(host->find(By::text("Saved to /tmp/a.txt")));
  delivery->nextSave = {SaveFileResult::Saved{"/tmp/a.txt"}};
  EXPECT_TRUE(host->tap(By::text("Save Report…")));
  EXPECT_TRUE(host->tap(By::text("Copy Report")));
  const auto texts = host->texts();
  const auto saved = std::find(texts.begin(), texts.end(), "Saved to /tmp/a.txt");
  const auto copied = std::find(texts.begin(), texts.end(), "The report was copied to the clipboard.");
  ASSERT_NE(saved, texts.end());
  ASSERT_NE(copied, texts.end());
  // In the pane's text order, the saved line comes before the copied line.
  EXPECT_LT(saved, copied);
  EXPECT_TRUE(host->find(By::text("The report contains no typed text and no character key codes.")));

  // A new recording removes both lines; Mail shows the copied one again.
  leavePane();
  // Leaving and returning starts a new recording, which clears the copied line. Email Report
  // copies again, which brings the line back.
  showPane();
  EXPECT_FALSE(host->find(By::text("The report was copied to the clipboard.")));
  EXPECT_TRUE(host->tap(By::text("Email Report")));
  EXPECT_TRUE(host->find(By::text("The report was copied to the clipboard.")));
  EXPECT_EQ(delivery->copied.size(), 2u);

  // The preview is closed when the pane is built, and shows the report open.
  const auto preview = host->find(By::role(Role::disclosureGroup));
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->text, "Report preview");
  // isOn holds the disclosure group's expanded state.
  EXPECT_EQ(preview->isOn, false);
  EXPECT_TRUE(host->expand(By::text("Report preview")));
  const std::string report = diagnostics->buildReport();
  EXPECT_TRUE(host->find(By::text(report)));
  EXPECT_TRUE(host->find(By::text(report))->isTextSelectable);
}

TEST_F(DiagnosticsPaneTest, PicturesEmptyBusyAndWithTheReportOpen) {
  showPane();
  pane_shots::write(*host, "Diagnostics", "diagnostics-empty");
  leavePane();

  runningApps->ids = {"org.pqrs.karabiner.agent", "com.hegenberg.BetterTouchTool"};
  writeRules({rule("r", Trigger::modifierTap(MK::rightCommand), kABC, kKorean)});
  store->load();
  started();
  showPane();
  uptime = 5;
  diagnostics->startProbe();
  // Every third entry, starting with the first, is a left shift press and the rest are key-downs,
  // all after the probe start at 5.
  for (int i = 0; i < 12; ++i) record(i % 3 ? letter() : press(MK::leftShift), 5 + i);
  for (int i = 0; i < 3; ++i) record(tapReset(), 20 + i);
  record(DiagnosticKind::engine({EngineEvent::Switched{"r", kABC.id, kKorean.id, true, 18}}), 30);
  pane_shots::write(*host, "Diagnostics", "diagnostics-busy");
  // Tall enough to show the whole pane with the report open below it.
  host->setSize({720, 2600});
  // Expanded after the resize so the picture has room for the whole report.
  host->expand(By::text("Report preview"));
  pane_shots::write(*host, "Diagnostics", "diagnostics-report");
}

}  // namespace
}  // namespace pommelbox::models_test
