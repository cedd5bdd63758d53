/*
 * Tests TextView's editing model: input-method marked text, text set by the program, deletion and
 * caret moves over whole characters with ranges counted in UTF-16 units, undo and redo, and
 * ill-formed UTF-8. Recorded logs each string passed to onTextChange, so the tests can check which
 * changes the delegate hears about and which it does not.
 */
#include "Platform/Views/TextView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform::views;

namespace {

// A text view that records what it tells its delegate.
struct Recorded {
  TextView view;
  std::vector<std::string> reports;
  // The callback captures this, so a copied or moved Recorded would still report into the
  // original's vector.
  Recorded() {
    view.onTextChange = [this](const std::string& text) { reports.push_back(text); };
  }
};

}  // namespace

TEST(TextView, AHangulCompositionIsReportedWholeAndCommittedAsItStands) {
  Recorded r;
  r.view.insertText("memo ");
  // Each step replaces the marked text instead of adding to it, and each one is reported.
  for (const char* step : {"ㅎ", "하", "한"}) r.view.setMarkedText(step);
  EXPECT_EQ(r.view.string(), "memo 한");
  EXPECT_EQ(r.view.markedText(), "한");
  // The range is {5, 1}: five units for "memo " and one for the precomposed syllable.
  EXPECT_EQ(r.view.markedRange(), (TextRange{5, 1}));
  EXPECT_EQ(r.reports, (std::vector<std::string>{"memo ", "memo ㅎ", "memo 하", "memo 한"}));

  r.view.unmarkText();  // accepted as it stands: no new report
  EXPECT_FALSE(r.view.hasMarkedText());
  EXPECT_EQ(r.reports.size(), 4u);

  // The next syllable starts a composition of its own after the first.
  r.view.setMarkedText("ㄱ");
  r.view.insertText("글");
  EXPECT_EQ(r.view.string(), "memo 한글");
  // The caret sits after all seven units of "memo 한글".
  EXPECT_EQ(r.view.selectedRange(), (TextRange{7, 0}));
}

TEST(TextView, WhatTheProgramSetsIsNotReportedAndEndsAComposition) {
  Recorded r;
  r.view.setMarkedText("ㅎ");
  r.view.setString("other memo");
  EXPECT_EQ(r.view.string(), "other memo");
  EXPECT_FALSE(r.view.hasMarkedText());
  EXPECT_FALSE(r.view.canUndo()) << "the history was of another text";
  // The caret lands at the end of the ten-unit string that was set.
  EXPECT_EQ(r.view.selectedRange(), (TextRange{10, 0}));
  EXPECT_EQ(r.reports, std::vector<std::string>{"ㅎ"});

  // Discarding drops the composition's text without a report.
  r.view.setMarkedText("가");
  r.view.discardMarkedText();
  EXPECT_EQ(r.view.string(), "other memo");
  EXPECT_EQ(r.reports.size(), 2u);
}

TEST(TextView, EditsWorkOnWholeCharactersAndUtf16Ranges) {
  const struct {
    const char* text;
    TextRange selection;
    // A pointer to a member function lets each case name the edit it runs.
    void (TextView::*edit)();
    const char* expected;
    TextRange caret;
  } cases[] = {
      {"a👍🏽b", {5, 0}, &TextView::deleteBackward, "ab", {1, 0}},   // an emoji with its skin tone
      {"a👍🏽b", {1, 0}, &TextView::deleteForward, "ab", {1, 0}},    //
      {"한글", {2, 0}, &TextView::deleteBackward, "한", {1, 0}},         // a precomposed syllable
      {"e\u0301x", {2, 0}, &TextView::deleteBackward, "x", {0, 0}},      // a letter with its accent
      {"abc", {0, 3}, &TextView::deleteBackward, "", {0, 0}},            // a selection goes whole
      {"abc", {0, 0}, &TextView::deleteBackward, "abc", {0, 0}},         // nothing before the caret
      {"a👍🏽", {1, 0}, &TextView::moveRight, "a👍🏽", {5, 0}},  //
      {"a👍🏽", {5, 0}, &TextView::moveLeft, "a👍🏽", {1, 0}},   //
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TextView view;
    view.setString(c.text);
    view.setSelectedRange(c.selection);
    (view.*c.edit)();
    EXPECT_EQ(view.string(), c.expected);
    EXPECT_EQ(view.selectedRange(), c.caret);
  }
}

TEST(TextView, BackspaceInACompositionShortensTheMarkedText) {
  Recorded r;
  r.view.setMarkedText("ab");
  r.view.deleteBackward();
  EXPECT_EQ(r.view.markedText(), "a");
  r.view.deleteBackward();
  EXPECT_FALSE(r.view.hasMarkedText());
  EXPECT_EQ(r.view.string(), "");
}

TEST(TextView, UndoAndRedoStepThroughEditsAndACompositionCountsOnce) {
  Recorded r;
  r.view.insertText("one");
  r.view.insertText(" two");
  for (const char* step : {"ㅅ", "세"}) r.view.setMarkedText(step);
  r.view.unmarkText();
  ASSERT_EQ(r.view.string(), "one two세");

  // The whole composition undoes as one step.
  EXPECT_TRUE(r.view.undo());
  EXPECT_EQ(r.view.string(), "one two");
  EXPECT_TRUE(r.view.undo());
  EXPECT_EQ(r.view.string(), "one");
  EXPECT_TRUE(r.view.redo());
  EXPECT_EQ(r.view.string(), "one two");
  EXPECT_EQ(r.reports.back(), "one two") << "undo and redo are edits the delegate hears of";

  r.view.insertText("!");  // a new edit forgets what could be redone
  EXPECT_FALSE(r.view.redo());

  TextView fixed;
  fixed.allowsUndo = false;
  fixed.insertText("x");
  EXPECT_FALSE(fixed.undo());
}

TEST(TextView, IllFormedTextBecomesReplacementCharacters) {
  TextView view;
  view.insertText(std::string("a\xff") + "b");
  EXPECT_EQ(view.string(),
            "a\xEF\xBF\xBD"
            "b");
  // The range is clamped to the text's three units (a, replacement character, b), with a length of
  // zero.
  view.setSelectedRange({99, 99});  // clamped
  EXPECT_EQ(view.selectedRange(), (TextRange{3, 0}));
}
