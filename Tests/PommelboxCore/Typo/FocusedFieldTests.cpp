/*
 * Tests how the focused text field is read through the simulated accessibility API:
 * LiveTypingFieldProbe decides whether focus is on a typable text field, and LiveScreenTextReader
 * returns the text before the caret within a limit. FieldWorld builds one simulated desktop: an
 * editor launched and made frontmost, its accessibility application registered and a text field
 * focused. Each table case builds a fresh FieldWorld and breaks one link of that chain. Every case
 * also checks that the total simulated wait stays within 0.4 s.
 */
#include <gtest/gtest.h>

#include "Platform/AppKit/WorkspaceControl.h"
#include "PommelboxCore/Focus/FocusedElementReader.h"
#include "PommelboxCore/Typo/LiveTypingFieldProbe.h"
#include "PommelboxCore/Typo/ScreenTextReading.h"
#include "PommelboxCore/Typo/TypoDesktop.h"

namespace pommelbox {
namespace {

using platform::AXError;
using platform::AXValue;
using platform::SimulatedElement;
using platform::SimulatedTextField;

struct FieldWorld : typo_test::TypoMachine {
  // The body can use field and services because the base and the default member initializers are
  // set up before it runs.
  FieldWorld() {
    const auto app = controlOf(*services.workspace()).launch({.bundleIdentifier = "com.example.editor"});
    controlOf(*services.workspace()).setFrontmostApplication(app);
    application = controlOf(*services.accessibility()).addApplication(app.processIdentifier);
    application->setFocusedElement(field);
  }
  // Total simulated seconds spent waiting for accessibility answers, across every call made so
  // far.
  double waited() { return controlOf(*services.accessibility()).secondsWaited(); }

  std::shared_ptr<SimulatedTextField> field = SimulatedTextField::make();
  std::shared_ptr<platform::SimulatedApplication> application;
  std::shared_ptr<FocusedElementReader> focus =
      std::make_shared<FocusedElementReader>(services.workspace(), services.accessibility());
  LiveTypingFieldProbe probe{focus};
  LiveScreenTextReader reader{focus, services.accessibility()};
};

class FocusedField : public ::testing::Test, public FieldWorld {};

TEST_F(FocusedField, TheProbeAcceptsTextFieldsOnly) {
  struct Case {
    const char* name;
    std::function<void(FieldWorld&)> setUp;
    bool typable;
  };
  // A text role is required and a secure subrole refuses. An unreadable or non-text subrole is
  // ignored, but an unreadable or non-text role refuses. Answers at 0.5 s come too late, while
  // 0.15 s is in time.
  const Case cases[] = {
      {"a text field", [](FieldWorld&) {}, true},
      {"a text area", [](FieldWorld& t) { t.field->setAttribute("AXRole", AXValue("AXTextArea")); }, true},
      {"a password field", [](FieldWorld& t) { t.field->setAttribute("AXSubrole", AXValue("AXSecureTextField")); },
       false},
      {"a list", [](FieldWorld& t) { t.application->setFocusedElement(SimulatedElement::make("AXList")); }, false},
      {"a role that is a number", [](FieldWorld& t) { t.field->setAttribute("AXRole", AXValue(3)); }, false},
      {"an unreadable role", [](FieldWorld& t) { t.field->failAttribute("AXRole", AXError::failure); }, false},
      {"an unreadable subrole", [](FieldWorld& t) { t.field->failAttribute("AXSubrole", AXError::cannotComplete); },
       true},
      {"a subrole that is a number", [](FieldWorld& t) { t.field->setAttribute("AXSubrole", AXValue(1)); }, true},
      {"no focused element", [](FieldWorld& t) { t.application->setFocusedElement(nullptr); }, false},
      {"a focused element that is text",
       [](FieldWorld& t) { t.application->setAttribute("AXFocusedUIElement", AXValue("field")); }, false},
      {"an application that fails",
       [](FieldWorld& t) { t.application->failAttribute("AXFocusedUIElement", AXError::failure); }, false},
      {"a field that answers too late", [](FieldWorld& t) { t.field->setResponseTime(0.5); }, false},
      {"an application that answers too late", [](FieldWorld& t) { t.application->setResponseTime(0.5); }, false},
      {"a field that answers in time", [](FieldWorld& t) { t.field->setResponseTime(0.15); }, true},
      {"no trust", [](FieldWorld& t) { controlOf(*t.services.accessibility()).revoke(); }, false},
      {"no application in front",
       [](FieldWorld& t) { controlOf(*t.services.workspace()).setFrontmostApplication(std::nullopt); }, false},
      {"an application without elements",
       [](FieldWorld& t) {
         // The app is launched and made frontmost but never registered with accessibility, so it
         // has no elements to read.
         controlOf(*t.services.workspace())
             .setFrontmostApplication(
                 controlOf(*t.services.workspace()).launch({.bundleIdentifier = "com.example.bare"}));
       },
       false},
  };
  for (const Case& c : cases) {
    // A fresh world per case, so one case's changes never leak into the next.
    FieldWorld world;
    c.setUp(world);
    EXPECT_EQ(world.probe.isTextEditingFocused(), c.typable) << c.name;
    // No read ever waits longer than the 0.2 s time-out.
    EXPECT_LE(world.waited(), 0.4) << c.name;
  }
}

TEST_F(FocusedField, TheReaderTakesUpToTheLimitBeforeTheCaret) {
  const std::string hundredFifty(150, 'x');
  struct Case {
    const char* name;
    std::string text;
    platform::AXRange selection;
    int limit;
    std::optional<ScreenSnippet> snippet;
  };
  // Positions and the limit count UTF-16 units, so a cut surrogate becomes U+FFFD. In "a😀b" the
  // caret at 2 splits the emoji. The flag is true only when the window reaches back to the start
  // of the text. A selection, a caret at 0 or a limit of 0 gives nothing.
  const Case cases[] = {
      {"a short text", "hello world", {5, 0}, 100, ScreenSnippet{"hello", true}},
      {"caret at the limit", hundredFifty, {100, 0}, 100, ScreenSnippet{std::string(100, 'x'), true}},
      {"caret past the limit", hundredFifty, {101, 0}, 100, ScreenSnippet{std::string(100, 'x'), false}},
      {"a selection", "hello", {1, 2}, 100, std::nullopt},
      {"caret at the start", "hello", {0, 0}, 100, std::nullopt},
      {"no limit", "hello", {5, 0}, 0, std::nullopt},
      {"caret inside a surrogate pair", "a😀b", {2, 0}, 100, ScreenSnippet{"a\uFFFD", true}},
      {"window cutting a surrogate pair", "😀ab", {4, 0}, 3, ScreenSnippet{"\uFFFDab", false}},
      {"emoji and conjoining jamo", "😀 \u1112\u1161\u11AB ", {7, 0}, 100, ScreenSnippet{"😀 \u1112\u1161\u11AB ", true}},
  };
  for (const Case& c : cases) {
    field->setText(c.text);
    field->select(c.selection);
    EXPECT_EQ(reader.textBeforeCaret(c.limit), c.snippet) << c.name;
  }
}

TEST_F(FocusedField, TheReaderReadsNothingWhenAnythingFails) {
  field->setText("hello");
  struct Case {
    const char* name;
    std::function<void(FieldWorld&)> setUp;
  };
  const Case cases[] = {
      {"a range that is text", [](FieldWorld& t) { t.field->setAttribute("AXSelectedTextRange", AXValue("5")); }},
      {"a range past the text",
       [](FieldWorld& t) {
         // The caret at 9 lies past the five-unit text.
         t.field->setAttribute("AXSelectedTextRange", AXValue(platform::AXRange{9, 0}));
       }},
      {"an unreadable range", [](FieldWorld& t) { t.field->failAttribute("AXSelectedTextRange", AXError::noValue); }},
      {"an unreadable text", [](FieldWorld& t) { t.field->failAttribute("AXStringForRange", AXError::failure); }},
      {"a text that is a number",
       [](FieldWorld& t) {
         // The text query answers with a number where a string is expected.
         t.field->setParameterizedAttribute("AXStringForRange", [](const AXValue&) {
           return platform::SimulatedAnswer(std::in_place_type<AXValue>, 5);
         });
       }},
      {"a field that answers too late", [](FieldWorld& t) { t.field->setUnresponsive(); }},
      {"no trust", [](FieldWorld& t) { controlOf(*t.services.accessibility()).revoke(); }},
      {"no application in front",
       [](FieldWorld& t) { controlOf(*t.services.workspace()).setFrontmostApplication(std::nullopt); }},
  };
  for (const Case& c : cases) {
    FieldWorld world;
    world.field->setText("hello");
    c.setUp(world);
    EXPECT_EQ(world.reader.textBeforeCaret(100), std::nullopt) << c.name;
    EXPECT_LE(world.waited(), 0.4) << c.name;
  }
}

}  // namespace
}  // namespace pommelbox
