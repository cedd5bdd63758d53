// Option+F4 through the live window closer: which window it closes, when
// the app quits, and what Accessibility failures leave as it was. The key
// itself is swallowed in every case.

#include "WindowsKeysWorld.h"

namespace pommelbox {
namespace {

using WindowCloserTest = testing::WindowsKeysWorld;
using platform::AXError;

// Modifier flags sent with every F4 press in these tests.
constexpr std::uint64_t lOption = 0x80020;
constexpr std::uint16_t keyF4 = 118;

// Option+F4 closes the focused window, and when the focused window cannot be read it falls back to
// the main window. The key never reaches the app.
TEST_F(WindowCloserTest, TheFocusedWindowElseTheMainWindow) {
  // The editor starts with two windows, so the focused one and the other one can be told apart.
  const auto notes = editor.ui->windows().back();
  const auto letter = editor.ui->windows().front();
  editor.ui->setFocusedWindow(notes);
  press(keyF4, lOption);
  run(1);
  EXPECT_FALSE(notes->isOpen());
  EXPECT_TRUE(letter->isOpen());

  const auto third = editor.ui->addWindow("Third");
  editor.ui->setMainWindow(letter);
  // With the focused-window read failing, the main window set just before is the one that closes,
  // and the newer third window stays open.
  editor.ui->failAttribute(platform::ax::focusedWindow, AXError::cannotComplete);
  press(keyF4, lOption);
  run(1);
  EXPECT_FALSE(letter->isOpen());
  EXPECT_TRUE(third->isOpen());
  EXPECT_TRUE(received().empty());
}

// Each case launches a fresh app under its own bundle id with a single window, applies its
// arrangement, brings the app to the front and pushes quitOnLastWindow to the tap before the
// press.
TEST_F(WindowCloserTest, QuitRules) {
  struct Case {
    const char* name;
    std::function<void(App&)> arrange;  // before Option+F4 on the app's only window
    bool quitOnLastWindow = true;
    bool closes = true;
    bool quits = false;
    std::function<void(App&)> meanwhile = {};  // during the half second after
  };
  // The app quits only when its last window closed and the remaining window list could be read and
  // shows no other window. Unreadable, still-listed or wrongly typed lists keep it running, and so
  // do refused presses, missing close buttons or non-element windows, which also leave the window
  // open.
  const Case cases[] = {
      {"a regular app", [](App&) {}, true, true, true},
      {"quit switched off", [](App&) {}, false, true, false},
      {"an accessory app", [](App&) {}, true, true, false},
      {"a window list that cannot be read",
       [](App& a) { a.ui->failAttribute(platform::ax::windows, AXError::failure); }, true, true, false},
      {"a hidden panel still listed",
       [](App& a) {
         a.ui->setAttribute(platform::ax::windows, std::vector<std::shared_ptr<platform::SimulatedElement>>{
                                                       platform::SimulatedElement::make(platform::ax::windowRole)});
       },
       true, true, false},
      {"a window list of the wrong kind", [](App& a) { a.ui->setAttribute(platform::ax::windows, "none"); }, true, true,
       false},
      {"a refused press",
       [](App& a) { a.ui->windows().front()->closeButton()->failAction(platform::ax::press, AXError::cannotComplete); },
       true, false, false},
      {"a sheet without a close button",
       [](App& a) {
         a.ui->closeWindow(*a.ui->windows().front());
         a.ui->addWindow("Sheet", false);
       },
       true, false, false},
      {"no window at all",
       [](App& a) {
         a.ui->closeWindow(*a.ui->windows().front());
         a.ui->setNoValue(platform::ax::focusedWindow);
       },
       true, false, false},
      {"a focused window that is no element",
       [](App& a) {
         a.ui->setAttribute(platform::ax::focusedWindow, "front");
         a.ui->setAttribute(platform::ax::mainWindow, 3);
       },
       true, false, false},
      {"the app quit meanwhile", [](App&) {}, true, true, false,
       [this](App& a) { controlOf(*workspace).quit(a.running.processIdentifier); }},
      {"the app vanished meanwhile", [](App&) {}, true, true, false,
       [this](App& a) { controlOf(*workspace).remove(a.running.processIdentifier); }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The accessory policy is chosen by matching the case name; every other case launches a
    // regular app.
    App app = launch("com.example.app" + std::to_string(n++), std::string(c.name) == "an accessory app"
                                                                  ? platform::ActivationPolicy::accessory
                                                                  : platform::ActivationPolicy::regular);
    app.ui->addWindow("Only");
    c.arrange(app);
    // When the arrangement has closed the only window there is nothing to check, and closes must
    // then be false.
    const auto window = app.ui->windows().empty() ? nullptr : app.ui->windows().front();
    bringToFront(app);
    context.quitOnLastWindow = c.quitOnLastWindow;
    tap->update(context);
    const auto before = terminations().size();
    press(keyF4, lOption);
    // Runs right after the press and before the run loop goes on, so the app quits or vanishes
    // before any quit would be sent, and no termination must follow.
    if (c.meanwhile) c.meanwhile(app);
    run(1);
    EXPECT_EQ(window && !window->isOpen(), c.closes);
    // Only terminations added by this press count, since earlier cases leave theirs in the list.
    EXPECT_EQ(terminations().size() - before, c.quits ? 1u : 0u);
    EXPECT_TRUE(received().empty());
  }
}

// With no frontmost app, nothing closes: the editor keeps both windows, and the key is still
// swallowed.
TEST_F(WindowCloserTest, NothingWithoutAnAppInFront) {
  controlOf(*workspace).setFrontmostApplication(std::nullopt);
  press(keyF4, lOption);
  run(1);
  EXPECT_EQ(editor.ui->windows().size(), 2u);
  EXPECT_TRUE(received().empty());
}

}  // namespace
}  // namespace pommelbox
