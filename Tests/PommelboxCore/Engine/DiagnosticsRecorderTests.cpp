/*
 * Checks the diagnostics recorder as a bounded log. It keeps entries only while recording and
 * holds at most its capacity of the newest entries, oldest first. It calls onChange on each start,
 * on each recorded entry and on every clear.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "PommelboxCore/Engine/DiagnosticsRecorder.h"

namespace diagnostics_recorder_tests {

using namespace pommelbox;

namespace {

// Builds a key entry with a passed verdict; these tests look only at its time.
DiagnosticKind keyKind(KeyEventKind kind) { return DiagnosticKind::key(kind, {}, KeyVerdict::passed); }

}  // namespace

TEST(DiagnosticsRecorder, KeepsTheNewest200WhileRecording) {
  DiagnosticsRecorder recorder;
  int changes = 0;
  recorder.onChange = [&] { ++changes; };

  // Recording is off at first, so this entry is dropped and onChange is not called.
  recorder.record(keyKind(KeyEventKind::keyDown()), 0);
  EXPECT_TRUE(recorder.entries().empty());
  EXPECT_EQ(changes, 0);

  recorder.startRecording();
  EXPECT_EQ(changes, 1);
  for (int i = 0; i < 450; ++i) recorder.record(keyKind(KeyEventKind::keyDown()), i);
  // One change for the start plus one for each entry: 1 + 450 = 451.
  EXPECT_EQ(changes, 451);
  ASSERT_EQ(recorder.entries().size(), DiagnosticsRecorder::capacity);
  // With 200 of 450 kept, the oldest one left is 450 − 200 = 250.
  EXPECT_EQ(recorder.entries().front().time, 250);
  EXPECT_EQ(recorder.entries().back().time, 449);

  recorder.stopRecording();
  recorder.record(keyKind(KeyEventKind::keyDown()), 1000);
  EXPECT_EQ(recorder.entries().size(), 200u);
  EXPECT_EQ(changes, 451);

  // Clearing stops recording and calls onChange even when the log is already empty.
  recorder.clear();
  EXPECT_TRUE(recorder.entries().empty());
  EXPECT_FALSE(recorder.isRecording());
  EXPECT_EQ(changes, 452);
  recorder.clear();
  EXPECT_EQ(changes, 453);

  recorder.startRecording();
  recorder.record(keyKind(KeyEventKind::keyUp()), 1);
  // Starting again drops what the earlier recording kept.
  recorder.startRecording();
  EXPECT_TRUE(recorder.entries().empty());
}

TEST(DiagnosticsRecorder, ReadAtAnyPointTheLogIsTheNewestEntriesOldestFirst) {
  DiagnosticsRecorder recorder;
  recorder.startRecording();
  // Reads at irregular points, so that the log is read with its oldest entry
  // anywhere in its storage, and a read right after another.
  const auto readsAt = [](int i) { return i % 37 == 0 || i % 53 == 0 || (i >= 195 && i <= 205) || i == 599; };
  for (int i = 0; i < 600; ++i) {
    recorder.record(DiagnosticKind::engine({EngineEvent::Switched{std::to_string(i), "a", "b", true, 1}}), i);
    if (!readsAt(i)) continue;
    // Reading twice in a row checks that a read leaves the log unchanged.
    for (int twice = 0; twice < 2; ++twice) {
      const auto& entries = recorder.entries();
      // The oldest kept entry: at i = 250, for example, the log holds 51 through 250, which is 200
      // entries.
      const int first = std::max(0, i - 199);
      ASSERT_EQ(entries.size(), static_cast<std::size_t>(i - first + 1)) << i;
      for (int t = first; t <= i; ++t) {
        const auto& entry = entries[static_cast<std::size_t>(t - first)];
        ASSERT_EQ(entry.time, t) << i;
        ASSERT_EQ(entry.kind.asEngine()->as<EngineEvent::Switched>()->ruleId, std::to_string(t)) << i;
      }
    }
  }
  recorder.clear();
  recorder.record(keyKind(KeyEventKind::keyUp()), 1000);
  ASSERT_EQ(recorder.entries().size(), 1u);
  EXPECT_EQ(recorder.entries()[0].time, 1000);
}

}  // namespace diagnostics_recorder_tests
