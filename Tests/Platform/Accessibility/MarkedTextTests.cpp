// Marked text in the simulated text field, as an input method sets it, and
// the field as the input method's client sees it.

#include <gtest/gtest.h>

#include "Platform/Accessibility/AccessibilityControl.h"
#include "Platform/Events/Event.h"
#include "Platform/InputMethod/InputMethodServerControl.h"
#include "Platform/InputMethod/TextInputClient.h"

namespace platform {
namespace {

std::shared_ptr<SimulatedTextField> fieldWith(const char* text) {
  auto field = SimulatedTextField::make();
  field->setText(text);
  return field;
}

TEST(MarkedText, ACompositionReplacesItsOwnMarkedTextUntilItIsInserted) {
  auto field = fieldWith("ab");
  // Each Hangul letter is three UTF-8 bytes and one UTF-16 unit.
  for (const std::string step : {"ㅎ", "하", "한", "한ㄱ", "한그", "한글"}) {
    // The selection sits after the letters composed so far, counted as bytes over three: "한그" is
    // six bytes, so {2, 0}.
    field->setMarkedText(step, {static_cast<std::int64_t>(step.size() / 3), 0}, std::nullopt, false);
  }
  EXPECT_EQ(field->text(), "ab한글");
  // Each step replaced the previous marked text instead of adding to it, so only the last
  // composition follows "ab".
  EXPECT_EQ(field->markedRange(), (AXRange{2, 2}));
  EXPECT_EQ(field->markedText(), "한글");
  // The selection, given relative to the marked text, lands at 2 + 2 = 4 in the field.
  EXPECT_EQ(field->selection(), (AXRange{4, 0}));
  EXPECT_FALSE(field->isMarkedTextUnderlined());

  // Inserting the marked text commits it: the text stays the same and only the marking ends.
  field->insertText("한글", std::nullopt);
  EXPECT_EQ(field->text(), "ab한글");
  EXPECT_EQ(field->markedRange(), std::nullopt);
  EXPECT_EQ(field->selection(), (AXRange{4, 0}));
}

TEST(MarkedText, ClearedMarkedTextIsRemovedOrKeptAsTheApplicationDoes) {
  for (const bool keeps : {false, true}) {
    auto field = fieldWith("ab");
    field->setKeepsClearedMarkedText(keeps);
    field->setMarkedText("dkssud", {6, 0}, std::nullopt);
    // Empty marked text ends the marking. The flag decides whether the earlier composition is
    // dropped or left as plain text, and the caret goes to the end either way.
    field->setMarkedText("", {0, 0}, std::nullopt);
    EXPECT_EQ(field->markedRange(), std::nullopt);
    EXPECT_EQ(field->text(), keeps ? "abdkssud" : "ab");
    EXPECT_EQ(field->selection(), (AXRange{field->length(), 0}));
  }
}

TEST(MarkedText, WithoutMarkedTextTheReplacementRangeOrTheSelectionIsReplaced) {
  auto field = fieldWith("hello world");
  // With nothing marked, the replacement range {0, 5}, "hello", is what the marked text replaces.
  field->setMarkedText("X", {1, 0}, AXRange{0, 5});
  EXPECT_EQ(field->text(), "X world");
  EXPECT_EQ(field->markedRange(), (AXRange{0, 1}));
  // No range is given, so the marked "X" is what gets replaced.
  field->insertText("Y", std::nullopt);
  EXPECT_EQ(field->text(), "Y world");
  field->select({2, 5});
  // Empty text deletes the selection {2, 5}, which is "world".
  field->insertText("", std::nullopt);
  EXPECT_EQ(field->text(), "Y ");
  field->insertText("!", AXRange{0, 1});
  EXPECT_EQ(field->text(), "! ");
  // A selection past the marked text is held to it; ranges past the text are clamped.
  field->setMarkedText("😀", {9, 9}, AXRange{40, 2});
  // The emoji is two UTF-16 units. {40, 2} is clamped to the end of "! ", so the marking is {2,
  // 2}, and the selection {9, 9} is held to its end, 4.
  EXPECT_EQ(field->markedRange(), (AXRange{2, 2}));
  EXPECT_EQ(field->selection(), (AXRange{4, 0}));
}

TEST(MarkedText, EditingAsAPersonEndsTheMarking) {
  auto field = fieldWith("");
  field->setMarkedText("가", {1, 0}, std::nullopt);
  Event key = Event::keyboard(0, true);
  key.setUnicodeString(u"a");
  // A key with its own text needs no translator; it is typed after the marked text and the marking
  // ends.
  field->receive(key, nullptr);
  EXPECT_EQ(field->text(), "가a");
  EXPECT_EQ(field->markedRange(), std::nullopt);
  field->setMarkedText("나", {1, 0}, std::nullopt);
  // Delete erases the marked "나" just before the caret.
  field->receive(Event::keyboard(51, true), nullptr);
  EXPECT_EQ(field->text(), "가a");
}

TEST(MarkedText, TheFieldAsAnInputMethodsClient) {
  auto field = fieldWith("ab");
  auto client = textInputClient(field);
  // No marked text is reported to the client as notFound with length 0.
  EXPECT_EQ(client->markedRange(), (TextRange{TextRange::notFound, 0}));
  EXPECT_EQ(client->selectedRange(), (TextRange{2, 0}));
  EXPECT_EQ(client->length(), 2);
  // TextRange::none() acts as std::nullopt does on the field: the marked text goes at the
  // selection.
  client->setMarkedText("한", {1, 0}, TextRange::none(), false);
  EXPECT_EQ(client->markedRange(), (TextRange{2, 1}));
  EXPECT_EQ(client->length(), 3);
  client->insertText("한", TextRange::none());
  EXPECT_EQ(field->text(), "ab한");
  // The client's range {0, 1} replaces the "a".
  client->insertText("X", TextRange{0, 1});
  EXPECT_EQ(field->text(), "Xb한");
}

}  // namespace
}  // namespace platform
