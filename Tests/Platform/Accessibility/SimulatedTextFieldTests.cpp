/*
 * Exercises SimulatedTextField both directly and through Accessibility. Delete erases a
 * user-perceived character, keys insert their own text or what a KeyTranslator types, and type
 * takes back characters before inserting. Reads through an accessibility element count UTF-16
 * units. Keys delivered through the accessibility control reach an application's focused field,
 * with the current source read and the translator looked up only when a translator is needed. A
 * full PlatformServices routes posted keys to the frontmost application. The marked helper turns a
 * field into text with its caret or selection drawn in, so expectations read as one string.
 */
#include <gtest/gtest.h>

#include "Platform/Accessibility/Accessibility.h"
#include "Platform/Accessibility/AccessibilityControl.h"
#include "Platform/AppKit/WorkspaceControl.h"
#include "Platform/Events/Event.h"
#include "Platform/Events/EventSystemControl.h"
#include "Platform/Events/KeyCodes.h"
#include "Platform/Foundation/Unicode.h"
#include "Platform/InputSources/InputSourceRegistryControl.h"
#include "Platform/Services/PlatformServices.h"

namespace platform {
namespace {

constexpr std::uint64_t shift = keys::shiftFlag;
constexpr std::uint64_t capsLock = keys::capsLockFlag;
constexpr std::uint64_t command = keys::commandFlag;
// The key code the field treats as Delete, as the cases below show.
constexpr std::uint16_t deleteKey = 51;

// With the default empty text the event carries none, so the field must fall back on the
// translator.
Event keyDown(std::uint16_t keyCode, std::uint64_t flags = 0, std::u16string text = {}) {
  Event event = Event::keyboard(keyCode, true, flags);
  event.setUnicodeString(std::move(text));
  return event;
}

// Text with the caret marked by "|" and a selection by "[" and "]".
struct Marked {
  std::string text;
  AXRange selection;
};

// Markers are inserted in UTF-16 units because the selection counts them. The closing bracket goes
// in first so the opening one does not shift its index: "abcd" with {1, 2} becomes "a[bc]d".
Marked marked(const SimulatedTextField& field) {
  std::u16string units = unicode::toUtf16(field.text());
  const AXRange s = field.selection();
  if (s.length == 0) {
    units.insert(static_cast<std::size_t>(s.location), u"|");
  } else {
    units.insert(static_cast<std::size_t>(s.location + s.length), u"]");
    units.insert(static_cast<std::size_t>(s.location), u"[");
  }
  return {unicode::fromUtf16(units), s};
}

TEST(SimulatedTextField, DeleteErasesTheSelectionOrOneUserPerceivedCharacter) {
  struct Case {
    const char* text;
    AXRange selection;
    const char* after;
  };
  const Case cases[] = {
      {"abc", {3, 0}, "ab|"},
      {"abc", {1, 0}, "|bc"},
      {"abc", {0, 0}, "|abc"},
      {"abcd", {1, 2}, "a|d"},
      {"hi 😀", {5, 0}, "hi |"},             // a surrogate pair
      {"🇰🇷", {4, 0}, "|"},                  // a flag: two pairs, one character
      {"cafe\u0301", {5, 0}, "caf|"},       // e and a combining acute
      {"\u1112\u1161\u11AB", {3, 0}, "|"},  // conjoining jamo of one syllable
      {"👩‍💻!", {5, 0}, "|!"},       // a ZWJ sequence
  };
  // Each case starts from a fresh field so no state leaks between cases.
  for (const Case& c : cases) {
    auto field = SimulatedTextField::make();
    field->setText(c.text);
    field->select(c.selection);
    // An empty selection erases one whole character before the caret, or nothing at the start; a
    // selection is erased alone.
    field->receive(keyDown(deleteKey), nullptr);
    EXPECT_EQ(marked(*field).text, c.after) << c.text;
  }
}

TEST(SimulatedTextField, KeysInsertTheirTextOrWhatTheSourcesKeyboardTypes) {
  // A copy of the US typing, passed by address as the translator of most cases.
  const KeyTranslator us = usLayoutTyping;
  struct Case {
    const char* name;
    Event event;
    const KeyTranslator* translator;
    const char* after;
  };
  const Case cases[] = {
      {"text of the event", keyDown(0, 0, u"가"), &us, "ab가|"},
      {"text wins over the keyboard", keyDown(0, 0, u"x"), &us, "abx|"},
      {"US letter", keyDown(4), &us, "abh|"},
      {"US letter with Shift", keyDown(4, shift), &us, "abH|"},
      {"US letter with Caps Lock", keyDown(4, capsLock), &us, "abH|"},
      {"US digit with Shift", keyDown(18, shift), &us, "ab!|"},
      {"US grave", keyDown(50), &us, "ab`|"},
      {"Space", keyDown(49), &us, "ab |"},
      {"Return types nothing", keyDown(36), &us, "ab|"},
      {"control characters are not inserted", keyDown(36, 0, u"\r"), &us, "ab|"},
      {"Command shortcut", keyDown(0, command, u"a"), &us, "ab|"},
      {"no keyboard", keyDown(4), nullptr, "ab|"},
      {"key up", Event::keyboard(4, false), &us, "ab|"},
  };
  for (const Case& c : cases) {
    auto field = SimulatedTextField::make();
    field->setText("ab");
    // The event's own text wins over the translator. Control characters, Command shortcuts, key
    // ups and a missing translator insert nothing.
    field->receive(c.event, c.translator);
    EXPECT_EQ(marked(*field).text, c.after) << c.name;
  }
}

TEST(SimulatedTextField, TypingReplacesTheSelectionAndTakesBackRecomposedCharacters) {
  auto field = SimulatedTextField::make();
  field->setText("x 가");
  // The second number is how many characters before the caret are taken back before inserting: "가"
  // goes and "간" replaces it.
  field->type({"간", 1});
  EXPECT_EQ(marked(*field).text, "x 간|");
  field->type({"가나", 1});
  EXPECT_EQ(marked(*field).text, "x 가나|");
  // Only four characters precede the caret, so taking back nine clears the whole text.
  field->type({"abc", 9});  // no more than there is
  EXPECT_EQ(marked(*field).text, "abc|");
  field->select({1, 1});
  // Both the selected "b" and one character before it go, leaving "Z" before "c".
  field->type({"Z", 1});
  EXPECT_EQ(marked(*field).text, "Z|c");
}

TEST(SimulatedTextField, ReadsTextRangesInUTF16Units) {
  auto field = SimulatedTextField::make();
  field->setText("a😀b");  // a, a surrogate pair, b: four units
  EXPECT_EQ(field->length(), 4);
  Accessibility ax;
  controlOf(ax).addApplication(1)->setFocusedElement(field);
  // The field is reached as the application's focused element, the way an accessibility client
  // finds it.
  const AXUIElement element = *ax.applicationElement(1).attribute(ax::focusedUIElement).element();

  struct Case {
    AXValue parameter;
    std::optional<std::string> text;  // none: illegalArgument
  };
  // A range that cuts a surrogate pair reads the half as U+FFFD. Ranges past the end, negative
  // ranges and parameters that are not ranges are illegalArgument. {4, 0} at the very end reads as
  // empty.
  const Case cases[] = {
      {AXRange{0, 4}, "a😀b"},
      {AXRange{1, 2}, "😀"},
      {AXRange{0, 2}, "a\uFFFD"},  // ends inside the pair
      {AXRange{2, 2}, "\uFFFDb"},  // starts inside the pair
      {AXRange{4, 0}, ""},
      {AXRange{3, 2}, std::nullopt},
      {AXRange{5, 0}, std::nullopt},
      {AXRange{-1, 1}, std::nullopt},
      {AXValue("0-4"), std::nullopt},
  };
  for (const Case& c : cases) {
    const AXResult result = element.parameterizedAttribute(ax::stringForRange, c.parameter);
    if (c.text) {
      ASSERT_NE(result.text(), nullptr);
      EXPECT_EQ(*result.text(), *c.text);
    } else {
      EXPECT_EQ(result.error(), AXError::illegalArgument);
    }
  }
  EXPECT_EQ(*element.attribute(ax::value).text(), "a😀b");
  EXPECT_EQ(element.attribute(ax::numberOfCharacters).value()->integer(), 4);
  EXPECT_EQ(element.attribute(ax::selectedTextRange).range(), (AXRange{4, 0}));
  // The selection {2, 9} overruns the four units and is clamped to {2, 2}.
  EXPECT_EQ(element.setAttribute(ax::selectedTextRange, AXValue(AXRange{2, 9})), AXError::success);
  EXPECT_EQ(field->selection(), (AXRange{2, 2}));
  // A value that is not a range is refused.
  EXPECT_EQ(element.setAttribute(ax::selectedTextRange, AXValue(3)), AXError::illegalArgument);
}

TEST(SimulatedTextField, KeysReachTheFocusedFieldOfTheApplicationTheyAreDeliveredTo) {
  Accessibility ax;
  auto& control = controlOf(ax);
  auto field = SimulatedTextField::make();
  auto other = SimulatedTextField::make();
  control.addApplication(10)->setFocusedElement(field);
  control.addApplication(11)->setFocusedElement(other);
  control.addApplication(12)->setFocusedElement(SimulatedElement::make("AXList"));

  // ABC types "h" and the Russian key 14 gives "e". The Korean source, with no translator set, and
  // the source of none type nothing, and the key with its own text types "z": hence "hez".
  control.deliverKeyEvent(10, keyDown(4), std::string("com.apple.keylayout.ABC"));
  control.deliverKeyEvent(10, keyDown(14), std::string("com.apple.keylayout.Russian"));  // US unless installed
  control.deliverKeyEvent(10, keyDown(4), std::string("com.apple.inputmethod.Korean.2SetKorean"));
  control.deliverKeyEvent(10, keyDown(4), std::nullopt);
  control.deliverKeyEvent(10, keyDown(0, 0, u"z"), std::nullopt);
  // Application 11's field gets "a". The list in focus in 12 and the unknown pid 99 take nothing.
  control.deliverKeyEvent(11, keyDown(0), std::string("com.apple.keylayout.ABC"));
  control.deliverKeyEvent(12, keyDown(0), std::string("com.apple.keylayout.ABC"));
  control.deliverKeyEvent(99, keyDown(0), std::string("com.apple.keylayout.ABC"));
  EXPECT_EQ(field->text(), "hez");
  EXPECT_EQ(other->text(), "a");

  control.setKeyTranslator("com.apple.inputmethod.Korean.2SetKorean",
                           [](std::uint16_t keyCode, std::uint64_t) -> std::optional<KeyTyping> {
                             if (keyCode == 4) return KeyTyping{"ㅗ", 0};
                             return std::nullopt;
                           });
  control.deliverKeyEvent(10, keyDown(4), std::string("com.apple.inputmethod.Korean.2SetKorean"));
  control.deliverKeyEvent(10, keyDown(0), std::string("com.apple.inputmethod.Korean.2SetKorean"));
  EXPECT_EQ(field->text(), "hezㅗ");
  // Setting nullptr removes the translator again.
  control.setKeyTranslator("com.apple.inputmethod.Korean.2SetKorean", nullptr);
  EXPECT_EQ(control.keyTranslator(std::string("com.apple.inputmethod.Korean.2SetKorean")), nullptr);
}

TEST(SimulatedTextField, TheCurrentSourceIsReadOnlyForKeysATranslatorTypesIntoAField) {
  Accessibility ax;
  auto& control = controlOf(ax);
  auto field = SimulatedTextField::make();
  control.addApplication(10)->setFocusedElement(field);
  control.addApplication(12)->setFocusedElement(SimulatedElement::make("AXList"));
  control.addApplication(13);
  int reads = 0;
  // Counts how often the current source is read, to show it is read only when a translator will be
  // asked.
  const CurrentSourceReading abc = [&reads]() -> std::optional<std::string> {
    ++reads;
    return "com.apple.keylayout.ABC";
  };

  struct Case {
    const char* name;
    pid_t pid;
    Event event;
    int reads;
  };
  // No read happens when there is no field, for key ups, for keys that carry text, for Delete and
  // for Command shortcuts. A key the translator handles costs one read, even Return, which types
  // nothing.
  const Case cases[] = {
      {"no such application", 99, keyDown(4), 0},
      {"a list in focus", 12, keyDown(4), 0},
      {"nothing in focus", 13, keyDown(4), 0},
      {"a key up", 10, Event::keyboard(4, false), 0},
      {"a key with its text", 10, keyDown(0, 0, u"z"), 0},
      {"Delete", 10, keyDown(deleteKey), 0},
      {"a Command shortcut", 10, keyDown(4, command), 0},
      {"a key the translator types", 10, keyDown(4), 1},
      {"Return, which it types as nothing", 10, keyDown(36), 1},
  };
  for (const Case& c : cases) {
    reads = 0;
    control.deliverKeyEvent(c.pid, c.event, abc);
    EXPECT_EQ(reads, c.reads) << c.name;
  }
  // The "z" of the text-bearing key was erased by the Delete that followed, so only the translated
  // "h" remains.
  EXPECT_EQ(field->text(), "h");
  // An empty reader yields no source, so no translator is found and nothing is typed.
  control.deliverKeyEvent(10, keyDown(4), CurrentSourceReading());  // no reader: no source
  EXPECT_EQ(field->text(), "h");

  // The field asks for its translator the same way.
  int lookups = 0;
  const KeyTranslator us = usLayoutTyping;
  const KeyTranslatorLookup lookup = [&lookups, &us] {
    ++lookups;
    return &us;
  };
  // The "i" from the event's text is erased again by Delete; neither needs the translator.
  field->receive(keyDown(0, 0, u"i"), lookup);
  field->receive(keyDown(deleteKey), lookup);
  EXPECT_EQ(lookups, 0);
  // Key 34 has no text, so the lookup runs once and the translator types "i", giving "hi".
  field->receive(keyDown(34), lookup);
  EXPECT_EQ(lookups, 1);
  EXPECT_EQ(field->text(), "hi");
}

TEST(SimulatedTextField, TheMachineTypesIntoTheFrontmostApplicationsFocusedField) {
  ManualClock clock;
  PlatformServices services({.clock = &clock, .ephemeralDefaults = true});
  services.bindMainThread();
  auto& events = controlOf(*services.eventSystem());
  auto& workspace = controlOf(*services.workspace());
  auto editor = SimulatedTextField::make();
  auto notes = SimulatedTextField::make();
  const auto editorApp = workspace.launch({.bundleIdentifier = "com.example.editor"});
  const auto notesApp = workspace.launch({.bundleIdentifier = "com.example.notes"});
  controlOf(*services.accessibility()).addApplication(editorApp.processIdentifier)->setFocusedElement(editor);
  controlOf(*services.accessibility()).addApplication(notesApp.processIdentifier)->setFocusedElement(notes);

  // No application is frontmost yet, so this key is dropped.
  events.keyDown(4, 0);  // nobody in front
  workspace.setFrontmostApplication(editorApp);
  // Key 4 types "h" in the editor; the key up that follows adds nothing.
  events.keyDown(4, 0);
  events.keyUp(4, 0);
  events.keyDown(34, 0, u"i");
  events.setSecureEventInput(true);  // taps go blind, applications still type
  events.keyDown(49, 0);
  events.setSecureEventInput(false);
  workspace.setFrontmostApplication(notesApp);
  // A key posted straight at the annotated session tap also reaches the now frontmost notes field,
  // as "a".
  services.eventSystem()->post(TapLocation::annotatedSession, Event::keyboard(0, true));
  controlOf(*services.inputSources())
      .installKeyboard("com.apple.inputmethod.Korean.2SetKorean", "2-Set Korean",
                       InputSourceRegistry::typeKeyboardInputMode, {"ko"});
  controlOf(*services.inputSources()).userSelect("com.apple.inputmethod.Korean.2SetKorean");
  // The Korean source is now selected and has no translator, so key 0 types nothing; notes keeps
  // "a".
  events.keyDown(0, 0);  // no keyboard for that source in this test
  EXPECT_EQ(editor->text(), "hi ");
  EXPECT_EQ(notes->text(), "a");
}

}  // namespace
}  // namespace platform
