// The app's hot-key reservations: what each holder sees of the others, the
// handle's lifetime, and the three features that hold keys (the window
// actions, the drawer, the audio output) seeing each other whatever order
// they are made and started in.

#include "PommelboxUI/Shared/HotKeyReservations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "Platform/Events/KeyCodes.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "PommelboxUI/Audio/AudioDeviceService.h"
#include "PommelboxUI/Audio/AudioShortcutController.h"
#include "PommelboxUI/Drawer/DrawerCoordinator.h"
#include "PommelboxUI/Drawer/DrawerPresenting.h"
#include "PommelboxUI/Drawer/DrawerSettings.h"
#include "PommelboxUI/Drawer/PointerWatching.h"
#include "PommelboxUI/Pro/ProController.h"
#include "PommelboxUI/Shared/HotKeyRegistering.h"

namespace pommelbox::hot_key_reservations_tests {
namespace {

using MK = ModifierKey;
using Keys = std::vector<ShortcutKey>;

const ShortcutKey kA{0, {MK::leftCommand}};
const ShortcutKey kB{11, {MK::leftCommand}};
const ShortcutKey kC{8, {MK::leftCommand}};

// Holders are listed in the order hold was called, and each one's view leaves out its own keys, so
// one sees two then three, and three sees one then two.
TEST(HotKeyReservationsTest, EachHolderSeesTheOthersInTheOrderTheyReserved) {
  const auto registry = HotKeyReservations::create();
  Keys first{kA};
  bool secondActive = false;
  // A holder made with one callback counts its keys as both active and claimed: three's kC shows
  // up in one.othersActive below.
  auto one = registry->hold([&] { return first; });
  // Claims kB always, has it registered only while active.
  auto two = registry->hold([&] { return secondActive ? Keys{kB} : Keys{}; }, [] { return Keys{kB}; });
  auto three = registry->hold([] { return Keys{kC}; });

  // two's claimed callback always gives kB, so kB counts as claimed while two's active list is
  // still empty.
  EXPECT_EQ(one.othersClaimed(), (Keys{kB, kC}));
  EXPECT_EQ(one.othersActive(), (Keys{kC})) << "a claimed key is not an active one";
  EXPECT_EQ(two.othersClaimed(), (Keys{kA, kC}));
  EXPECT_EQ(three.othersClaimed(), (Keys{kA, kB}));

  secondActive = true;
  EXPECT_EQ(one.othersActive(), (Keys{kB, kC}));
  // two now gives kB from both callbacks, yet one's list holds kB once: within a single holder,
  // active and claimed keys are merged.
  EXPECT_EQ(one.othersClaimed(), (Keys{kB, kC})) << "active and claimed at once counts once";

  // The callbacks run again at every query, and equal keys from different holders are not merged:
  // one's kC and three's kC both appear in two's view.
  first = {kC};
  EXPECT_EQ(two.othersClaimed(), (Keys{kC, kC})) << "asked anew each time";
  // The registry's own claimed() lists every holder, none left out, in reservation order: one
  // (kC), two (kB), three (kC).
  EXPECT_EQ(registry->claimed(), (Keys{kC, kB, kC}));
}

// Covers the three ways a reservation ends (scope exit, move, reassignment), a second release, and
// a handle that outlives its registry.
TEST(HotKeyReservationsTest, AReleasedOrMovedHandleFreesItsKeysOnce) {
  const auto registry = HotKeyReservations::create();
  auto keeper = registry->hold([] { return Keys{kA}; });
  {
    // This handle is destroyed at the closing brace, and its destruction alone takes kB out of
    // keeper's view.
    auto scoped = registry->hold([] { return Keys{kB}; });
    EXPECT_EQ(keeper.othersClaimed(), (Keys{kB}));
  }
  EXPECT_TRUE(keeper.othersClaimed().empty()) << "gone with its handle";

  auto moved = registry->hold([] { return Keys{kC}; });
  // Move construction passes the reservation on, so kC stays held through target.
  HotKeyReservations::Reservation target = std::move(moved);
  // The moved-from handle holds nothing any more: releasing it frees nothing.
  moved.release();  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(keeper.othersClaimed(), (Keys{kC}));
  // Move-assigning a new reservation into target first frees kC, then holds kB in its place.
  target = registry->hold([] { return Keys{kB}; });
  EXPECT_EQ(keeper.othersClaimed(), (Keys{kB})) << "assigning releases what it held";
  target.release();
  // A second release on the same handle does nothing and raises no error.
  target.release();
  EXPECT_TRUE(keeper.othersClaimed().empty());

  // A handle outliving its registry asks nobody and releases nothing.
  auto orphan = HotKeyReservations::create()->hold([] { return Keys{kA}; });
  // The registry from create() here is a temporary that dies at the end of the statement, so
  // orphan outlives it.
  EXPECT_TRUE(orphan.othersClaimed().empty());
  // A reservation with an empty callback is refused at hold time with std::invalid_argument.
  EXPECT_THROW((void)registry->hold({}), std::invalid_argument);
}

// The drawer as far as its hot key needs it: nothing shown, nothing watched,
// every key accepted.
class NoPresenter final : public DrawerPresenting {
 public:
  bool isShown() const override { return false; }
  std::optional<ScreenRect> frame() const override { return std::nullopt; }
  void show(DrawerTriggerKind, const DrawerScreen&, bool) override {}
  void hide() override {}
};
class NoPointer final : public PointerWatching {
 public:
  void start(bool, std::function<void()>, std::function<void()>, std::function<void()>) override {}
  void stop() override {}
};
class AcceptingHotKeys final : public HotKeyRegistering {
 public:
  // Every registration succeeds with the same id, so each feature behaves as if its key were
  // registered with the system.
  std::optional<int> registerHotKey(const ShortcutKey&, std::function<void()>) override { return 1; }
  void unregisterAll() override {}
};

// The three features that hold hot keys, over one registry.
class HotKeyFeaturesTest : public ::testing::Test {
 protected:
  // Tags for makeAndStart, so one test can build the features in every order.
  enum class Feature { windowActions, drawer, audio };

  // Starts from null services and swaps in the fixture's shared registry, so the window actions
  // reserve their keys where the other features can see them.
  void makePro() {
    auto d = ProController::nullServices(defaults, loop);
    d.reservations = reservations;
    pro = ProController::create(std::move(d));
  }
  // Every environment hook gives a fixed value, and schedule throws its work away, so no timer
  // runs. Only the shared registry links the drawer to the others.
  void makeDrawer() {
    DrawerCoordinator::Environment env;
    env.screenUnderMouse = [] { return std::optional<DrawerScreen>{}; };
    env.mouseLocation = [] { return ScreenPoint{}; };
    env.now = [] { return 0.0; };
    env.isDraggingFiles = [] { return false; };
    env.buttonDown = [] { return false; };
    env.schedule = [](double, std::function<void()>) {};
    env.mainQueue = &mainQueue;
    env.reservations = reservations;
    drawer = DrawerCoordinator::create(drawerSettings, std::make_shared<NoPresenter>(), std::make_shared<NoPointer>(),
                                       std::make_shared<AcceptingHotKeys>(), std::move(env));
  }
  // The audio controller shares defaults and the registry with the other features. Its notice is
  // left null.
  void makeAudio() {
    audio = AudioShortcutController::create({.service = std::make_shared<NoAudioDeviceService>(),
                                             .hotKeys = std::make_shared<AcceptingHotKeys>(),
                                             .notice = nullptr,
                                             .defaults = defaults,
                                             .reservations = reservations});
  }
  // Audio is only created here, not started: the loop test turns it on afterwards with setEnabled.
  void makeAndStart(Feature feature) {
    switch (feature) {
      case Feature::windowActions:
        makePro();
        pro->start();
        break;
      case Feature::drawer:
        makeDrawer();
        drawer->start();
        break;
      case Feature::audio: makeAudio(); break;
    }
  }

  // Members are built in declaration order. The loop needs clock and mainQueue needs loop, so
  // these three must stay in this order.
  platform::ManualClock clock;
  platform::RunLoop loop{clock};
  platform::DispatchQueue mainQueue{"test.main", loop};
  // In-memory defaults shared by the drawer settings, the window actions and the audio controller,
  // so settings written in one order carry into the next.
  std::shared_ptr<platform::DefaultsDomain> defaults = platform::DefaultsDomain::ephemeral("hot-key-reservations");
  std::shared_ptr<DrawerSettings> drawerSettings = std::make_shared<DrawerSettings>(defaults);
  // Replaced for each order in the loop test; the make functions read this member when they run,
  // so they must be called after it is replaced.
  std::shared_ptr<HotKeyReservations> reservations = HotKeyReservations::create();
  std::shared_ptr<ProController> pro;
  std::shared_ptr<DrawerCoordinator> drawer;
  std::shared_ptr<AudioShortcutController> audio;
};

TEST_F(HotKeyFeaturesTest, EveryFeaturesKeyIsReservedWhateverTheStartOrder) {
  using F = Feature;
  // All six permutations of the three features.
  const std::array<std::array<F, 3>, 6> orders{{
      {F::windowActions, F::drawer, F::audio},
      {F::windowActions, F::audio, F::drawer},
      {F::drawer, F::windowActions, F::audio},
      {F::drawer, F::audio, F::windowActions},
      {F::audio, F::windowActions, F::drawer},
      {F::audio, F::drawer, F::windowActions},
  }};
  const ShortcutKey window = ProController::defaultWindowShortcut(WindowAction::leftHalf);
  const ShortcutKey drawerKey = DrawerSettings::defaultHotkey;
  const ShortcutKey audioKey = AudioShortcutController::defaultHotkey;
  // Checks membership with containsHotKey rather than a plain equality search.
  const auto holds = [](const Keys& keys, const ShortcutKey& key) { return containsHotKey(keys, key); };

  for (std::size_t i = 0; i < orders.size(); ++i) {
    SCOPED_TRACE("order " + std::to_string(i));
    // A fresh registry and fresh features for each order. Resetting the old features afterwards
    // lets their handles release into the old registry only.
    reservations = HotKeyReservations::create();
    pro.reset();
    drawer.reset();
    audio.reset();
    // The drawer settings outlive the loop, so enabling and choosing the hot-key trigger before
    // the drawer is made ensures the drawer claims its key in every order.
    drawerSettings->setEnabled(true);
    drawerSettings->setTrigger(DrawerTriggerKind::hotkey);
    for (const F feature : orders[i]) makeAndStart(feature);
    // Enabling comes after all three are built, so the checks below also show that features built
    // earlier see the audio key, because each query asks again.
    audio->setEnabled(true);

    EXPECT_TRUE(holds(pro->reservedShortcuts(), drawerKey));
    EXPECT_TRUE(holds(pro->reservedShortcuts(), audioKey));
    EXPECT_TRUE(holds(drawer->hotkeyConflicts(), window));
    EXPECT_TRUE(holds(drawer->hotkeyConflicts(), ProController::defaultFocusShortcut));
    EXPECT_TRUE(holds(drawer->hotkeyConflicts(), audioKey));
    EXPECT_TRUE(holds(audio->hotkeyConflicts(), window));
    EXPECT_TRUE(holds(audio->hotkeyConflicts(), drawerKey));

    // And each refuses the others' keys when recording its own.
    EXPECT_EQ(pro->setWindowShortcut(drawerKey, WindowAction::center), ShortcutResult::duplicate);
    EXPECT_EQ(pro->setWindowShortcut(audioKey, WindowAction::center), ShortcutResult::duplicate);
    // The drawer settings and the audio controller take their conflict list as an argument; here
    // it comes from each feature's own hotkeyConflicts.
    EXPECT_EQ(drawerSettings->setHotkey(audioKey, drawer->hotkeyConflicts(), {}), ShortcutResult::duplicate);
    EXPECT_EQ(drawerSettings->setHotkey(window, drawer->hotkeyConflicts(), {}), ShortcutResult::duplicate);
    EXPECT_EQ(audio->setHotkey(drawerKey, audio->hotkeyConflicts(), {}), ShortcutResult::duplicate);
    EXPECT_EQ(audio->setHotkey(window, audio->hotkeyConflicts(), {}), ShortcutResult::duplicate);
  }
}

// The output key keeps clear of the window actions' keys and focus
// dimming's always, of the drawer's only while the drawer opens by it; the
// window actions keep clear of the drawer's key also while it is off.
TEST_F(HotKeyFeaturesTest, AudioShortcutConflicts) {
  makePro();
  makeAudio();
  const ShortcutKey left{platform::keys::leftArrow, {MK::leftControl, MK::leftOption}};
  const ShortcutKey custom{0, {MK::leftCommand, MK::leftShift}};
  // Stores a custom shortcut for the rightHalf action so that the audio conflicts must include a
  // user-set window key, not only defaults.
  ASSERT_TRUE(pro->shortcutStore().set(custom, "rightHalf"));

  // EXPECT_EQ compares order too, so the conflict list must keep left first, custom second and the
  // other four in exactly this sequence.
  const std::vector<ShortcutKey> six{left,
                                     custom,
                                     {36, {MK::leftControl, MK::leftOption}},
                                     {8, {MK::leftControl, MK::leftOption}},
                                     {45, {MK::leftControl, MK::leftOption}},
                                     {3, {MK::leftControl, MK::leftOption}}};
  // The audio controller is never enabled in this test, and no drawer exists yet.
  EXPECT_EQ(audio->hotkeyConflicts(), six) << "no drawer";

  makeDrawer();
  drawerSettings->setEnabled(true);
  drawerSettings->setTrigger(DrawerTriggerKind::notch);
  EXPECT_EQ(audio->hotkeyConflicts(), six) << "opened from the notch";
  // With the notch trigger, the audio key ignores the drawer's key, but the window actions still
  // reserve it.
  EXPECT_TRUE(containsHotKey(pro->reservedShortcuts(), DrawerSettings::defaultHotkey));

  drawerSettings->setTrigger(DrawerTriggerKind::hotkey);
  std::vector<ShortcutKey> seven = six;
  // The drawer's key is appended after the six keys that are always there.
  seven.push_back({2, {MK::leftControl, MK::leftOption}});
  EXPECT_EQ(audio->hotkeyConflicts(), seven) << "opened by its hot key";

  drawerSettings->setEnabled(false);
  EXPECT_EQ(audio->hotkeyConflicts(), six) << "switched off";
  // The list is exactly the drawer's default key, so the audio controller, never enabled here,
  // adds nothing to the window actions' reservations.
  EXPECT_EQ(pro->reservedShortcuts(), Keys{DrawerSettings::defaultHotkey}) << "still the drawer's";
}

}  // namespace
}  // namespace pommelbox::hot_key_reservations_tests
