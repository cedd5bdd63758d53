/*
 * Exercises DrawerCoordinator against fakes for the panel, the pointer monitors and the hot-key
 * service, with an Environment whose lambdas read fixture fields for screen, pointer, clock, drag
 * and button. Delayed checks wait in `scheduled` until runScheduled sets the clock and runs them.
 * Settings changes reach the coordinator only through the main queue that settle drains. The last
 * test wires the real PointerWatcher and HotKeyCenter instead.
 */
#include "PommelboxUI/Drawer/DrawerCoordinator.h"

#include <gtest/gtest.h>

#include "Platform/AppKit/GlobalHotKeys.h"
#include "Platform/AppKit/GlobalHotKeysControl.h"
#include "Platform/Events/EventMonitors.h"
#include "Platform/Events/EventMonitorsControl.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "PommelboxUI/Drawer/DrawerPresenting.h"
#include "PommelboxUI/Drawer/DrawerSettings.h"
#include "PommelboxUI/Drawer/PointerWatcher.h"
#include "PommelboxUI/Drawer/PointerWatching.h"
#include "PommelboxUI/Pro/ProController.h"
#include "PommelboxUI/Shared/HotKeyCenter.h"
#include "PommelboxUI/Shared/HotKeyRegistering.h"

namespace pommelbox {
namespace {

using MK = ModifierKey;
using K = DrawerTriggerKind;

// A full frame of 1512 by 982 with a visible area 949 high and no notch width; y grows upward, so
// the top edge lies at 982.
const DrawerScreen kScreen{{0, 0, 1512, 982}, {0, 0, 1512, 949}, std::nullopt};
// Half a point in from the right edge and a tenth below the top, inside the top-right zone.
constexpr ScreenPoint kInTopRight{1511.5, 981.9};
constexpr ScreenPoint kNowhere{700, 100};  // outside every zone and panel

// Records each show and counts hides; the frame comes from the real DrawerGeometry, so checks of
// the pointer against the panel use the true panel position.
class FakePresenter final : public DrawerPresenting {
 public:
  struct Shown {
    K kind;
    DrawerScreen screen;
    bool focusSearch;
    bool operator==(const Shown&) const = default;
  };

  bool isShown() const override { return panel.has_value(); }
  std::optional<ScreenRect> frame() const override { return panel; }
  void show(K kind, const DrawerScreen& screen, bool focusSearch) override {
    shows.push_back({kind, screen, focusSearch});
    panel = DrawerGeometry::panelFrame(kind, screen.visibleFrame, screen.frame, DrawerGeometry::panelSize);
  }
  void hide() override {
    ++hides;
    panel.reset();
  }

  std::optional<ScreenRect> panel;
  std::vector<Shown> shows;
  int hides = 0;
};

// Keeps the handlers the coordinator installs so a test can fire them, only while running; stop
// drops them.
class FakePointer final : public PointerWatching {
 public:
  void start(bool moves, std::function<void()> move, std::function<void()> down, std::function<void()> up) override {
    running = true;
    trackMoves = moves;
    onMove = std::move(move);
    onDown = std::move(down);
    onUp = std::move(up);
  }
  void stop() override {
    running = false;
    onMove = onDown = onUp = nullptr;
  }

  // What the platform's monitors would deliver.
  void move() const {
    if (running && trackMoves) onMove();
  }
  void down() const {
    if (running) onDown();
  }
  void up() const {
    if (!running) return;
    onUp();
    // A release is followed by a move when moves are watched, so the coordinator also sees where
    // the pointer ended.
    if (trackMoves) onMove();
  }

  bool running = false;
  bool trackMoves = false;
  std::function<void()> onMove, onDown, onUp;
};

// Counts every registration attempt, refused or not, and hands that count back as the id; a
// refused attempt keeps no handler.
class FakeHotKeys final : public HotKeyRegistering {
 public:
  std::optional<int> registerHotKey(const ShortcutKey& key, std::function<void()> handler) override {
    ++registrations;
    if (refuse) return std::nullopt;
    keys.emplace_back(key, std::move(handler));
    return registrations;
  }
  void unregisterAll() override { keys.clear(); }

  void press() const {
    // Pressing expects exactly one live key, the drawer's.
    ASSERT_EQ(keys.size(), 1u);
    keys.front().second();
  }

  bool refuse = false;
  int registrations = 0;
  std::vector<std::pair<ShortcutKey, std::function<void()>>> keys;
};

// Builds the coordinator without starting it; the lambdas capture this and read the fields below
// at each call, and schedule only records the delay and the action.
class DrawerCoordinatorTest : public ::testing::Test {
 protected:
  DrawerCoordinatorTest() {
    DrawerCoordinator::Environment env;
    env.screenUnderMouse = [this] { return screen; };
    env.mouseLocation = [this] { return mouse; };
    env.now = [this] { return now; };
    env.isDraggingFiles = [this] { return dragging; };
    env.buttonDown = [this] { return button; };
    env.schedule = [this](double after, std::function<void()> action) {
      scheduled.push_back({after, std::move(action)});
    };
    env.mainQueue = &main;
    env.reservations = reservations;
    coordinator = DrawerCoordinator::create(settings, presenter, pointer, hotKeys, std::move(env));
  }

  // Drains the queued announcements in the destructor body, while the coordinator and the fakes
  // are still alive.
  ~DrawerCoordinatorTest() override { settle(); }

  // Delivers the settings' change announcements, which go through the main queue.
  void settle() { loop.runPending(); }

  // Settings are written before start so that start applies them itself; their announcements still
  // wait on the main queue for settle.
  void startWith(bool enabled, K trigger) {
    settings->setEnabled(enabled);
    settings->setTrigger(trigger);
    coordinator->start();
  }

  // The delays asked for since the last call; runs every action at `at`.
  std::vector<double> runScheduled(double at) {
    now = at;
    std::vector<double> delays;
    // Taken out first, so an action that schedules again adds to a fresh list this call does not
    // run, as when a check at 10.1 queues the 0.15 s still left.
    auto due = std::move(scheduled);
    scheduled.clear();
    for (auto& [after, action] : due) {
      delays.push_back(after);
      action();
    }
    return delays;
  }

  // The 0.25 s dwell from 10 ends at 10.25, when the scheduled check opens the panel.
  void openInTopRight() {
    mouse = kInTopRight;
    now = 10;
    pointer->move();
    runScheduled(10.25);
    ASSERT_TRUE(presenter->isShown());
  }

  // The coordinator compares the press and release points, so mouse is set before each event.
  void click(ScreenPoint from, ScreenPoint to) {
    mouse = from;
    pointer->down();
    mouse = to;
    pointer->up();
  }

  platform::ManualClock clock;
  platform::RunLoop loop{clock};
  platform::DispatchQueue main{"test.main", loop};
  std::shared_ptr<platform::DefaultsDomain> defaults = platform::DefaultsDomain::ephemeral("drawer-coordinator-test");
  std::shared_ptr<DrawerSettings> settings = std::make_shared<DrawerSettings>(defaults);
  std::shared_ptr<HotKeyReservations> reservations = HotKeyReservations::create();
  // The window actions and focus dimming, whose keys the drawer's must not
  // take, hold them in the same registry.
  std::shared_ptr<ProController> pro = [this] {
    // Null services over the same defaults and loop, with the shared registry swapped in so
    // hotkeyConflicts sees the tool features' keys.
    auto d = ProController::nullServices(defaults, loop);
    d.reservations = reservations;
    return ProController::create(std::move(d));
  }();
  std::shared_ptr<FakePresenter> presenter = std::make_shared<FakePresenter>();
  std::shared_ptr<FakePointer> pointer = std::make_shared<FakePointer>();
  std::shared_ptr<FakeHotKeys> hotKeys = std::make_shared<FakeHotKeys>();
  std::shared_ptr<DrawerCoordinator> coordinator;

  // What the Environment reports; an empty screen means the pointer is over no screen.
  std::optional<DrawerScreen> screen = kScreen;
  ScreenPoint mouse = kNowhere;
  double now = 0;
  bool dragging = false;
  bool button = false;
  std::vector<std::pair<double, std::function<void()>>> scheduled;
};

TEST_F(DrawerCoordinatorTest, CreatingRegistersNothing) {
  EXPECT_EQ(hotKeys->registrations, 0);
  EXPECT_FALSE(pointer->running);
  // Reports true until a registration is refused, so it already holds before start.
  EXPECT_TRUE(coordinator->hotkeyRegistered());
}

TEST_F(DrawerCoordinatorTest, DrawerOffInstallsNothingAndHides) {
  hotKeys->refuse = true;
  startWith(false, K::hotkey);
  EXPECT_TRUE(hotKeys->keys.empty());
  EXPECT_EQ(hotKeys->registrations, 0);
  EXPECT_FALSE(pointer->running);
  // With the drawer off, start makes no attempt at all, as the zero count shows despite refuse,
  // and hides the panel once.
  EXPECT_EQ(presenter->hides, 1);
  EXPECT_TRUE(coordinator->hotkeyRegistered());

  coordinator->toggle();  // the hot key was never registered, but a stray call must not misbehave
  coordinator->pointerMoved();
  EXPECT_TRUE(scheduled.empty());
}

TEST_F(DrawerCoordinatorTest, HotkeyTriggerTogglesOnTheScreenUnderThePointer) {
  startWith(true, K::hotkey);
  ASSERT_EQ(hotKeys->keys.size(), 1u);
  EXPECT_EQ(hotKeys->keys.front().first, DrawerSettings::defaultHotkey);
  EXPECT_TRUE(coordinator->hotkeyRegistered());
  EXPECT_TRUE(pointer->running);
  // The watcher runs without moves, for clicks only; the corners play no part.
  EXPECT_FALSE(pointer->trackMoves);
  EXPECT_EQ(presenter->hides, 0);

  hotKeys->press();
  // Shown on the screen under the pointer, with the search field focused.
  EXPECT_EQ(presenter->shows, (std::vector<FakePresenter::Shown>{{K::hotkey, kScreen, true}}));
  hotKeys->press();
  EXPECT_FALSE(presenter->isShown());

  screen.reset();  // the pointer is outside every screen: it cannot open, but still hides
  hotKeys->press();
  EXPECT_EQ(presenter->shows.size(), 1u);
  // Shown by hand so the next press proves it still hides with no screen.
  presenter->show(K::hotkey, kScreen, true);
  hotKeys->press();
  EXPECT_FALSE(presenter->isShown());
}

TEST_F(DrawerCoordinatorTest, HotkeyTriggerIgnoresTheCorners) {
  startWith(true, K::hotkey);
  mouse = kInTopRight;
  coordinator->pointerMoved();
  pointer->up();
  EXPECT_TRUE(scheduled.empty());
  EXPECT_TRUE(presenter->shows.empty());
}

TEST_F(DrawerCoordinatorTest, StoredAndChangedHotkeysAreRegistered) {
  const ShortcutKey stored{14, {MK::leftCommand, MK::leftOption}};
  // A key stored under the drawer's name in the tool features' store wins over the default at
  // start.
  ASSERT_TRUE(pro->shortcutStore().set(stored, "drawer"));
  startWith(true, K::hotkey);
  ASSERT_EQ(hotKeys->keys.size(), 1u);
  EXPECT_EQ(hotKeys->keys.front().first, stored);

  const ShortcutKey changed{15, {MK::rightControl}};
  // Checked against the current conflicts and saved; after settle the old key is gone and only the
  // new one is held.
  ASSERT_EQ(settings->setHotkey(changed, coordinator->hotkeyConflicts(), {}), ShortcutResult::saved);
  settle();
  ASSERT_EQ(hotKeys->keys.size(), 1u);
  EXPECT_EQ(hotKeys->keys.front().first, changed);

  settings->resetHotkey();
  settle();
  ASSERT_EQ(hotKeys->keys.size(), 1u);
  EXPECT_EQ(hotKeys->keys.front().first, DrawerSettings::defaultHotkey);
}

TEST_F(DrawerCoordinatorTest, RefusedHotkeyIsPublishedAndClicksStillClose) {
  hotKeys->refuse = true;
  startWith(true, K::hotkey);
  EXPECT_FALSE(coordinator->hotkeyRegistered());
  EXPECT_TRUE(pointer->running);

  presenter->show(K::hotkey, kScreen, true);
  // Pointer watching still runs after the refusal, so a 2-point click outside closes a drawer
  // shown by hand.
  click({10, 10}, {12, 10});
  EXPECT_FALSE(presenter->isShown());

  int announced = 0;
  const auto token = coordinator->objectWillChange().subscribe([&] { ++announced; }, nullptr);
  settings->setTrigger(K::topLeft);
  settle();
  // A corner trigger needs no hot key, so the refusal no longer counts, and one change is
  // announced.
  EXPECT_TRUE(coordinator->hotkeyRegistered());
  EXPECT_EQ(announced, 1);
}

TEST_F(DrawerCoordinatorTest, CornerOpensAfterTheDwellWithoutFocusingSearch) {
  startWith(true, K::topRight);
  EXPECT_TRUE(pointer->running);
  EXPECT_TRUE(pointer->trackMoves);
  EXPECT_TRUE(hotKeys->keys.empty());

  mouse = kInTopRight;
  now = 10;
  pointer->move();
  EXPECT_TRUE(presenter->shows.empty());
  // The check at 10.1 finds 0.1 s of the 0.25 s dwell gone and asks again for the 0.15 s left.
  EXPECT_EQ(runScheduled(10.1), (std::vector<double>{0.25}));
  ASSERT_EQ(scheduled.size(), 1u);
  EXPECT_NEAR(scheduled.front().first, 0.15, 1e-9);
  runScheduled(10.25);
  EXPECT_EQ(presenter->shows, (std::vector<FakePresenter::Shown>{{K::topRight, kScreen, false}}));
  EXPECT_TRUE(scheduled.empty());
}

TEST_F(DrawerCoordinatorTest, FilesDraggedIntoTheZoneOpenAtOnce) {
  startWith(true, K::topRight);
  mouse = kInTopRight;
  dragging = true;
  pointer->move();
  EXPECT_EQ(presenter->shows.size(), 1u);
  EXPECT_TRUE(scheduled.empty());
}

TEST_F(DrawerCoordinatorTest, HotZoneFollowsTriggerAndNotch) {
  struct Case {
    K trigger;
    std::optional<double> notchWidth;
    ScreenPoint point;
    bool dwells;
  };
  // The fallback strip is centred: 756 ± 110 takes in 646 up to but not including 866, and a
  // 200-wide notch moves its left edge to 656. A corner zone reaches 6 points in, so y 976 and x
  // 1506 count while y 975.9 and 975 do not.
  const Case cases[] = {
      {K::notch, std::nullopt, {646, 980}, true},  // the fallback strip is 220 wide
      {K::notch, std::nullopt, {865.9, 980}, true},
      {K::notch, std::nullopt, {645.9, 980}, false},
      {K::notch, std::nullopt, {866, 980}, false},
      {K::notch, 200.0, {646, 980}, false},  // a reported notch narrows it
      {K::notch, 200.0, {656, 980}, true},
      {K::topLeft, std::nullopt, {-1, 982.9}, true},  // a point past the screen's corner
      {K::topLeft, std::nullopt, {0, 975.9}, false},
      {K::topRight, std::nullopt, {1506, 976}, true},
      {K::topRight, std::nullopt, {kInTopRight.x, 975}, false},
  };
  settings->setEnabled(true);
  coordinator->start();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    settings->setTrigger(c.trigger);
    settle();
    // screen is the fixture's own value, edited in place; the Environment returns it afresh at
    // each call.
    screen->notchWidth = c.notchWidth;
    mouse = c.point;
    pointer->move();
    // A point in the zone starts a dwell, seen as one scheduled check; outside the zone, none.
    EXPECT_EQ(scheduled.size(), c.dwells ? 1u : 0u);
    scheduled.clear();
  }
}

TEST_F(DrawerCoordinatorTest, ShownDrawerClosesAfterThePointerLeaves) {
  startWith(true, K::topRight);
  openInTopRight();

  // Inside the panel: stays open, no re-check.
  mouse = {1300, 700};
  now = 20;
  pointer->move();
  EXPECT_TRUE(scheduled.empty());

  mouse = kNowhere;
  pointer->move();
  // Leaving at 20 asks for a 0.4 s close delay; at 20.2 only half of it has passed, so the check
  // asks again.
  EXPECT_EQ(runScheduled(20.2), (std::vector<double>{0.4}));
  ASSERT_EQ(scheduled.size(), 1u);
  EXPECT_TRUE(presenter->isShown());
  runScheduled(20.41);  // 20.4 - 20.0 is a hair under 0.4 in binary
  EXPECT_FALSE(presenter->isShown());
  EXPECT_FALSE(coordinator->tracker().leftAt);
  EXPECT_TRUE(scheduled.empty());
}

TEST_F(DrawerCoordinatorTest, ComingBackOrHoldingAButtonKeepsItOpen) {
  startWith(true, K::topRight);
  openInTopRight();

  mouse = kNowhere;
  now = 20;
  pointer->move();
  mouse = {1300, 700};  // back over the panel before the delay ran out
  // The check at 20.3 finds the pointer back over the panel and schedules nothing more.
  runScheduled(20.3);
  EXPECT_TRUE(scheduled.empty());
  mouse = kNowhere;
  now = 20.5;
  pointer->move();
  EXPECT_EQ(runScheduled(20.8), (std::vector<double>{0.4}));  // the delay starts over
  EXPECT_TRUE(presenter->isShown());
  scheduled.clear();

  // While a button is down, leaving asks for no delay.
  button = true;
  now = 30;
  pointer->move();
  EXPECT_TRUE(scheduled.empty());
  EXPECT_TRUE(presenter->isShown());
  button = false;
  now = 31;
  pointer->move();
  // Released and still outside at 31, a fresh 0.4 s delay starts, so the check at 31.5 closes it.
  EXPECT_EQ(runScheduled(31.5), (std::vector<double>{0.4}));
  EXPECT_FALSE(presenter->isShown());
}

TEST_F(DrawerCoordinatorTest, ShortClickOutsideCloses) {
  struct Case {
    const char* name;
    ScreenPoint from, to;
    bool closes;
  };
  // The top-right panel stands at (1144, 483, 360, 460).
  const Case cases[] = {
      {"click without travel", {100, 100}, {100, 100}, true},
      {"3 points of travel", {100, 100}, {103, 100}, true},
      {"4.9 points of travel", {100, 100}, {100, 104.9}, true},
      {"exactly 5 points is a drag", {100, 100}, {103, 104}, false},
      {"6 points of travel", {100, 100}, {106, 100}, false},
      {"pressed inside, released outside", {1300, 700}, {1143, 700}, false},
      {"pressed outside, released inside", {1142, 700}, {1144, 700}, false},
  };
  // Travel under 5 points closes, while exactly 5 (3 across, 4 up) counts as a drag; both points
  // must lie outside the panel, whose left edge at x 1144 counts as inside.
  startWith(true, K::topRight);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    presenter->show(K::topRight, kScreen, false);
    click(c.from, c.to);
    EXPECT_EQ(presenter->isShown(), !c.closes);
    EXPECT_FALSE(coordinator->press());
    if (c.closes) {
      EXPECT_FALSE(coordinator->tracker().enteredAt);
      EXPECT_FALSE(coordinator->tracker().leftAt);
    }
    // Resets for the next case: the release also fed a move, which may have scheduled a check.
    presenter->hide();
    scheduled.clear();
  }
}

TEST_F(DrawerCoordinatorTest, ClickOutsideNeedsAShownDrawerAndAPress) {
  startWith(true, K::hotkey);
  mouse = {100, 100};
  pointer->up();  // a release with no press
  presenter->show(K::hotkey, kScreen, true);
  pointer->up();
  EXPECT_TRUE(presenter->isShown());

  // Pressed while hidden, then shown by the hot key before the release.
  presenter->hide();
  pointer->down();
  ASSERT_TRUE(coordinator->press());
  // A press while hidden is recorded as outside, and decides the release once the drawer is shown.
  EXPECT_TRUE(coordinator->press()->outside);
  presenter->show(K::hotkey, kScreen, true);
  pointer->up();
  EXPECT_FALSE(presenter->isShown());
}

TEST_F(DrawerCoordinatorTest, ChangingTriggerKeepsItShownTurningOffHides) {
  startWith(true, K::hotkey);
  hotKeys->press();
  ASSERT_TRUE(presenter->isShown());

  settings->setTrigger(K::notch);
  settle();
  EXPECT_TRUE(presenter->isShown());
  // The notch trigger drops the hot key and watches moves, while the panel stays up.
  EXPECT_TRUE(hotKeys->keys.empty());
  EXPECT_TRUE(pointer->trackMoves);

  settings->setTrigger(K::hotkey);
  settle();
  EXPECT_TRUE(presenter->isShown());
  EXPECT_EQ(hotKeys->keys.size(), 1u);

  settings->setEnabled(false);
  settle();
  EXPECT_FALSE(presenter->isShown());
  EXPECT_TRUE(hotKeys->keys.empty());
  EXPECT_FALSE(pointer->running);
}

TEST_F(DrawerCoordinatorTest, StopRemovesEverythingAndStopsFollowingTheSettings) {
  startWith(true, K::topRight);
  mouse = kInTopRight;
  now = 10;
  pointer->move();  // a re-check is pending
  mouse = {100, 100};
  // A press at (100, 100) is pending when stop comes.
  pointer->down();

  coordinator->stop();
  EXPECT_FALSE(pointer->running);
  EXPECT_FALSE(coordinator->press());
  EXPECT_FALSE(coordinator->tracker().enteredAt);
  EXPECT_EQ(presenter->hides, 1);

  mouse = kInTopRight;
  runScheduled(11);  // the stale re-check must not bring the drawer back
  runScheduled(12);
  EXPECT_TRUE(presenter->shows.empty());

  // Once stopped, the coordinator no longer follows the settings, so the new trigger installs
  // nothing.
  settings->setTrigger(K::hotkey);
  settle();
  EXPECT_TRUE(hotKeys->keys.empty());
  EXPECT_FALSE(pointer->running);
}

TEST_F(DrawerCoordinatorTest, HandlersGivenAwayDoNothingOnceItIsGone) {
  startWith(true, K::hotkey);
  const auto handler = hotKeys->keys.front().second;
  settings->setTrigger(K::topRight);
  settle();
  // Copies are taken now, since the fake's stop clears its own.
  const auto onMove = pointer->onMove, onDown = pointer->onDown, onUp = pointer->onUp;
  mouse = kInTopRight;
  pointer->move();
  ASSERT_EQ(scheduled.size(), 1u);

  settings->setTrigger(K::notch);  // a change is waiting on the main queue
  coordinator.reset();
  EXPECT_FALSE(pointer->running);  // the monitors and the hot key were taken back
  EXPECT_TRUE(hotKeys->keys.empty());

  handler();
  onMove();
  onDown();
  onUp();
  // Runs the dwell check captured before destruction.
  runScheduled(1);
  settle();
  EXPECT_TRUE(presenter->shows.empty());
  // Unlike stop, destruction does not hide, and none of the handlers given away act.
  EXPECT_EQ(presenter->hides, 0);
}

TEST_F(DrawerCoordinatorTest, HotkeyConflictsListWindowActionsFocusThenExtras) {
  const auto co = [](std::uint16_t code) { return ShortcutKey{code, {MK::leftControl, MK::leftOption}}; };
  EXPECT_EQ(coordinator->hotkeyConflicts(), (std::vector<ShortcutKey>{co(123), co(124), co(36), co(8), co(45), co(3)}));

  const ShortcutKey audio{0, {MK::leftCommand, MK::leftShift}};
  // The token keeps these keys in the registry while it lives; they come after the built-in ones,
  // repeats included.
  const auto extra = reservations->hold([&] { return std::vector<ShortcutKey>{audio, co(3)}; });
  const ShortcutKey stored{18, {MK::rightCommand}};
  // A stored key takes the place of that action's default in the same position.
  ASSERT_TRUE(pro->shortcutStore().set(stored, "fill"));
  ASSERT_TRUE(pro->shortcutStore().set(ShortcutKey{19, {}}, "focus"));  // focus dimming counts by its default
  EXPECT_EQ(coordinator->hotkeyConflicts(),
            (std::vector<ShortcutKey>{co(123), co(124), stored, co(8), co(45), co(3), audio, co(3)}));

  // The stored key is now taken, while co(36), whose action moved to another key, is free.
  EXPECT_EQ(settings->setHotkey(stored, coordinator->hotkeyConflicts(), {}), ShortcutResult::duplicate);
  EXPECT_EQ(settings->setHotkey(co(36), coordinator->hotkeyConflicts(), {}), ShortcutResult::saved);
}

// As the app wires it: the live pointer watcher and a hot-key center of the
// drawer's own, over the platform's monitors and hot-key service.
TEST(DrawerCoordinatorWiring, LiveWatcherAndHotKeyCenter) {
  using platform::EventType;
  const auto defaults = platform::DefaultsDomain::ephemeral("drawer-coordinator-wiring");
  const auto settings = std::make_shared<DrawerSettings>(defaults);
  const auto presenter = std::make_shared<FakePresenter>();
  const auto events = std::make_shared<platform::EventMonitors>();
  platform::ManualClock clock;
  platform::RunLoop loop{clock};
  platform::DispatchQueue main{"test.main", loop};
  const auto service = std::make_shared<platform::GlobalHotKeys>(loop);
  DrawerCoordinator::Environment env;
  env.mainQueue = &main;
  env.screenUnderMouse = [] { return std::optional<DrawerScreen>(kScreen); };
  env.mouseLocation = [&] { return events->mouseLocation(); };
  env.now = [] { return 0.0; };
  env.isDraggingFiles = [] { return false; };
  env.buttonDown = [&] { return events->pressedMouseButtons() != 0; };
  // Scheduling does nothing here, so no dwell can fire; only the hot key and the click path are
  // live.
  env.schedule = [](double, std::function<void()>) {};
  const auto coordinator =
      DrawerCoordinator::create(settings, presenter, PointerWatcher::create(events),
                                HotKeyCenter::create(*platform::fourCharCode("PDRW"), service), std::move(env));
  settings->setEnabled(true);
  coordinator->start();

  namespace mods = platform::hot_key_modifiers;
  // Key code 2 with Control and Option is the default hot key as the service sees it; its handler
  // runs when the loop does.
  ASSERT_TRUE(controlOf(*service).press(2, mods::control | mods::option));
  loop.runPending();
  EXPECT_EQ(presenter->shows, (std::vector<FakePresenter::Shown>{{K::hotkey, kScreen, true}}));

  // A click in another application closes it.
  controlOf(*events).sendToOtherApplication({EventType::leftMouseDown, {100, 100}, 0, 0});
  // Two points of travel, with both ends outside the panel.
  controlOf(*events).sendToOtherApplication({EventType::leftMouseUp, {102, 100}, 0, 0});
  EXPECT_FALSE(presenter->isShown());

  coordinator->stop();
  // stop takes back the service's key and every monitor.
  EXPECT_TRUE(controlOf(*service).registered().empty());
  EXPECT_TRUE(controlOf(*events).installed().empty());
}

}  // namespace
}  // namespace pommelbox
