// What the front app receives of Windows-style key presses, with the tap
// wired as the app wires it: live focus probes over the Accessibility
// tree, the live window closer and pasteboard, the live key sender.

#include "Platform/Events/KeyCodes.h"
#include "PommelboxCore/Taps/SyntheticEvents.h"
#include "PommelboxCore/WindowsKeys/WindowsKeysMap.h"
#include "WindowsKeysWorld.h"

namespace pommelbox::windows_keys_end_to_end_tests {
namespace {

using Key = testing::ReceivedKey;
using Keys = std::vector<Key>;
using WindowsKeysEndToEnd = testing::WindowsKeysWorld;

// Flags as the keyboard reports them for the named keys held alone; lControlShift is left Control
// together with left Shift, and rCommand is right Command.
constexpr std::uint64_t lControl = 0x40001, lOption = 0x80020, lCommand = 0x100008, rCommand = 0x100010,
                        lControlShift = 0x60003;
// Home, F2 and Forward Delete are pressed with fnKey here, so the expectations show where a
// translation drops that bit and where the release brings it back.
constexpr std::uint64_t fnKey = platform::keys::functionFlag;
constexpr std::uint16_t keyC = 8, keyV = 9, keyX = 7, keyN = 45, keyO = 31, keyReturn = 36, keyDelete = 51,
                        keyForwardDelete = 117, keyF2 = 120, keyF4 = 118, keyEscape = 53, keyHome = 115;
constexpr std::uint16_t keyLeft = platform::keys::leftArrow;

// The key-down goes out as Command+C, and the key-up still carries Command although Control was
// released first: a release repeats the modifiers its key-down was sent with.
TEST_F(WindowsKeysEndToEnd, ControlCInTheEditorWithControlReleasedFirst) {
  down(keyC, lControl);
  flags(59, 0);
  up(keyC, 0);
  EXPECT_EQ(received(), (Keys{{true, keyC, lCommand}, {false, keyC, lCommand}}));
}

// In the editor's text field, Home becomes Command+Left, with Fn dropped on the way down and back
// on the way up. Once focus moves to a list, which is no text role, Home reaches the app
// unchanged. received() yields only the keys since its previous call, as the second expectation
// shows.
TEST_F(WindowsKeysEndToEnd, HomeInTheEditorAndInAList) {
  press(keyHome, fnKey);
  EXPECT_EQ(received(), (Keys{{true, keyLeft, lCommand}, {false, keyLeft, lCommand | fnKey}}));
  editor.ui->setFocusedElement(platform::SimulatedElement::make("AXList"));
  press(keyHome, fnKey);
  EXPECT_EQ(received(), (Keys{{true, keyHome, fnKey}, {false, keyHome, fnKey}}));
}

// The Terminal is on the excluded list, so Control+C arrives exactly as pressed.
TEST_F(WindowsKeysEndToEnd, ControlCInTheExcludedTerminal) {
  bringToFront(terminal);
  press(keyC, lControl);
  EXPECT_EQ(received(), (Keys{{true, keyC, lControl}, {false, keyC, lControl}}));
}

// With the virtual machine in front, every chord passes as pressed and none of the side effects
// happens: the window stays open, Force Quit is not opened, and the right Command press and
// release posts no Hanja events.
TEST_F(WindowsKeysEndToEnd, EverythingGoesUnchangedToTheVirtualMachine) {
  bringToFront(vm);
  press(keyC, lControl);
  press(keyHome, fnKey);
  press(keyF4, lOption);
  press(keyEscape, lControlShift);
  flags(54, rCommand);
  flags(54, 0);
  run(2);
  EXPECT_EQ(received(), (Keys{{true, keyC, lControl},
                              {false, keyC, lControl},
                              {true, keyHome, fnKey},
                              {false, keyHome, fnKey},
                              {true, keyF4, lOption},
                              {false, keyF4, lOption},
                              {true, keyEscape, lControlShift},
                              {false, keyEscape, lControlShift}}));
  EXPECT_TRUE(vm.ui->windows().front()->isOpen());
  EXPECT_EQ(opener->opened, 0);
  EXPECT_TRUE(controlOf(*system).posted().empty());  // no Hanja key
}

// The key-repeat downs (third argument true) are swallowed along with the first down, so only one
// window closes and the app receives none of the presses.
TEST_F(WindowsKeysEndToEnd, OptionF4HeldClosesTheFrontWindowOnce) {
  const auto front = editor.ui->windows().front();
  down(keyF4, lOption);
  down(keyF4, lOption, true);
  down(keyF4, lOption, true);
  up(keyF4, lOption);
  run(1);
  EXPECT_TRUE(received().empty());
  EXPECT_FALSE(front->isOpen());
  ASSERT_EQ(editor.ui->windows().size(), 1u);
  EXPECT_TRUE(terminations().empty());  // one window is left
}

TEST_F(WindowsKeysEndToEnd, OptionF4OnTheLastWindowQuitsARegularAppButNeverFinder) {
  editor.ui->closeWindow(*editor.ui->windows().front());
  press(keyF4, lOption);
  run(0.4);
  EXPECT_TRUE(editor.ui->windows().empty());
  EXPECT_TRUE(terminations().empty());
  run(0.2);
  EXPECT_EQ(terminations(), (std::vector<std::int32_t>{editor.running.processIdentifier}));

  // Finder loses its last window the same way, but the termination count stays at one, so Finder
  // is never quit.
  bringToFront(finder);
  press(keyF4, lOption);
  run(1);
  EXPECT_TRUE(finder.ui->windows().empty());
  EXPECT_EQ(terminations().size(), 1u);
  EXPECT_TRUE(received().empty());
}

// Force Quit opens when Control is released, not on the key-up. A second chord with Control still
// held opens it only after about a second (not at 0.99 s, yes at 1.01 s), and the later Control
// release adds no third opening. No key reaches the app at any point.
TEST_F(WindowsKeysEndToEnd, ControlShiftEscapeOpensForceQuitOnce) {
  down(keyEscape, lControlShift);
  up(keyEscape, lControlShift);
  EXPECT_EQ(opener->opened, 0);
  flags(59, 0);
  EXPECT_EQ(opener->opened, 1);
  down(keyEscape, lControlShift);
  up(keyEscape, lControlShift);
  run(0.99);
  EXPECT_EQ(opener->opened, 1);
  run(0.02);
  EXPECT_EQ(opener->opened, 2);
  flags(59, 0);
  run(2);
  EXPECT_EQ(opener->opened, 2);
  EXPECT_TRUE(received().empty());
}

// In Finder, Return becomes Command+O, Forward Delete becomes Command+Delete, F2 becomes a plain
// Return, and Control+Shift+N becomes Command+Shift+N (0x12000A is lCommand with left Shift).
// Releases pick up the live Fn bit.
TEST_F(WindowsKeysEndToEnd, FinderFileKeys) {
  bringToFront(finder);
  press(keyReturn, 0);
  press(keyForwardDelete, fnKey);
  press(keyF2, fnKey);
  press(keyN, lControlShift);
  EXPECT_EQ(received(), (Keys{{true, keyO, lCommand},
                              {false, keyO, lCommand},
                              {true, keyDelete, lCommand},
                              {false, keyDelete, lCommand | fnKey},
                              {true, keyReturn, 0},
                              {false, keyReturn, fnKey},
                              {true, keyN, 0x12000A},
                              {false, keyN, 0x12000A}}));
  // Renaming: the focused element is a text field, and Return ends the edit.
  finder.ui->setFocusedElement(platform::SimulatedTextField::make());
  // With a text field focused, Return is no longer a file key and passes unchanged.
  press(keyReturn, 0);
  EXPECT_EQ(received(), (Keys{{true, keyReturn, 0}, {false, keyReturn, 0}}));
}

// Control+X in Finder goes out as Command+C and arms the cut once the pasteboard settles, which
// the ten simulated seconds allow. The first Control+V becomes Command+Option+V (0x180028 is
// lCommand with lOption), a move. The second is plain Command+V, because one cut serves one paste.
TEST_F(WindowsKeysEndToEnd, FinderCutAndTwoPastes) {
  bringToFront(finder);
  int armed = 0;
  finderCut->onArmed = [&] { ++armed; };
  press(keyX, lControl);
  run(10);
  EXPECT_EQ(armed, 1);
  bringToFront(finder);  // another Finder window
  press(keyV, lControl);
  press(keyV, lControl);
  EXPECT_EQ(received(), (Keys{{true, keyC, lCommand},
                              {false, keyC, lCommand},
                              {true, keyV, 0x180028},
                              {false, keyV, 0x180028},
                              {true, keyV, lCommand},
                              {false, keyV, lCommand}}));

  // Switching to another app and back drops the cut.
  press(keyX, lControl);
  run(1);
  // Bringing another app to the front drops the armed cut. Index 2 is the paste's key-down, after
  // the Command+C pair of the new cut, and it is a plain Command+V.
  bringToFront(editor);
  bringToFront(finder);
  press(keyV, lControl);
  EXPECT_EQ(received()[2], (Key{true, keyV, lCommand}));
}

// Right Command is held for 0.2 s with no other key and then released, which counts as a tap of
// the Hanja key.
TEST_F(WindowsKeysEndToEnd, ARightCommandTapIsTheHanjaKey) {
  flags(54, rCommand);
  run(0.2);
  flags(54, 0);
  const auto& posted = controlOf(*system).posted();
  ASSERT_FALSE(posted.empty());
  bool optionReturn = false;
  // Every posted event goes in at the HID location and carries the synthetic marker in its user
  // data. The Return key-down must have Option as its only modifier family.
  for (const auto& p : posted) {
    EXPECT_EQ(p.location, platform::TapLocation::hid);
    EXPECT_EQ(p.event.integerField(platform::EventField::eventSourceUserData), SyntheticEvents::marker());
    if (p.event.type() == platform::EventType::keyDown &&
        p.event.integerField(platform::EventField::keyboardKeycode) == keyReturn) {
      optionReturn = (p.event.flags() & WindowsKeysMap::families) == WindowsKeysMap::optionFamily;
    }
  }
  EXPECT_TRUE(optionReturn);
  // The posted keys pass the tap as its own: Return arrives as Option+Return.
  EXPECT_EQ(received(),
            (Keys{{true, 58, lOption}, {true, keyReturn, lOption}, {false, keyReturn, lOption}, {false, 58, 0}}));
}

TEST_F(WindowsKeysEndToEnd, AccessibilityFailuresMakeProbesFalseAndCloseNothing) {
  // A role of the wrong kind, an unreadable focused element, one that does
  // not answer in time: Home passes as it is.
  editorField->setAttribute(platform::ax::role, platform::AXValue(7));
  press(keyHome, fnKey);
  editorField->setAttribute(platform::ax::role, platform::ax::textFieldRole);
  editor.ui->failAttribute(platform::ax::focusedUIElement, platform::AXError::cannotComplete);
  press(keyHome, fnKey);
  editor.ui->failAttribute(platform::ax::focusedUIElement, std::nullopt);
  editorField->setUnresponsive();
  // Waiting on the unresponsive element may cost at most 0.2 s of simulated accessibility time, so
  // the probe gives up rather than holding the key back.
  const double waitedBefore = controlOf(*accessibility).secondsWaited();
  press(keyHome, fnKey);
  EXPECT_LE(controlOf(*accessibility).secondsWaited() - waitedBefore, 0.2 + 1e-9);
  EXPECT_EQ(received(), (Keys{{true, keyHome, fnKey},
                              {false, keyHome, fnKey},
                              {true, keyHome, fnKey},
                              {false, keyHome, fnKey},
                              {true, keyHome, fnKey},
                              {false, keyHome, fnKey}}));
  // Once the element answers again, the probe reads the text field's role and reports true.
  editorField->setResponseTime(std::nullopt);
  EXPECT_TRUE(textProbe->isTextEditingFocused());
  editor.ui->setAttribute(platform::ax::focusedUIElement, "AXTextField");  // no element
  EXPECT_FALSE(textProbe->isTextEditingFocused());
  editor.ui->removeAttribute(platform::ax::focusedUIElement);
  EXPECT_TRUE(textProbe->isTextEditingFocused());
  // With no frontmost application, or with accessibility access revoked, the probe reports false.
  controlOf(*workspace).setFrontmostApplication(std::nullopt);
  EXPECT_FALSE(textProbe->isTextEditingFocused());
  controlOf(*workspace).setFrontmostApplication(editor.running);
  controlOf(*accessibility).revoke();
  EXPECT_FALSE(textProbe->isTextEditingFocused());
}

}  // namespace
}  // namespace pommelbox::windows_keys_end_to_end_tests
