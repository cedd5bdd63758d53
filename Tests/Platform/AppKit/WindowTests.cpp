/*
 * Exercises a simulated window server. Windows made by WindowServer::makeWindow are ordered, made
 * key, animated, rendered and closed through their own methods. WindowServer::Control, fetched
 * with Control::of, plays the user and the screen: it reads the stacking order, hit-tests, presses
 * keys, clicks and renders. Every fixture drives time with a ManualClock behind one RunLoop, so
 * animations, completions and timers move only through runFor, runPending or timers firing inside
 * a blocking call. Servers built with a NotificationCenter, Screens or EventMonitors route
 * will-close notices, centring and key events through those shared objects.
 */
#include "Platform/AppKit/Window.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Platform/AppKit/Menu.h"
#include "Platform/AppKit/Screens.h"
#include "Platform/AppKit/ScreensControl.h"
#include "Platform/AppKit/WindowControl.h"
#include "Platform/Events/EventMonitors.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Published.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Views/Views.h"

namespace platform::window_tests {
namespace {

using namespace views;

class WindowTest : public ::testing::Test {
 protected:
  // Members initialise top to bottom, so clock, loop and server must stay in this order: each is
  // built from the ones declared above it.
  ManualClock clock{1000};
  RunLoop loop{clock};
  WindowServer server{loop};
  WindowServer::Control& control = WindowServer::Control::of(server);

  // A non-activating panel at the given level; makeWindow leaves it off screen until an ordering
  // call, as the empty visible list below shows.
  std::shared_ptr<Window> panel(ScreenRect frame, int level = Window::normalLevel) {
    return server.makeWindow({.frame = frame, .style = Window::nonactivatingPanel, .level = level});
  }
  // Runs the loop until the clock has moved on by the given seconds, firing whatever falls due on
  // the way.
  void runFor(double seconds) { loop.runUntil(clock.now() + seconds); }
};

// Reduces windows to their numbers so stacking orders compare as plain integer lists.
std::vector<std::uint64_t> numbers(const std::vector<std::shared_ptr<Window>>& windows) {
  std::vector<std::uint64_t> out;
  for (const auto& w : windows) out.push_back(w->windowNumber());
  return out;
}

TEST_F(WindowTest, AWindowHostsItsContentInItsContentRectangle) {
  int saves = 0;
  auto window = server.makeWindow(
      {.frame = {100, 200, 400, 300}, .style = Window::titled | Window::closable, .title = "Settings"});
  EXPECT_EQ(window->title(), "Settings");
  // The 300-point frame loses 28 points to the title bar. The content keeps the frame's origin y
  // of 200, so it sits at the bottom of the frame in y-up screen space.
  EXPECT_EQ(window->contentRect(), (ScreenRect{100, 200, 400, 272}));
  window->setContent([&saves] {
    return VStack({Text("Name"), Button("Save", [&saves] { ++saves; })})
        .frame({.maxWidth = infinity, .maxHeight = infinity});
  });
  // The host lays the content out at the content rectangle's size; the infinite max frame makes
  // the stack fill it, so contentSize matches exactly.
  ViewHost& content = control.content(*window);
  EXPECT_EQ(content.size(), (Size{400, 272}));
  EXPECT_EQ(content.contentSize(), (Size{400, 272}));
  EXPECT_TRUE(content.tap(By::text("Save")));
  EXPECT_EQ(saves, 1);

  // Moving the origin keeps the size. Resizing to 200 by 100 leaves 100 - 28 = 72 points of height
  // for the content, and the host fetched above reflects it without a new setContent.
  window->setFrameOrigin({0, 0});
  EXPECT_EQ(window->frame(), (ScreenRect{0, 0, 400, 300}));
  window->setFrame({0, 0, 200, 100});
  EXPECT_EQ(content.contentSize(), (Size{200, 72}));

  // A model the content shows: its change reaches the window.
  struct Model : ObservableObject {
    Published<std::string> name{this, "before"};
  } model;
  window->setContent([&model] { return Text(model.name.get()); });
  // observe ties the model's Published changes to a rebuild of the window's content, so the
  // assignment below shows through the host fetched earlier with no loop run.
  window->observe(model);
  EXPECT_EQ(content.texts(), std::vector<std::string>{"before"});
  model.name = "after";
  EXPECT_EQ(content.texts(), std::vector<std::string>{"after"});
}

TEST_F(WindowTest, VisibleWindowsStackByLevelThenByTheirLastOrderingFront) {
  auto settings = panel({0, 0, 100, 100});
  auto notice = panel({0, 0, 100, 100}, Window::statusLevel);
  auto cat = panel({0, 0, 100, 100}, Window::floatingLevel);
  auto hidden = panel({0, 0, 100, 100});
  EXPECT_TRUE(control.visibleWindows().empty());
  EXPECT_FALSE(settings->isVisible());

  notice->orderFront();
  settings->orderFront();
  cat->orderFront();
  auto other = panel({0, 0, 100, 100});
  other->orderFront();
  // Front to back: status level above floating above normal. Within the normal level, other was
  // ordered front after settings, so it comes first.
  EXPECT_EQ(numbers(control.visibleWindows()), numbers({notice, cat, other, settings}));
  // Ordering front again lifts settings above other, inside the normal level only.
  settings->orderFront();
  EXPECT_EQ(numbers(control.visibleWindows()), numbers({notice, cat, settings, other}));
  // The level change keeps notice's old ordering time, the oldest among the normal windows, so it
  // lands at the back.
  notice->setLevel(Window::normalLevel);
  EXPECT_EQ(numbers(control.visibleWindows()), numbers({cat, settings, other, notice}));

  other->orderOut();
  EXPECT_FALSE(other->isVisible());
  // windows() lists the visible windows front to back, then the off-screen ones; here hidden, made
  // before other, comes before it.
  EXPECT_EQ(numbers(control.windows()), numbers({cat, settings, notice, hidden, other}));
  const auto number = hidden->windowNumber();
  // Dropping the test's only shared_ptr removes the window from the server's list, so the server
  // does not keep it alive.
  hidden.reset();
  for (const auto& w : control.windows()) EXPECT_NE(w->windowNumber(), number);
}

TEST_F(WindowTest, OrderingFrontNeverActivatesTheApp) {
  EXPECT_FALSE(server.isActive());
  auto window = panel({0, 0, 10, 10}, Window::statusLevel);
  // Ordering a panel front leaves activation alone both ways: it never activates the app, and it
  // does not bring back an app the control has marked inactive.
  window->orderFront();
  EXPECT_FALSE(server.isActive());
  server.activate();
  EXPECT_TRUE(server.isActive());
  control.setActive(false);  // the user clicked into another app
  window->orderFront();
  EXPECT_FALSE(server.isActive());
}

TEST_F(WindowTest, ClicksPassThroughWindowsThatIgnoreMouseEvents) {
  auto below = panel({0, 0, 200, 200});
  auto notice = panel({50, 50, 100, 40}, Window::statusLevel);
  below->orderFront();
  notice->orderFront();
  // windowAt returns the topmost visible window whose frame contains the point, so the
  // status-level notice wins over below.
  EXPECT_EQ(control.windowAt({60, 60}), notice);
  // Ignoring mouse events removes the notice from hit-testing, so the same point falls through to
  // below.
  notice->setIgnoresMouseEvents(true);
  EXPECT_EQ(control.windowAt({60, 60}), below);
  // The 200-wide frame starting at x 0 covers x in [0, 200): 199.5 hits and 200 misses.
  EXPECT_EQ(control.windowAt({199.5, 10}), below);
  EXPECT_EQ(control.windowAt({200, 10}), nullptr);  // the right edge lies outside
  below->orderOut();
  EXPECT_EQ(control.windowAt({60, 60}), nullptr);
}

// A panel of the drawer's kind: key only once it allows it, on every space,
// never hidden by the app's deactivation; its one field takes what is
// typed through the app's monitors.
class KeyPanelTest : public ::testing::Test {
 protected:
  // The key permission is asked through the closure on each attempt, so flipping allowsKey later
  // changes the answer without another setCanBecomeKey. The text field reads and writes query
  // directly.
  KeyPanelTest() {
    window->setCanBecomeKey([this] { return allowsKey; });
    window->setCollectionBehavior(Window::canJoinAllSpaces | Window::fullScreenAuxiliary);
    window->setContent([this] {
      return VStack({Text("Drawer"),
                     TextField("Search", Binding<std::string>([this] { return query; },
                                                              [this](std::string v) { query = std::move(v); })),
                     Spacer()})
          .frame({.maxWidth = infinity, .maxHeight = infinity});
    });
  }
  ManualClock clock{1000};
  RunLoop loop{clock};
  // Shared with the server, so monitors added by a test see every key press before the key window
  // does.
  std::shared_ptr<EventMonitors> monitors = std::make_shared<EventMonitors>();
  WindowServer server{loop, nullptr, nullptr, monitors};
  WindowServer::Control& control = WindowServer::Control::of(server);
  // Members are initialised before the constructor body runs. The closures read allowsKey and
  // query only when they are called, after both exist.
  std::shared_ptr<Window> window =
      server.makeWindow({.frame = {500, 400, 360, 460}, .style = Window::nonactivatingPanel, .level = 25});
  bool allowsKey = false;
  std::string query;
};

TEST_F(KeyPanelTest, APanelBecomesKeyOnlyOnceItAllowsItAndWithoutActivatingTheApp) {
  // The two collection flags set in the constructor, read back as one mask.
  EXPECT_EQ(window->collectionBehavior(), 0x101u);
  window->makeKeyAndOrderFront();
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->isKeyWindow()) << "ordered front only";
  // With allowsKey false the call above only ordered the panel front. Once the closure answers
  // true, the same call makes it key, and the non-activating panel leaves the app inactive.
  allowsKey = true;
  window->makeKeyAndOrderFront();
  EXPECT_TRUE(window->isKeyWindow());
  EXPECT_FALSE(server.isActive());

  // The first text field, found and made first responder; typing lands there.
  const auto fields = window->textFields();
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_FALSE(window->firstResponder());
  // Focus is given by the field's view path from textFields; pressKey with characters then types
  // into the bound string.
  ASSERT_TRUE(window->makeFirstResponder(fields.front().path));
  EXPECT_TRUE(control.pressKey(15, 0, "r"));
  EXPECT_EQ(query, "r");
  // Marked text is a composition still in progress; the responder record afterwards carries the
  // same path with the text-field role.
  ASSERT_TRUE(control.content(*window).setMarkedText("하"));
  EXPECT_EQ(window->firstResponder(), (Window::Responder{fields.front().path, Role::textField, true, true}));
}

TEST_F(KeyPanelTest, KeysGoThroughTheMonitorsToTheKeyWindow) {
  allowsKey = true;
  std::vector<std::uint16_t> seen;
  // The local monitor sees each key-down first: returning nullopt for key code 53 swallows it, and
  // returning the event passes it on to the key window.
  monitors->addLocalMonitor(maskBit(EventType::keyDown), [&seen](const AppEvent& e) -> std::optional<AppEvent> {
    seen.push_back(e.keyCode);
    return e.keyCode == 53 ? std::nullopt : std::optional<AppEvent>(e);
  });
  // Before any window is key, the monitor still records the press.
  EXPECT_TRUE(control.pressKey(53)) << "no key window: only the monitors see it";
  window->makeKeyAndOrderFront();
  ASSERT_TRUE(window->makeFirstResponder(window->textFields().front().path));
  // Key code 53 is swallowed again, so the field gets nothing; the next press passes and writes
  // "a" into query.
  EXPECT_TRUE(control.pressKey(53));
  EXPECT_TRUE(control.pressKey(0, 0, "a"));
  EXPECT_EQ(seen, (std::vector<std::uint16_t>{53, 53, 0}));
  EXPECT_EQ(query, "a");
}

TEST_F(KeyPanelTest, AClickMakesThePanelKeyAndReachesItsContent) {
  window->orderFront();
  // Screen space has y up; the field is near the panel's top.
  const auto field = control.content(*window).find(By::text("Search"));
  ASSERT_TRUE(field);
  // Content frames are y-down from the content's top-left, while screen y grows upward from the
  // panel's bottom at 400. So 400 + 460 - field.y - 3 is 3 points below the field's top edge, and
  // the x is 3 points in from its left.
  const ScreenPoint onField{500 + field->frame.x + 3, 400 + 460 - field->frame.y - 3};
  // The click is taken even while the panel refuses key status.
  EXPECT_TRUE(control.click(*window, onField));
  EXPECT_FALSE(window->isKeyWindow()) << "a panel that does not allow it stays not key";
  allowsKey = true;
  EXPECT_TRUE(control.click(*window, onField));
  EXPECT_TRUE(window->isKeyWindow());
  EXPECT_FALSE(server.isActive()) << "a non-activating panel";
  // The click on the field also made it the first responder.
  ASSERT_TRUE(window->firstResponder());
  EXPECT_FALSE(control.click(*window, {10, 10})) << "outside the panel";
}

TEST_F(KeyPanelTest, OnlyWindowsThatHideOnDeactivationLeaveWithTheApp) {
  window->orderFront();
  auto other = server.makeWindow({.frame = {0, 0, 100, 100}, .style = Window::nonactivatingPanel});
  other->setHidesOnDeactivate(true);
  other->orderFront();
  // The app must be active before setting it inactive counts as a deactivation. Only other, which
  // hides on deactivation, leaves, and reactivating brings it back.
  control.setActive(true);
  control.setActive(false);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(other->isVisible());
  control.setActive(true);
  EXPECT_TRUE(other->isVisible());
}

TEST_F(WindowTest, AlphaAnimatesOnTheRunLoopAndCompletesThere) {
  auto window = panel({0, 0, 10, 10});
  window->orderFront();
  int completions = 0;
  // A fade from 1 to 0 over 0.25 s. Alpha is computed from the clock, so advancing the clock alone
  // changes it: after 0.1 s it is 1 - 0.1 / 0.25 = 0.6.
  window->animateAlpha(0, 0.25, [&] { ++completions; });
  EXPECT_EQ(window->alpha(), 1);
  clock.advance(0.1);
  EXPECT_NEAR(window->alpha(), 0.6, 1e-9);
  EXPECT_EQ(completions, 0);
  // The completion runs only from the loop: nothing at 0.2 s, once at 0.25 s, and never again
  // after that.
  runFor(0.1);
  EXPECT_EQ(completions, 0);
  runFor(0.05);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(window->alpha(), 0);
  runFor(1);
  EXPECT_EQ(completions, 1);

  // A zero duration takes the value at once; the completion still waits for the loop.
  window->animateAlpha(0.5, 0, [&] { ++completions; });
  EXPECT_EQ(window->alpha(), 0.5);
  EXPECT_EQ(completions, 1);
  // runPending runs only what is already due, which is enough for the queued completion.
  loop.runPending();
  EXPECT_EQ(completions, 2);

  // A NaN is ignored, keeping 0.5; a value above 1 is clamped to 1.
  window->setAlpha(std::nan(""));
  EXPECT_EQ(window->alpha(), 0.5);
  window->setAlpha(3);
  EXPECT_EQ(window->alpha(), 1);
}

// What a fading notice relies on: the fade's completion runs once, and sees
// what the newer call left.
TEST_F(WindowTest, ALaterChangeSupersedesAnAnimationWhoseCompletionSeesIt) {
  auto window = panel({0, 0, 10, 10});
  window->orderFront();
  std::vector<double> seen;
  // The completion reads alpha when it runs, not when the fade stopped, and orders the window out
  // only if alpha is still 0.
  window->animateAlpha(0, 0.25, [&] {
    seen.push_back(window->alpha());
    if (window->alpha() == 0) window->orderOut();
  });
  runFor(0.1);
  // setAlpha ends the fade at 0.1 s, but its completion is only queued. It runs at the next loop
  // pass, sees 1 and so leaves the window visible.
  window->setAlpha(1);
  EXPECT_TRUE(seen.empty());
  loop.runPending();
  EXPECT_EQ(seen, std::vector<double>{1});
  runFor(1);
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(window->alpha(), 1);
  EXPECT_TRUE(window->isVisible());

  // A new animation starts where the one it replaces had got to.
  int firstDone = 0, secondDone = 0;
  // Fading to 0 over 0.2 s reaches 0.5 after 0.1 s. The replacing fade runs from 0.5 to 1 over 0.5
  // s, so 0.25 s later alpha is 0.5 + 0.5 * 0.5 = 0.75. The replaced completion still runs once.
  window->animateAlpha(0, 0.2, [&] { ++firstDone; });
  runFor(0.1);
  window->animateAlpha(1, 0.5, [&] { ++secondDone; });
  EXPECT_NEAR(window->alpha(), 0.5, 1e-9);
  loop.runPending();
  EXPECT_EQ(firstDone, 1);
  runFor(0.25);
  EXPECT_NEAR(window->alpha(), 0.75, 1e-9);
  runFor(0.25);
  EXPECT_EQ(secondDone, 1);
  EXPECT_EQ(window->alpha(), 1);
}

TEST_F(WindowTest, AWindowDestroyedWhileFadingCompletesNothing) {
  int completions = 0;
  {
    // The window dies at the block's end with its fade pending. Its completion, which holds a
    // local by reference, never fires afterwards.
    auto window = panel({0, 0, 10, 10});
    window->animateAlpha(0, 0.2, [&] { ++completions; });
  }
  runFor(1);
  EXPECT_EQ(completions, 0);
}

TEST_F(WindowTest, RenderingShowsTheContentOverTheBackgroundAtTheWindowsAlpha) {
  auto window = panel({0, 0, 40, 20});
  window->setContent([] { return View(Color::sRGB(1, 0, 0)).frame(20, 20); });  // centred: x 10...30
  const RGBA lightWindow = Color::windowBackground.resolve(ColorScheme::light, {});
  // At scale 2 the 40-point width renders 80 pixels wide. Samples inside the red square are opaque
  // red. A sample near the left edge is the window background resolved for the server's colour
  // scheme, within a channel distance of 1.
  RenderedImage image = control.render(*window, 2);
  EXPECT_EQ(image.pixelWidth, 80);
  EXPECT_EQ(image.at({20, 10}), (RGBA{1, 0, 0, 1}));
  EXPECT_LE(channelDistance(image.at({2, 10}), lightWindow), 1);

  // Switching the scheme changes how the background resolves on the next render.
  control.setColorScheme(ColorScheme::dark);
  EXPECT_LE(
      channelDistance(control.render(*window).at({2, 10}), Color::windowBackground.resolve(ColorScheme::dark, {})), 1);

  // With a clear background at alpha 0.5, the empty area is fully transparent and the content
  // keeps its red at half alpha, so window alpha scales coverage rather than blending with a
  // background.
  window->setBackgroundColor(Color::clear);
  window->setAlpha(0.5);
  image = control.render(*window);
  EXPECT_EQ(image.at({2, 10}).alpha, 0);
  EXPECT_NEAR(image.at({20, 10}).alpha, 0.5, 0.01);
  EXPECT_NEAR(image.at({20, 10}).red, 1, 0.01);
}

// A server wired as the app's is: will-close notifications and the screens.
class AppWindowTest : public ::testing::Test {
 protected:
  ManualClock clock{1000};
  RunLoop loop{clock};
  // Both are shared with the server: the center carries will-close notices, and screens supply the
  // frame that center() uses.
  std::shared_ptr<NotificationCenter> notifications = std::make_shared<NotificationCenter>();
  std::shared_ptr<Screens> screens = std::make_shared<Screens>();
  WindowServer server{loop, notifications, screens};
  WindowServer::Control& control = WindowServer::Control::of(server);

  // No frame is given, so the content size set later decides the window's size.
  std::shared_ptr<Window> settingsWindow() {
    auto window = server.makeWindow(
        {.style = Window::titled | Window::closable | Window::miniaturizable | Window::resizable, .title = "Settings"});
    window->setContent([] { return Text("Pane").frame({.maxWidth = infinity, .maxHeight = infinity}); });
    return window;
  }
};

TEST_F(AppWindowTest, CloseBoxAndCloseBothAnnounceTheCloseThenOrderTheWindowOut) {
  auto window = settingsWindow();
  // Kept after closing, so the same window can be shown again below.
  window->setReleasedWhenClosed(false);
  std::vector<std::pair<bool, bool>> seen;  // (still visible, from this window) at each notice
  auto token = notifications->addObserver(
      Window::willCloseNotification, window.get(),
      [&seen, &window](const Notification& n) { seen.emplace_back(window->isVisible(), n.object == window.get()); });
  // The close box can be pressed only while the window is on screen; off screen nothing is
  // announced.
  EXPECT_FALSE(control.clickCloseBox(*window));  // not on screen
  window->makeKeyAndOrderFront();
  EXPECT_TRUE(window->isKeyWindow());
  EXPECT_TRUE(control.clickCloseBox(*window));
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(window->isKeyWindow());
  window->makeKeyAndOrderFront();
  window->close();
  // Both routes posted while the window was still visible and with the window as the object, so
  // the notice comes before ordering out.
  EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{{true, true}, {true, true}}));

  // Not released: the same window, content and all, comes back.
  window->makeKeyAndOrderFront();
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(control.content(*window).texts(), std::vector<std::string>{"Pane"});

  // Titled without closable, so the window has no close box.
  auto panel = server.makeWindow({.frame = {0, 0, 100, 100}, .style = Window::titled});
  panel->orderFront();
  EXPECT_FALSE(control.clickCloseBox(*panel));  // no close box
  EXPECT_TRUE(panel->isVisible());
}

TEST_F(AppWindowTest, AWindowReleasedWhenClosedLetsGoOfItsContentForGood) {
  auto window = settingsWindow();
  EXPECT_TRUE(window->isReleasedWhenClosed());
  window->orderFront();
  int closes = 0;
  // The close comes from a button inside the window, whose action is still
  // running when the window lets go of its tree.
  window->setContent([&closes, weak = std::weak_ptr<Window>(window)] {
    return Button("Close", [&closes, weak] {
      if (auto w = weak.lock()) w->close();
      ++closes;
    });
  });
  // tap still completes the action after close has released the tree that action belongs to.
  // Afterwards the host shows nothing, and a released window cannot be shown again.
  EXPECT_TRUE(control.content(*window).tap(By::text("Close")));
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(window->isReleased());
  EXPECT_TRUE(control.content(*window).texts().empty());
  window->makeKeyAndOrderFront();
  EXPECT_FALSE(window->isVisible());
}

TEST_F(AppWindowTest, ContentSizeMinimumSizeAndCentring) {
  auto window = settingsWindow();
  // The frame grows by the title bar: 600 + 28 = 628, as the centred frame shows. Centring puts x
  // at (1440 - 940) / 2 = 250 on the default 1440-wide screen.
  window->setContentSize({940, 600});
  EXPECT_EQ(window->frame().height, 600 + Window::titleBarHeight);
  EXPECT_EQ(control.content(*window).size(), (Size{940, 600}));
  window->center();
  EXPECT_EQ(window->frame(), (ScreenRect{250, (875 - 628) / 2.0, 940, 628}));

  window->setContentMinSize({940, 520});
  // A user resize below the minimum is clamped to it, so 700 by 400 becomes 940 by 520; larger
  // sizes pass unchanged.
  EXPECT_TRUE(control.resizeContent(*window, {700, 400}));
  EXPECT_EQ(control.content(*window).size(), (Size{940, 520}));
  EXPECT_TRUE(control.resizeContent(*window, {1200, 700}));
  EXPECT_EQ(control.content(*window).size(), (Size{1200, 700}));

  window->setStyleMask(Window::titled | Window::closable);
  // Without the resizable bit the user resize is refused. Borderless has no title bar, so the
  // content rectangle and the frame coincide.
  EXPECT_FALSE(control.resizeContent(*window, {1000, 600}));
  window->setStyleMask(Window::borderless);
  EXPECT_EQ(window->contentRect(), window->frame());

  // A window sized to its content, as a hosting controller sizes it.
  auto fitted = server.makeWindow({.style = Window::titled});
  fitted->setContent([] { return Text("x").frame({.width = 460, .height = 120}); });
  // fittingContentSize reports the content's ideal size, here the fixed 460 by 120 frame.
  fitted->setContentSize(fitted->fittingContentSize());
  EXPECT_EQ(fitted->contentRect().width, 460);
  EXPECT_EQ(fitted->contentRect().height, 120);

  // Without a screen nothing moves.
  controlOf(*screens).setScreens({});
  const ScreenRect before = window->frame();
  window->center();
  EXPECT_EQ(window->frame(), before);
}

TEST_F(AppWindowTest, TitlebarAccessoriesShowTheirOwnContent) {
  auto window = settingsWindow();
  // Each accessory gets a host of its own, reached through accessoryContent and kept apart from
  // the window's content.
  window->addTitlebarAccessory({.content = [] { return Text("v1.0"); },
                                .size = {60, 28},
                                .side = Window::TitlebarAccessory::Side::trailing,
                                .accessibilityLabel = "Version 1.0"});
  ASSERT_EQ(window->titlebarAccessories().size(), 1u);
  const auto& accessory = window->titlebarAccessories().front();
  EXPECT_EQ(accessory.side, Window::TitlebarAccessory::Side::trailing);
  EXPECT_EQ(accessory.accessibilityLabel, "Version 1.0");
  EXPECT_EQ(control.accessoryContent(accessory)->texts(), std::vector<std::string>{"v1.0"});
}

TEST_F(WindowTest, ContentThatTracksTheMouseTakesPressesDragsAndReleases) {
  auto monitors = std::make_shared<EventMonitors>();
  auto screens = std::make_shared<Screens>();
  // A second server with its own screens and monitors that shares the fixture's loop; monitors
  // tracks the held buttons and the pointer location.
  WindowServer tracked{loop, nullptr, screens, monitors};
  auto& face = WindowServer::Control::of(tracked);
  const auto panel = tracked.makeWindow({.frame = {100, 100, 50, 50}, .style = Window::nonactivatingPanel});
  std::vector<Window::MouseEvent> seen;
  panel->setMouseHandler([&](const Window::MouseEvent& e) { seen.push_back(e); });
  // Presses are refused off screen, outside the frame and while mouse events are ignored; a
  // release with no press before it is refused too.
  EXPECT_FALSE(face.mouseDown(*panel, {110, 110})) << "not on screen";
  panel->orderFront();
  EXPECT_FALSE(face.mouseDown(*panel, {10, 10})) << "outside";
  EXPECT_FALSE(face.mouseUp(*panel, {110, 110})) << "no press to release";
  panel->setIgnoresMouseEvents(true);
  EXPECT_FALSE(face.mouseDown(*panel, {110, 110})) << "click-through";
  panel->setIgnoresMouseEvents(false);
  // The third argument is the click count carried by the event; the drag and the right and other
  // presses carry 1.
  EXPECT_TRUE(face.mouseDown(*panel, {110, 110}, 2));
  EXPECT_EQ(monitors->pressedMouseButtons(), mouse_buttons::left);
  EXPECT_TRUE(face.mouseDragged(*panel, {300, 300})) << "drags follow the press anywhere";
  EXPECT_EQ(monitors->mouseLocation(), (ScreenPoint{300, 300}));
  EXPECT_TRUE(face.mouseUp(*panel, {300, 300}, 2));
  EXPECT_EQ(monitors->pressedMouseButtons(), 0u);
  EXPECT_TRUE(face.rightMouseDown(*panel, {120, 120}));
  EXPECT_TRUE(face.otherMouseDown(*panel, {120, 120}));
  using Kind = Window::MouseEvent::Kind;
  EXPECT_EQ(seen, (std::vector<Window::MouseEvent>{{Kind::down, {110, 110}, 2},
                                                   {Kind::dragged, {300, 300}, 1},
                                                   {Kind::up, {300, 300}, 2},
                                                   {Kind::rightDown, {120, 120}, 1},
                                                   {Kind::otherDown, {120, 120}, 1}}));
  // screen() is the screen holding the window, here the default 1440 by 900 one; moved far away,
  // the window is on no screen.
  ASSERT_TRUE(panel->screen());
  EXPECT_EQ(panel->screen()->frame, (ScreenRect{0, 0, 1440, 900}));
  panel->setFrameOrigin({5000, 5000});
  EXPECT_FALSE(panel->screen());
}

TEST_F(WindowTest, AContextMenuIsTrackedOnTheLoopUntilAnItemIsChosenOrItIsDismissed) {
  // The submenu item carries tag 90, which the chosen item reports back.
  Menu sizes{"", {MenuItem{.title = "Small", .action = "size:", .tag = 90}}};
  Menu menu{"",
            {MenuItem{.title = "Feed", .action = "feed"}, MenuItem::separator(),
             MenuItem{.title = "Size", .submenu = std::make_shared<const Menu>(sizes)},
             MenuItem{.title = "Off", .action = "off", .enabled = false}}};
  const auto window = server.makeWindow({.frame = {0, 0, 10, 10}});
  EXPECT_FALSE(control.contextMenu());
  EXPECT_FALSE(control.dismissContextMenu());
  int ticks = 0;
  // It repeats every 0.1 s in the common modes, so it keeps firing while menu tracking runs the
  // loop.
  const auto timer = loop.addTimer(
      0.1, true, [&] { ++ticks; }, RunLoop::commonModes);
  // This fires during the pop-up, because popUpContextMenu blocks inside the loop. It checks which
  // items can be chosen, then picks Small by its title path.
  loop.addTimer(
      1.05, false,
      [&] {
        EXPECT_EQ(control.contextMenu(), menu);
        EXPECT_FALSE(control.pickContextMenuItem({"Off"})) << "disabled";
        EXPECT_FALSE(control.pickContextMenuItem({"Size"})) << "a submenu is no choice";
        EXPECT_TRUE(control.pickContextMenuItem({"Size", "Small"}));
      },
      RunLoop::commonModes);
  const auto chosen = server.popUpContextMenu(menu, *window, {5, 5});
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->tag, 90);
  // Ten ticks at 0.1 s intervals fall before the pick at 1.05 s.
  EXPECT_EQ(ticks, 10) << "timers of the common modes fired while the menu was up";
  EXPECT_FALSE(control.contextMenu());

  loop.addTimer(
      0.5, false, [&] { EXPECT_TRUE(control.dismissContextMenu()); }, RunLoop::commonModes);
  // The timer above dismisses the menu at 0.5 s, ending tracking with no choice, so the pop-up
  // returns empty.
  EXPECT_FALSE(server.popUpContextMenu(menu, *window, {5, 5}));
  // Stops the repeating timer, which would otherwise stay scheduled on the fixture's loop.
  timer->invalidate();
}

}  // namespace
}  // namespace platform::window_tests
