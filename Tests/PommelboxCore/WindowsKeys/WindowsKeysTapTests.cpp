// The Windows keys tap in the simulated event system, with recording
// stand-ins for its collaborators: what the front app receives of each key.

#include <gtest/gtest.h>

#include "KeyPlaying.h"
#include "Platform/Events/KeyCodes.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "PommelboxCore/Engine/TextEditingProbing.h"
#include "PommelboxCore/Taps/EventSessionFixture.h"
#include "PommelboxCore/Taps/GuestKeySending.h"
#include "PommelboxCore/Taps/SyntheticEvents.h"
#include "PommelboxCore/WindowsKeys/FinderCutCoordinator.h"
#include "PommelboxCore/WindowsKeys/FocusProbes.h"
#include "PommelboxCore/WindowsKeys/ForceQuitOpener.h"
#include "PommelboxCore/WindowsKeys/WindowCloser.h"
#include "PommelboxCore/WindowsKeys/WindowsKeysTap.h"

namespace pommelbox::windows_keys_tap_tests {
namespace {

using platform::Event;
using platform::EventField;
using platform::EventType;
using MK = ModifierKey;
using WS = WindowsShortcut;

// Flags as the keyboard reports them.
constexpr std::uint64_t lControl = 0x40001, lShift = 0x20002, lOption = 0x80020, lCommand = 0x100008,
                        rCommand = 0x100010, lControlShift = 0x60003;
// Tests expect this bit on the release of a key pressed with it, even where the translated down
// lacks it.
constexpr std::uint64_t fnKey = platform::keys::functionFlag;
constexpr std::uint16_t keyA = 0, keyC = 8, keyV = 9, keyX = 7, keyY = 16, keyN = 45, keyZ = 6;
constexpr std::uint16_t keyReturn = 36, keyEnter = 76, keyForwardDelete = 117, keyDelete = 51, keyF2 = 120;
constexpr std::uint16_t keyHome = 115, keyF4 = 118, keyEscape = 53, keyO = 31;
constexpr std::uint16_t keyLeft = platform::keys::leftArrow, keyUp = platform::keys::upArrow;

// Answers with `focused` and counts each query, so a test can prove that key repeats reuse an
// earlier decision instead of asking again.
struct FakeTextProbe : TextEditingProbing {
  bool isTextEditingFocused() override {
    ++calls;
    return focused;
  }
  bool focused = false;
  int calls = 0;
};

// Same shape for the file-list probe; the Finder tests flip `focused` between the list and a name
// being edited.
struct FakeFileViewProbe : FileViewFocusProbing {
  bool isFileViewFocused() override {
    ++calls;
    return focused;
  }
  bool focused = false;
  int calls = 0;
};

// Records the quitIfLast argument of each close, so its size counts closes and its values show the
// context's quitOnLastWindow.
struct FakeCloser : WindowClosing {
  void closeFrontWindow(bool quitIfLast) override { calls.push_back(quitIfLast); }
  std::vector<bool> calls;
};

// Counts openings; the force-quit tests check it rises once per press.
struct FakeOpener : ForceQuitOpening {
  void openForceQuit() override { ++opened; }
  int opened = 0;
};

// Keeps every key sent to a guest and always reports success; the Hanja tests compare it with
// WindowsKeysTap::hanjaCombo.
struct FakeSender : GuestKeySending {
  bool send(const ShortcutKey& key) override {
    sent.push_back(key);
    return true;
  }
  std::vector<ShortcutKey> sent;
};

// A pasteboard whose copies the test plays.
struct FakePasteboard : PasteboardReading {
  // The cut test plays a Finder copy by raising `count` and setting `files`, after which the
  // coordinator arms.
  std::int64_t changeCount() const override { return count; }
  bool containsFileURLs() const override { return files; }
  std::int64_t count = 1;
  bool files = false;
};

using Key = testing::ReceivedKey;

// Runs the real tap in the simulated session from EventSession; KeyPlaying posts keys, and
// received() hands back what reached the front app since its previous call, so each expectation
// covers only the keys played after the last one.
class WindowsKeysTapTest : public testing::EventSession, public testing::KeyPlaying {
 protected:
  // Collaborators are wired here; a test that sets one to null switches its feature off. onStopped
  // only counts, so tests can check it fires once.
  void SetUp() override {
    tap->textProbe = textProbe;
    tap->fileViewProbe = fileViewProbe;
    tap->windowCloser = closer;
    tap->forceQuitOpener = opener;
    tap->keySender = sender;
    tap->finderCut = finderCut;
    tap->onStopped = [this] { ++stopped; };
  }

  platform::EventSystem& keyboardSystem() override { return *system; }
  // Running the loop lets work queued on mainQueue finish before the next expectation.
  void settle() override { run(); }
  // By default an empty context: no front app and no settings.
  bool start(WindowsKeysContext context = {}) { return tap->start(context); }

  platform::DispatchQueue mainQueue{"main", loop};
  std::shared_ptr<WindowsKeysTap> tap = std::make_shared<WindowsKeysTap>(system, accessibility, mainQueue);
  std::shared_ptr<FakeTextProbe> textProbe = std::make_shared<FakeTextProbe>();
  std::shared_ptr<FakeFileViewProbe> fileViewProbe = std::make_shared<FakeFileViewProbe>();
  std::shared_ptr<FakeCloser> closer = std::make_shared<FakeCloser>();
  std::shared_ptr<FakeOpener> opener = std::make_shared<FakeOpener>();
  std::shared_ptr<FakeSender> sender = std::make_shared<FakeSender>();
  std::shared_ptr<FakePasteboard> pasteboard = std::make_shared<FakePasteboard>();
  // The coordinator asks the same text probe as the tap and reads time from the session clock, so
  // clock.advance and loop.runUntil drive its waits.
  std::shared_ptr<FinderCutCoordinator> finderCut = std::make_shared<FinderCutCoordinator>(
      pasteboard, textProbe, [this] { return clock.now(); }, FinderCutCoordinator::onQueue(mainQueue));
  int stopped = 0;

  // TextEdit as an ordinary editor; the Finder context also turns the Finder cut on.
  const WindowsKeysContext editor{.frontmostBundleID = "com.apple.TextEdit"};
  const WindowsKeysContext finder{.frontmostBundleID = "com.apple.finder", .finderCutEnabled = true};
};

// Control+C goes out as Command+C; its release, arriving after Control is up, still carries the
// Command flags of its down, and the held-key count returns to zero. Control+Y becomes Z with
// 0x12000A, which is lCommand | lShift.
TEST_F(WindowsKeysTapTest, ControlCBecomesCommandCAndItsReleaseMatches) {
  ASSERT_TRUE(start(editor));
  down(keyC, lControl);
  flags(59, 0);  // Control released first
  up(keyC, 0);
  EXPECT_EQ(received(), (std::vector<Key>{{true, keyC, lCommand}, {false, keyC, lCommand}}));
  EXPECT_EQ(tap->translator().heldCount(), 0u);

  down(keyY, lControl);  // a key rewritten to another code
  up(keyY, lControl);
  EXPECT_EQ(received(), (std::vector<Key>{{true, keyZ, 0x12000A}, {false, keyZ, 0x12000A}}));
}

// fn+Home in a text field asks the probe once and becomes Command+Left; both repeats are sent the
// same way with no further query, and the up keeps the live fn bit.
TEST_F(WindowsKeysTapTest, RepeatsReuseTheTranslationUntilTheFlagsChange) {
  ASSERT_TRUE(start(editor));
  textProbe->focused = true;
  down(keyHome, fnKey);
  down(keyHome, fnKey, true);
  down(keyHome, fnKey, true);
  EXPECT_EQ(textProbe->calls, 1);  // the repeats consult nothing
  up(keyHome, fnKey);
  EXPECT_EQ(received(), (std::vector<Key>{{true, keyLeft, lCommand},
                                          {true, keyLeft, lCommand},
                                          {true, keyLeft, lCommand},
                                          {false, keyLeft, lCommand | fnKey}}));

  // While Control stays down the repeat keeps Command+C; after the flags change, the next repeat
  // and the release pass as plain C.
  down(keyC, lControl);
  down(keyC, lControl, true);
  flags(59, 0);
  down(keyC, 0, true);  // Control let go while C repeats: decided afresh
  up(keyC, 0);
  EXPECT_EQ(received(),
            (std::vector<Key>{{true, keyC, lCommand}, {true, keyC, lCommand}, {true, keyC, 0}, {false, keyC, 0}}));
}

TEST_F(WindowsKeysTapTest, ExcludedAppsReservedKeysAndRemoteApps) {
  // The front app's ID differs from the excluded entry only in case, yet its Control+C passes
  // untouched, so the match ignores case.
  ASSERT_TRUE(start({.frontmostBundleID = "COM.APPLE.TERMINAL", .excludedBundleIDs = {"com.apple.Terminal"}}));
  press(keyC, lControl);
  EXPECT_EQ(received(), (std::vector<Key>{{true, keyC, lControl}, {false, keyC, lControl}}));
  press(keyF4, lOption);  // still closes
  // Control+Shift+Escape also acts in an excluded app: force quit opens once all flags are
  // released, and neither shortcut's keys reach the app.
  down(keyEscape, lControlShift);
  up(keyEscape, lControlShift);
  flags(59, 0);
  run();
  EXPECT_EQ(closer->calls.size(), 1u);
  EXPECT_EQ(opener->opened, 1);
  EXPECT_TRUE(received().empty());

  // Reserved key codes pass with any modifiers: three C presses give six events, all keyed C.
  tap->update({.frontmostBundleID = "com.apple.TextEdit", .reservedKeyCodes = {keyC, keyF4, keyEscape}});
  for (std::uint64_t m : {lControl, lCommand, std::uint64_t{0}}) press(keyC, m);
  press(keyF4, lOption);
  EXPECT_EQ(received().size(), 6u);
  for (const Key& k : received()) EXPECT_EQ(k.keyCode, keyC);
  EXPECT_EQ(closer->calls.size(), 2u);  // Option+F4 ignores the reserved keys

  // In a guest OS window every combination passes as typed, the closer and opener counts stay put,
  // and a right-Command tap sends nothing to the guest even after two seconds.
  tap->update({.frontmostBundleID = "com.vmware.fusion",
               .remoteKind = RemoteApps::Kind::guestOS,
               .hanjaKey = MK::rightCommand});
  press(keyC, lControl);
  press(keyF4, lOption);
  down(keyEscape, lControlShift);
  up(keyEscape, lControlShift);
  flags(54, rCommand);
  flags(54, 0);
  clock.advance(2);
  run();
  EXPECT_EQ(received(), (std::vector<Key>{{true, keyC, lControl},
                                          {false, keyC, lControl},
                                          {true, keyF4, lOption},
                                          {false, keyF4, lOption},
                                          {true, keyEscape, lControlShift},
                                          {false, keyEscape, lControlShift}}));
  EXPECT_EQ(closer->calls.size(), 2u);
  EXPECT_EQ(opener->opened, 1);
  EXPECT_TRUE(sender->sent.empty());
}

// Repeats of Option+F4 close nothing more, and the one close passes quitIfLast false from the
// context. The second press closes at its down although its release comes with no flags, and
// neither press reaches the app.
TEST_F(WindowsKeysTapTest, OptionF4ClosesOncePerPress) {
  ASSERT_TRUE(start({.frontmostBundleID = "com.apple.TextEdit", .quitOnLastWindow = false}));
  down(keyF4, lOption);
  down(keyF4, lOption, true);
  down(keyF4, lOption, true);
  up(keyF4, lOption);
  EXPECT_EQ(closer->calls, (std::vector<bool>{false}));
  down(keyF4, lOption);
  up(keyF4, 0);
  EXPECT_EQ(closer->calls.size(), 2u);
  EXPECT_TRUE(received().empty());

  press(keyF4, lOption | lShift);  // not Option alone
  press(keyF4, 0);
  // Option+Shift+F4 and plain F4 both pass, two events each.
  EXPECT_EQ(received().size(), 4u);
  // With closeWindow disabled, Option+F4 reaches the app and closes nothing.
  tap->update({.disabledShortcuts = {WS::closeWindow}});
  press(keyF4, lOption);
  EXPECT_EQ(received().size(), 2u);
  EXPECT_EQ(closer->calls.size(), 2u);
}

TEST_F(WindowsKeysTapTest, ControlShiftEscapeOpensForceQuitOnceAtReleaseOrAfterASecond) {
  ASSERT_TRUE(start(editor));
  // The release leaves the opening pending; Shift up alone does not open it, the flags change that
  // leaves no modifiers opens it once, and the one-second job later opens nothing more.
  down(keyEscape, lControlShift);
  down(keyEscape, lControlShift, true);
  up(keyEscape, lControlShift);
  EXPECT_TRUE(tap->isForceQuitPending());
  flags(56, lControl);  // Shift released, Control still down
  EXPECT_EQ(opener->opened, 0);
  flags(59, 0);
  EXPECT_EQ(opener->opened, 1);
  clock.advance(2);
  run();
  EXPECT_EQ(opener->opened, 1);  // the 1.0 s job finds nothing pending

  // With the modifiers still down, the job opens force quit between 0.9 and 1.1 seconds after the
  // press, and releasing them afterwards adds nothing.
  down(keyEscape, lControlShift);
  up(keyEscape, lControlShift);
  loop.runUntil(clock.now() + 0.9);
  EXPECT_EQ(opener->opened, 1);
  loop.runUntil(clock.now() + 0.2);
  EXPECT_EQ(opener->opened, 2);
  flags(59, 0);
  EXPECT_EQ(opener->opened, 2);
  EXPECT_TRUE(received().empty());

  press(keyEscape, lControl);  // not Control+Shift
  tap->update({.disabledShortcuts = {WS::forceQuit}});
  press(keyEscape, lControlShift);
  clock.advance(2);
  run();
  // Control+Escape and the disabled Control+Shift+Escape each pass as two events, and nothing
  // opens.
  EXPECT_EQ(received().size(), 4u);
  EXPECT_EQ(opener->opened, 2);
}

// Only the Escape down is played before the tap is destroyed; two seconds later nothing opens.
TEST_F(WindowsKeysTapTest, TheForceQuitJobDoesNothingOnceTheTapIsGone) {
  ASSERT_TRUE(start(editor));
  down(keyEscape, lControlShift);
  tap.reset();
  clock.advance(2);
  run();
  EXPECT_EQ(opener->opened, 0);
}

// In a text field fn+Home becomes Command+Left, keeping Shift; fn+Control+Home becomes Command+Up;
// Control+Left with the 0x200000 bit becomes Option+Left; with Command, fn+Home passes as it came.
TEST_F(WindowsKeysTapTest, TextNavigationOnlyInTextFields) {
  ASSERT_TRUE(start(editor));
  textProbe->focused = true;
  press(keyHome, fnKey);
  press(keyHome, fnKey | lShift);
  press(keyHome, fnKey | lControl);
  press(keyLeft, lControl | 0x200000);
  press(keyHome, fnKey | lCommand);  // Command: nothing
  // The release keeps the live Fn and keypad bits.
  EXPECT_EQ(received(), (std::vector<Key>{{true, keyLeft, lCommand},
                                          {false, keyLeft, lCommand | fnKey},
                                          {true, keyLeft, lCommand | lShift},
                                          {false, keyLeft, lCommand | lShift | fnKey},
                                          {true, keyUp, lCommand},
                                          {false, keyUp, lCommand | fnKey},
                                          {true, keyLeft, lOption},
                                          {false, keyLeft, lOption | 0x200000},
                                          {true, keyHome, fnKey | lCommand},
                                          {false, keyHome, fnKey | lCommand}}));
  textProbe->focused = false;  // a list
  press(keyHome, fnKey);
  EXPECT_EQ(received(), (std::vector<Key>{{true, keyHome, fnKey}, {false, keyHome, fnKey}}));
  textProbe->focused = true;
  // With documentStart disabled, fn+Control+Home passes although the text field is still focused.
  tap->update({.disabledShortcuts = {WS::documentStart}});
  press(keyHome, fnKey | lControl);
  EXPECT_EQ(received(), (std::vector<Key>{{true, keyHome, fnKey | lControl}, {false, keyHome, fnKey | lControl}}));
  // Without a text probe, fn+Home is not translated at all.
  tap->textProbe = nullptr;
  press(keyHome, fnKey);
  EXPECT_EQ(received(), (std::vector<Key>{{true, keyHome, fnKey}, {false, keyHome, fnKey}}));
}

// With the file list focused, Return and Enter become Command+O, forward delete becomes
// Command+Delete, F2 becomes Return, and Control+Shift+N becomes Command+Shift+N, 0x12000A; each
// release keeps the live fn or 0x200000 bit.
TEST_F(WindowsKeysTapTest, FinderKeys) {
  ASSERT_TRUE(start(finder));
  fileViewProbe->focused = true;
  press(keyReturn, 0);
  press(keyEnter, 0x200000);
  press(keyForwardDelete, fnKey);
  press(keyF2, fnKey);
  press(keyN, lControlShift);
  EXPECT_EQ(received(), (std::vector<Key>{{true, keyO, lCommand},
                                          {false, keyO, lCommand},
                                          {true, keyO, lCommand},
                                          {false, keyO, lCommand | 0x200000},
                                          {true, keyDelete, lCommand},
                                          {false, keyDelete, lCommand | fnKey},
                                          {true, keyReturn, 0},
                                          {false, keyReturn, fnKey},
                                          {true, keyN, 0x12000A},
                                          {false, keyN, 0x12000A}}));

  fileViewProbe->focused = false;  // a file name being edited
  textProbe->focused = true;
  // Return passes untouched while the list lacks focus, whereas F2 is still turned into Return.
  press(keyReturn, 0);
  press(keyF2, fnKey);  // no focus check for these two
  EXPECT_EQ(
      received(),
      (std::vector<Key>{{true, keyReturn, 0}, {false, keyReturn, 0}, {true, keyReturn, 0}, {false, keyReturn, fnKey}}));
  fileViewProbe->focused = true;
  press(keyReturn, lShift);  // a modifier: not a Finder file key
  // With finderOpen and finderRename off, Return and F2 pass, but forward delete still becomes
  // Command+Delete; played without fn, its release carries plain lCommand.
  tap->update({.frontmostBundleID = "com.apple.finder", .disabledShortcuts = {WS::finderOpen, WS::finderRename}});
  press(keyReturn, 0);
  press(keyF2, fnKey);
  press(keyForwardDelete, 0);
  EXPECT_EQ(received(), (std::vector<Key>{{true, keyReturn, lShift},
                                          {false, keyReturn, lShift},
                                          {true, keyReturn, 0},
                                          {false, keyReturn, 0},
                                          {true, keyF2, fnKey},
                                          {false, keyF2, fnKey},
                                          {true, keyDelete, lCommand},
                                          {false, keyDelete, lCommand}}));
  // Without the file-view probe forward delete is not translated, and outside Finder Return and F2
  // pass even with the probe back.
  tap->fileViewProbe = nullptr;
  press(keyForwardDelete, 0);
  tap->update(editor);  // not Finder
  tap->fileViewProbe = fileViewProbe;
  press(keyReturn, 0);
  press(keyF2, 0);
  EXPECT_EQ(received(), (std::vector<Key>{{true, keyForwardDelete, 0},
                                          {false, keyForwardDelete, 0},
                                          {true, keyReturn, 0},
                                          {false, keyReturn, 0},
                                          {true, keyF2, 0},
                                          {false, keyF2, 0}}));
}

// The home entry is dropped at start, leaving copy mapped to Command+Option+C, 0x180028, which is
// lCommand | lOption.
TEST_F(WindowsKeysTapTest, CustomOutputsAndDisabledControlShortcuts) {
  WindowsKeysContext context = editor;
  context.customOutputs = {{WS::copy, {keyC, {MK::leftCommand, MK::leftOption}}},
                           {WS::home, {keyA, {MK::leftCommand}}}};  // not remappable: dropped
  context.disabledShortcuts = {WS::paste};
  ASSERT_TRUE(start(context));
  EXPECT_EQ(tap->context().customOutputs.size(), 1u);
  textProbe->focused = true;
  press(keyC, lControl);
  press(keyC, lControlShift);  // not Control alone
  press(keyV, lControl);       // switched off
  // fn+Home keeps its built-in translation, since the dropped entry changed nothing.
  press(keyHome, fnKey);
  EXPECT_EQ(received(), (std::vector<Key>{{true, keyC, 0x180028},
                                          {false, keyC, 0x180028},
                                          {true, keyC, lControlShift},
                                          {false, keyC, lControlShift},
                                          {true, keyV, lControl},
                                          {false, keyV, lControl},
                                          {true, keyLeft, lCommand},
                                          {false, keyLeft, lCommand | fnKey}}));

  // An output that holds Control goes up with Control too.
  tap->update({.customOutputs = {{WS::undo, {keyZ, {MK::leftControl, MK::leftShift}}}}});
  // The custom undo is Control+Shift+Z, 0x60003; its release after Control is up goes out with
  // those same flags.
  down(keyZ, lControl);
  flags(59, 0);
  up(keyZ, 0);
  EXPECT_EQ(received(), (std::vector<Key>{{true, keyZ, 0x60003}, {false, keyZ, 0x60003}}));
}

// Events stamped with SyntheticEvents::marker pass untranslated and leave held keys alone: the
// marked C up goes out with lControl while the earlier C stays counted, though the marked V down
// still disarms the Hanja key pressed before it.
TEST_F(WindowsKeysTapTest, TheProgramsOwnEventsPassWithNoBookkeeping) {
  ASSERT_TRUE(start({.hanjaKey = MK::rightCommand}));
  down(keyC, lControl);
  flags(54, rCommand | lControl);
  Event own = Event::keyboard(keyC, false, lControl);
  own.setIntegerField(EventField::eventSourceUserData, SyntheticEvents::marker());
  controlOf(*system).postHardware(own);
  Event ownDown = Event::keyboard(keyV, true, lControl);
  ownDown.setIntegerField(EventField::eventSourceUserData, SyntheticEvents::marker());
  controlOf(*system).postHardware(ownDown);
  run();
  EXPECT_EQ(tap->translator().heldCount(), 1u);  // C is still held
  EXPECT_FALSE(tap->hanja().armed);              // but the own key down disarmed the Hanja key
  EXPECT_EQ(received(), (std::vector<Key>{{true, keyC, lCommand}, {false, keyC, lControl}, {true, keyV, lControl}}));
}

// Right Command pressed and released alone, 0.3 s apart, sends hanjaCombo, Option+Return, once.
TEST_F(WindowsKeysTapTest, TheHanjaKeySendsOptionReturnOnTheMainQueue) {
  ASSERT_TRUE(start({.hanjaKey = MK::rightCommand}));
  flags(54, rCommand);
  clock.advance(0.3);
  flags(54, 0);
  EXPECT_EQ(sender->sent, (std::vector<ShortcutKey>{WindowsKeysTap::hanjaCombo}));
  EXPECT_EQ(WindowsKeysTap::hanjaCombo, (ShortcutKey{36, {MK::leftOption}}));

  // No further sends: the key was used with Command+C, then with a mouse down, then held for 0.6
  // s.
  flags(54, rCommand);
  down(keyC, 0x100010);  // Command+C with the Hanja key: no Hanja
  up(keyC, 0x100010);
  flags(54, 0);
  flags(54, rCommand);
  controlOf(*system).mouseDown(0, rCommand);
  run();
  flags(54, 0);
  flags(54, rCommand);
  clock.advance(0.6);
  flags(54, 0);
  EXPECT_EQ(sender->sent.size(), 1u);

  // Without a key sender, a tap of the Hanja key sends nothing.
  tap->keySender = nullptr;
  flags(54, rCommand);
  flags(54, 0);
  EXPECT_EQ(sender->sent.size(), 1u);
}

// Control+X goes out as Command+C; once the pasteboard shows a new change count with files, the
// coordinator arms within the ten seconds played. The first Control+V then goes out as
// Command+Option+V, 0x180028, and the second as plain Command+V.
TEST_F(WindowsKeysTapTest, FinderCutMovesFilesThroughTheTap) {
  ASSERT_TRUE(start(finder));
  int armed = 0;
  finderCut->onArmed = [&] { ++armed; };

  press(keyX, lControl);  // sent as Command+C; Finder copies the files
  pasteboard->count = 2;
  pasteboard->files = true;
  loop.runUntil(clock.now() + 10);
  EXPECT_EQ(armed, 1);
  press(keyV, lControl);
  press(keyV, lControl);
  EXPECT_EQ(received(), (std::vector<Key>{{true, keyC, lCommand},
                                          {false, keyC, lCommand},
                                          {true, keyV, 0x180028},
                                          {false, keyV, 0x180028},
                                          {true, keyV, lCommand},
                                          {false, keyV, lCommand}}));

  // Control+X, Control+C of other files, Control+V: a plain paste.
  press(keyX, lControl);
  // Control+X arms again, but Control+C of other files raises the change count to 4, so the
  // Control+V after the two pairs, at index 4, is plain Command+V.
  pasteboard->count = 3;
  loop.runUntil(clock.now() + 1);
  EXPECT_EQ(armed, 2);
  press(keyC, lControl);
  pasteboard->count = 4;
  press(keyV, lControl);
  EXPECT_EQ(received()[4], (Key{true, keyV, lCommand}));

  // A custom output for cut replaces the Finder cut; a disabled paste keeps
  // it from seeing its key.
  tap->update({.frontmostBundleID = "com.apple.finder",
               .finderCutEnabled = true,
               .disabledShortcuts = {WS::paste},
               .customOutputs = {{WS::cut, {keyX, {MK::leftCommand, MK::leftShift}}}}});
  // With the custom cut output, Control+X is sent as Command+Shift+X, 0x12000A, and nothing arms.
  press(keyX, lControl);
  loop.runUntil(clock.now() + 1);
  EXPECT_EQ(armed, 2);
  EXPECT_EQ(received()[0], (Key{true, keyX, 0x12000A}));

  // Switched off, or without the coordinator: plain Command+X.
  tap->update({.frontmostBundleID = "com.apple.finder"});
  // finderCutEnabled is false in this context, so Control+X is plain Command+X, and the same holds
  // with no coordinator at all.
  press(keyX, lControl);
  tap->update(finder);
  tap->finderCut = nullptr;
  press(keyX, lControl);
  EXPECT_EQ(received(),
            (std::vector<Key>{
                {true, keyX, lCommand}, {false, keyX, lCommand}, {true, keyX, lCommand}, {false, keyX, lCommand}}));
}

// With no closer and no opener, Option+F4 and Control+Shift+Escape both reach the app, two events
// each.
TEST_F(WindowsKeysTapTest, MissingCollaboratorsSwitchTheirFeatureOff) {
  tap->windowCloser = nullptr;
  tap->forceQuitOpener = nullptr;
  ASSERT_TRUE(start(editor));
  press(keyF4, lOption);
  press(keyEscape, lControlShift);
  flags(59, 0);
  clock.advance(2);
  run();
  EXPECT_EQ(received().size(), 4u);
  EXPECT_TRUE(closer->calls.empty());
  EXPECT_EQ(opener->opened, 0);
}

// A disable with disableTap's defaults is one the tap recovers from: it keeps running, onStopped
// is not called, the Hanja key pressed before is disarmed, and Y's release is still sent as Z like
// its down.
TEST_F(WindowsKeysTapTest, AReenabledTapStillRewritesTheRelease) {
  ASSERT_TRUE(start({.hanjaKey = MK::rightCommand}));
  down(keyY, lControl);
  flags(54, rCommand | lControl);
  controlOf(*system).disableTap(*controlOf(*system).taps().front());
  run();
  EXPECT_TRUE(tap->isRunning());
  EXPECT_EQ(stopped, 0);
  EXPECT_FALSE(tap->hanja().armed);
  up(keyY, lControl);
  EXPECT_EQ(received(), (std::vector<Key>{{true, keyZ, 0x12000A}, {false, keyZ, 0x12000A}}));
}

// A user-input disable that cannot be undone stops the tap: onStopped fires once, held keys are
// forgotten and the tap is removed, so C's later release reaches the app unrewritten with
// lControl.
TEST_F(WindowsKeysTapTest, ATapThatCannotBeReenabledStopsAndSaysSoOnce) {
  ASSERT_TRUE(start(editor));
  down(keyC, lControl);
  controlOf(*system).disableTap(*controlOf(*system).taps().front(), EventType::tapDisabledByUserInput, false);
  run();
  EXPECT_FALSE(tap->isRunning());
  EXPECT_EQ(stopped, 1);
  EXPECT_EQ(tap->translator().heldCount(), 0u);
  EXPECT_TRUE(controlOf(*system).taps().empty());
  up(keyC, lControl);
  run();
  EXPECT_EQ(stopped, 1);
  EXPECT_EQ(received(), (std::vector<Key>{{true, keyC, lCommand}, {false, keyC, lControl}}));
}

// A start refused for lacking accessibility or by tap creation still stores the context; a second
// start keeps a single tap, with WindowsKeysTap::eventMask.
TEST_F(WindowsKeysTapTest, StartAndStop) {
  controlOf(*accessibility).revoke();
  EXPECT_FALSE(start(editor));
  EXPECT_FALSE(tap->isRunning());
  EXPECT_EQ(tap->context(), editor);  // stored all the same
  controlOf(*accessibility).grant();
  controlOf(*system).setTapCreationRefused(true);
  EXPECT_FALSE(start(finder));
  EXPECT_EQ(tap->context(), finder);
  controlOf(*system).setTapCreationRefused(false);
  ASSERT_TRUE(start(editor));
  ASSERT_TRUE(start(editor));
  EXPECT_EQ(controlOf(*system).taps().size(), 1u);
  EXPECT_EQ(controlOf(*system).taps().front()->mask(), WindowsKeysTap::eventMask);

  // stop() does not call onStopped, forgets held keys and may be called twice; destroying a
  // running tap removes it from the system.
  down(keyC, lControl);
  tap->stop();
  EXPECT_EQ(stopped, 0);
  EXPECT_EQ(tap->translator().heldCount(), 0u);
  tap->stop();
  ASSERT_TRUE(start(editor));
  tap.reset();
  EXPECT_TRUE(controlOf(*system).taps().empty());

  // NoWindowsKeysTap never starts or runs, yet keeps the collaborators assigned to it.
  NoWindowsKeysTap none;
  none.textProbe = textProbe;
  EXPECT_FALSE(none.start(editor));
  none.update(editor);
  none.stop();
  EXPECT_FALSE(none.isRunning());
  EXPECT_EQ(none.textProbe, textProbe);
}

}  // namespace
}  // namespace pommelbox::windows_keys_tap_tests
