/*
 * Exercises the simulated Accessibility layer through AXUIElement references: the fixture
 * registers one application under process ID 42 with a focused text field reading "hello", and the
 * tests check roles, errors, value kinds, timeouts, removal, settable, parameterized and action
 * calls, and windows. controlOf(ax) gives the tests the simulation's controls, such as revoking
 * access, removing applications and reading how long calls waited. The Windows fixture adds
 * helpers that list the application's windows front to back and read the title of an element held
 * in a result.
 */
#include "Platform/Accessibility/AXUIElement.h"

#include <gtest/gtest.h>

#include "Platform/Accessibility/Accessibility.h"
#include "Platform/Accessibility/AccessibilityControl.h"

namespace platform {
namespace {

class ElementTree : public ::testing::Test {
 protected:
  Accessibility ax;
  // Every lookup below uses this same ID 42; another ID, such as 7, names no application.
  std::shared_ptr<SimulatedApplication> app = controlOf(ax).addApplication(42);
  std::shared_ptr<SimulatedTextField> field = SimulatedTextField::make();

  void SetUp() override {
    app->setFocusedElement(field);
    field->setText("hello");
  }
  // The check is EXPECT_NE, since an ASSERT cannot be used in a helper that returns a value; on
  // failure the test goes on with an empty reference, whose calls answer invalidElement.
  AXUIElement focused() {
    const auto result = ax.applicationElement(42).attribute(ax::focusedUIElement);
    EXPECT_NE(result.element(), nullptr);
    return result.element() ? *result.element() : AXUIElement();
  }
};

TEST_F(ElementTree, ReachesTheFocusedElementOfAnApplicationByProcessID) {
  const AXUIElement application = ax.applicationElement(42);
  EXPECT_EQ(*application.attribute(ax::role).text(), "AXApplication");
  EXPECT_EQ(application.processID(), 42);

  const AXUIElement element = focused();
  EXPECT_EQ(*element.attribute(ax::role).text(), "AXTextField");
  // The field has no subrole, so asking for one is an unsupported attribute rather than an empty
  // value.
  EXPECT_EQ(element.attribute(ax::subrole).error(), AXError::attributeUnsupported);
  EXPECT_EQ(element.processID(), 42);
  // Two references fetched separately compare equal when they name the same element.
  EXPECT_EQ(element, focused());
  EXPECT_FALSE(element == application);

  // With no focused element the application answers noValue, not invalidElement.
  app->setFocusedElement(nullptr);
  EXPECT_EQ(application.attribute(ax::focusedUIElement).error(), AXError::noValue);
}

TEST_F(ElementTree, AnswersWithTheSystemsErrors) {
  EXPECT_EQ(ax.applicationElement(7).attribute(ax::role).error(), AXError::invalidElement);
  EXPECT_EQ(AXUIElement().attribute(ax::role).error(), AXError::invalidElement);
  EXPECT_EQ(AXUIElement().processID(), std::nullopt);
  EXPECT_EQ(focused().attribute("AXNoSuchThing").error(), AXError::attributeUnsupported);
  EXPECT_EQ(focused().performAction(ax::press), AXError::actionUnsupported);

  // Each injected error comes back unchanged, for plain and parameterized attributes alike; each
  // pass overwrites the same failure slot.
  for (const AXError error : {AXError::failure, AXError::noValue, AXError::cannotComplete, AXError::illegalArgument}) {
    field->failAttribute(ax::role, error);
    EXPECT_EQ(focused().attribute(ax::role).error(), error);
    field->failAttribute(ax::stringForRange, error);
    EXPECT_EQ(focused().parameterizedAttribute(ax::stringForRange, AXRange{0, 1}).error(), error);
  }
  // nullopt clears the injected failure, so the real value answers again.
  field->failAttribute(ax::role, std::nullopt);
  EXPECT_EQ(*focused().attribute(ax::role).text(), "AXTextField");

  const AXUIElement element = focused();
  // Revoking access turns even a reference fetched before into apiDisabled.
  controlOf(ax).revoke();
  EXPECT_EQ(element.attribute(ax::role).error(), AXError::apiDisabled);
  EXPECT_EQ(ax.applicationElement(42).attribute(ax::focusedUIElement).error(), AXError::apiDisabled);
}

TEST_F(ElementTree, GivesValuesOfTheKindTheApplicationChose) {
  // The role is stored as the integer 7, so the text accessor gives null while the raw value still
  // holds the integer.
  field->setAttribute(ax::role, AXValue(7));
  // A range written as text does not read back as a range.
  field->setAttribute(ax::selectedTextRange, AXValue("0-5"));
  const AXUIElement element = focused();
  EXPECT_EQ(element.attribute(ax::role).text(), nullptr);
  EXPECT_EQ(element.attribute(ax::role).value()->integer(), 7);
  EXPECT_EQ(element.attribute(ax::selectedTextRange).range(), std::nullopt);

  // With the attribute removed the field reports its own selection, AXRange{5, 0}: the caret after
  // the five characters of "hello".
  field->removeAttribute(ax::selectedTextRange);
  EXPECT_EQ(element.attribute(ax::selectedTextRange).range(), (AXRange{5, 0}));

  // A focused-element attribute holding text yields no element.
  app->setAttribute(ax::focusedUIElement, AXValue("not an element"));
  EXPECT_EQ(ax.applicationElement(42).attribute(ax::focusedUIElement).element(), nullptr);
}

TEST_F(ElementTree, SlowElementsAnswerOnlyWithinTheReferencesTimeOut) {
  // The field takes 0.5 s to answer, less than the default timeout, so the first call succeeds and
  // the waited time grows by 0.5.
  field->setResponseTime(0.5);
  AXUIElement element = focused();
  EXPECT_TRUE(element.attribute(ax::role).ok());  // the system-wide 6 s
  EXPECT_DOUBLE_EQ(controlOf(ax).secondsWaited(), 0.5);

  // At 0.2 s the call gives up at its timeout, so the waited time grows by 0.2, from 0.5 to 0.7.
  element.setMessagingTimeout(0.2);
  EXPECT_EQ(element.attribute(ax::role).error(), AXError::cannotComplete);
  EXPECT_DOUBLE_EQ(controlOf(ax).secondsWaited(), 0.7);
  // Another reference to the same element keeps the default.
  EXPECT_TRUE(focused().attribute(ax::role).ok());

  // The fresh-reference check just before waited 0.5 more, reaching 1.2; an unresponsive field
  // then costs that fresh reference the full default timeout.
  field->setUnresponsive();
  EXPECT_EQ(focused().attribute(ax::role).error(), AXError::cannotComplete);
  EXPECT_DOUBLE_EQ(controlOf(ax).secondsWaited(), 1.2 + Accessibility::defaultMessagingTimeout);
  // The 0.2 s reference fails the same way for parameterized reads and writes.
  EXPECT_EQ(element.parameterizedAttribute(ax::stringForRange, AXRange{0, 1}).error(), AXError::cannotComplete);
  EXPECT_EQ(element.setAttribute(ax::value, AXValue("x")), AXError::cannotComplete);
}

TEST_F(ElementTree, ReferencesToElementsThatWentAnswerInvalidElement) {
  const AXUIElement element = focused();
  const AXUIElement application = ax.applicationElement(42);
  // Removing the field invalidates references made before; removing the application invalidates
  // its element and the control no longer lists it.
  field->remove();
  EXPECT_EQ(element.attribute(ax::role).error(), AXError::invalidElement);

  controlOf(ax).removeApplication(42);
  EXPECT_EQ(application.attribute(ax::role).error(), AXError::invalidElement);
  EXPECT_EQ(controlOf(ax).application(42), nullptr);
}

TEST_F(ElementTree, SettableAttributesTakeValuesOfTheirOwnKindOnly) {
  auto button = SimulatedElement::make(ax::buttonRole);
  button->setAttribute(ax::title, AXValue("OK"));
  // The third argument makes only position settable; title stays readable but not writable.
  button->setAttribute(ax::position, AXValue(AXPoint{1, 2}), true);
  app->setFocusedElement(button);
  const AXUIElement element = focused();
  EXPECT_EQ(element.setAttribute(ax::position, AXValue(AXPoint{10, 20})), AXError::success);
  EXPECT_EQ(element.attribute(ax::position).value()->point(), (AXPoint{10, 20}));
  // A settable attribute refuses a value of another kind with illegalArgument.
  EXPECT_EQ(element.setAttribute(ax::position, AXValue("far away")), AXError::illegalArgument);
  // Writing an unsettable attribute answers attributeUnsupported, the same as an unknown name.
  EXPECT_EQ(element.setAttribute(ax::title, AXValue("Cancel")), AXError::attributeUnsupported);
  EXPECT_EQ(element.setAttribute("AXUnknown", AXValue(1)), AXError::attributeUnsupported);
  // An injected failure applies to writes as well.
  button->failAttribute(ax::position, AXError::cannotComplete);
  EXPECT_EQ(element.setAttribute(ax::position, AXValue(AXPoint{})), AXError::cannotComplete);
}

TEST_F(ElementTree, ParameterizedAttributesAndActionsOfTheTestsMaking) {
  auto list = SimulatedElement::make("AXList");
  // The handler answers either an error or a value; an index that is not an integer is refused.
  list->setParameterizedAttribute("AXCellForIndex", [](const AXValue& index) -> SimulatedAnswer {
    if (!index.integer()) return AXError::illegalArgument;
    return AXValue("row " + std::to_string(*index.integer()));
  });
  int pressed = 0;
  list->setAction(ax::press, [&] {
    ++pressed;
    return AXError::success;
  });
  app->setFocusedElement(list);
  const AXUIElement element = focused();
  EXPECT_EQ(*element.parameterizedAttribute("AXCellForIndex", AXValue(3)).text(), "row 3");
  EXPECT_EQ(element.parameterizedAttribute("AXCellForIndex", AXValue("3")).error(), AXError::illegalArgument);
  // A parameterized attribute this element never defined is unsupported, although the text field
  // supports it.
  EXPECT_EQ(element.parameterizedAttribute(ax::stringForRange, AXRange{}).error(), AXError::attributeUnsupported);

  EXPECT_EQ(element.performAction(ax::press), AXError::success);
  list->failAction(ax::press, AXError::cannotComplete);
  EXPECT_EQ(element.performAction(ax::press), AXError::cannotComplete);
  list->failAction(ax::press, std::nullopt);
  EXPECT_EQ(element.performAction(ax::press), AXError::success);
  // Of the three presses the failed one reaches neither the handler nor performedActions, so both
  // count two.
  EXPECT_EQ(pressed, 2);
  EXPECT_EQ(list->performedActions(), (std::vector<std::string>{"AXPress", "AXPress"}));
}

class Windows : public ElementTree {
 protected:
  std::vector<AXUIElement> windowList() {
    const auto result = ax.applicationElement(42).attribute(ax::windows);
    std::vector<AXUIElement> out;
    if (const auto* array = result.array()) {
      // Each entry is taken as an element unchecked, so every entry of the windows attribute must
      // be one; a failing attribute gives an empty list.
      for (const AXValue& v : *array) out.push_back(*v.element());
    }
    return out;
  }
  std::string titleOf(const AXResult& result) {
    return result.element() ? *result.element()->attribute(ax::title).text() : "<none>";
  }
};

TEST_F(Windows, ListFrontToBackWithFocusedAndMainTheFrontmostUnlessChosen) {
  EXPECT_TRUE(windowList().empty());
  // With no windows the focused window answers noValue.
  EXPECT_EQ(ax.applicationElement(42).attribute(ax::focusedWindow).error(), AXError::noValue);

  app->addWindow("Back");
  // A window added later goes in front, so Front comes first in the front-to-back list.
  auto front = app->addWindow("Front");
  const auto list = windowList();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(*list[0].attribute(ax::title).text(), "Front");
  EXPECT_EQ(*list[1].attribute(ax::role).text(), "AXWindow");
  EXPECT_EQ(*list[1].attribute(ax::subrole).text(), "AXStandardWindow");
  EXPECT_EQ(titleOf(ax.applicationElement(42).attribute(ax::focusedWindow)), "Front");
  EXPECT_EQ(titleOf(ax.applicationElement(42).attribute(ax::mainWindow)), "Front");

  // app->windows() uses the same order, so index 1 is Back; choosing it as main changes
  // mainWindow.
  app->setMainWindow(app->windows()[1]);
  EXPECT_EQ(titleOf(ax.applicationElement(42).attribute(ax::mainWindow)), "Back");
  // list[0], fetched before, still names Front.
  EXPECT_EQ(list[0].setAttribute(ax::size, AXValue(AXSize{300, 200})), AXError::success);
  EXPECT_EQ(list[0].attribute(ax::size).value()->size(), (AXSize{300, 200}));

  app->failAttribute(ax::windows, AXError::cannotComplete);
  EXPECT_EQ(ax.applicationElement(42).attribute(ax::windows).error(), AXError::cannotComplete);
}

TEST_F(Windows, TheCloseButtonsPressClosesItsWindowUnlessItFails) {
  // Stays has no close button; Closes, added later, is in front and is window 0.
  auto stays = app->addWindow("Stays", /*closeButton=*/false);
  auto closes = app->addWindow("Closes");
  const AXUIElement window = windowList()[0];
  const auto button = window.attribute(ax::closeButton);
  ASSERT_NE(button.element(), nullptr);
  EXPECT_EQ(*button.element()->attribute(ax::subrole).text(), "AXCloseButton");
  // A window without a close button answers attributeUnsupported for it.
  EXPECT_EQ(windowList()[1].attribute(ax::closeButton).error(), AXError::attributeUnsupported);

  closes->closeButton()->failAction(ax::press, AXError::failure);
  // A failed press leaves both windows open.
  EXPECT_EQ(button.element()->performAction(ax::press), AXError::failure);
  EXPECT_EQ(windowList().size(), 2u);

  closes->closeButton()->failAction(ax::press, std::nullopt);
  // After a successful press the window is gone: focus moves to the remaining window, and both the
  // window's and the button's old references answer invalidElement.
  EXPECT_EQ(button.element()->performAction(ax::press), AXError::success);
  EXPECT_FALSE(closes->isOpen());
  ASSERT_EQ(windowList().size(), 1u);
  EXPECT_EQ(*windowList()[0].attribute(ax::title).text(), "Stays");
  EXPECT_EQ(titleOf(ax.applicationElement(42).attribute(ax::focusedWindow)), "Stays");
  EXPECT_EQ(window.attribute(ax::title).error(), AXError::invalidElement);
  EXPECT_EQ(button.element()->performAction(ax::press), AXError::invalidElement);
  EXPECT_TRUE(stays->isOpen());
}

// A window moves and resizes as written, within what it allows; a test reads
// back every write.
TEST_F(Windows, FramesAreWrittenWithinWhatTheWindowAllows) {
  auto window = app->addWindow("Doc");
  const AXUIElement element = windowList()[0];
  // Dereferences the value unchecked, so it is used only on attributes the window answers.
  const auto settable = [&](const char* name) { return element.isAttributeSettable(name).value()->boolean(); };
  EXPECT_EQ(settable(ax::position), true);
  EXPECT_EQ(settable(ax::size), true);
  EXPECT_EQ(settable(ax::title), false) << "a slot of the test's making is not settable unless made so";
  EXPECT_EQ(element.isAttributeSettable("AXNoSuchThing").error(), AXError::attributeUnsupported);

  // The 200x150 minimum raises the written width of 100 to 200 while the height of 400 passes,
  // giving 200x400.
  window->setMinimumSize({200, 150});
  EXPECT_EQ(element.setAttribute(ax::size, AXSize{100, 400}), AXError::success);
  EXPECT_EQ(element.setAttribute(ax::position, AXPoint{30, 40}), AXError::success);
  EXPECT_EQ(window->size(), (AXSize{200, 400})) << "held to its minimum";
  EXPECT_EQ(window->position(), (AXPoint{30, 40}));
  EXPECT_EQ(element.setAttribute(ax::size, AXValue("big")), AXError::illegalArgument);

  // A fixed-size panel says so, and ignores what is written all the same.
  window->setResizable(false);
  window->setMovable(false);
  EXPECT_EQ(settable(ax::size), false);
  EXPECT_EQ(settable(ax::position), false);
  EXPECT_EQ(element.setAttribute(ax::size, AXSize{900, 700}), AXError::success);
  EXPECT_EQ(element.setAttribute(ax::position, AXPoint{0, 0}), AXError::success);
  EXPECT_EQ(window->size(), (AXSize{200, 400}));
  EXPECT_EQ(window->position(), (AXPoint{30, 40}));

  using Write = SimulatedWindow::Write;
  // Every well-kinded write is recorded as asked, clamped and ignored ones included; the one with
  // text is not.
  EXPECT_EQ(window->writes(), (std::vector<Write>{{ax::size, AXSize{100, 400}},
                                                  {ax::position, AXPoint{30, 40}},
                                                  {ax::size, AXSize{900, 700}},
                                                  {ax::position, AXPoint{0, 0}}}));

  // Injected failures and revoked access reach isAttributeSettable too.
  window->failAttribute(ax::size, AXError::cannotComplete);
  EXPECT_EQ(element.isAttributeSettable(ax::size).error(), AXError::cannotComplete);
  controlOf(ax).revoke();
  EXPECT_EQ(element.isAttributeSettable(ax::position).error(), AXError::apiDisabled);
}

TEST_F(Windows, AnUnresponsiveWindowCostsAtMostItsReferencesTimeOut) {
  auto window = app->addWindow("Hung");
  window->setUnresponsive();
  AXUIElement element = windowList()[0];
  element.setMessagingTimeout(0.2);
  EXPECT_EQ(element.isAttributeSettable(ax::size).error(), AXError::cannotComplete);
  EXPECT_EQ(element.setAttribute(ax::size, AXSize{1, 1}), AXError::cannotComplete);
  // Each of the two calls waits out the 0.2 s timeout, giving 0.4, and the failed write is not
  // recorded.
  EXPECT_DOUBLE_EQ(controlOf(ax).secondsWaited(), 0.4);
  EXPECT_TRUE(window->writes().empty());
}

}  // namespace
}  // namespace platform
