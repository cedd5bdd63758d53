// The tool-features controller as a whole: what it reads from the defaults,
// the services it is refused without, its start, retry and teardowns, the
// indicators of the menu-bar pill, and the throw-away controller of the
// previews.

#include "PommelboxUI/Pro/ProController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <stdexcept>

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Paths.h"
#include "PommelboxCore/System/SystemShortcutConflict.h"
#include "PommelboxUI/Pro/ProControllerFixture.h"
#include "Support/SymbolicHotKeys.h"
#include "Support/TempDir.h"

namespace pommelbox {
namespace {

using platform::PlistValue;
using pro_testing::Calls;
using Fixture = pro_testing::ProControllerTest;

// No constructor of its own: each test calls make() itself, often after seeding the defaults.
class ProControllerSettings : public Fixture {};

TEST_F(ProControllerSettings, AFreshDomainGivesTheDefaultsAndNothingRuns) {
  ProController& p = make();
  EXPECT_TRUE(p.finderDisabledItems().empty());
  EXPECT_EQ(p.scrollMouse(), ScrollDirection::system);
  EXPECT_EQ(p.scrollTrackpad(), ScrollDirection::system);
  EXPECT_EQ(p.focusDim(), 0.5);
  EXPECT_FALSE(p.focusEnabled());
  EXPECT_FALSE(p.keepAwakeAllowsDisplaySleep());
  EXPECT_FALSE(p.keepAwakeAllowsLidSleep());
  EXPECT_EQ(p.keepAwakeSession(), std::nullopt);
  EXPECT_EQ(p.keepAwakeMode(), KeepAwakeMode::off);
  // All four notices start empty.
  for (const auto& notice : {p.keepAwakeNotice(), p.windowNotice(), p.focusNotice(), p.scrollNotice()})
    EXPECT_EQ(notice, std::nullopt);
  EXPECT_TRUE(hotKeys->active.empty());
  EXPECT_TRUE(timeline.calls().empty()) << "no tap, overlay or assertion until the start";
  // Building the controller and reading its settings leave the defaults domain without keys.
  EXPECT_TRUE(defaults->keys().empty()) << "reading writes nothing";
}

// A stored value of the wrong kind reads as the setting's default, one out of
// range as the nearest end of its range; nothing stored is repaired by
// reading.
TEST_F(ProControllerSettings, StoredValuesOfAnyShapeReadAsTheirFallbacks) {
  // Each case stores one key and gives the values then expected from the dim, the mouse direction
  // and the disabled Finder items.
  const struct {
    const char* key;
    PlistValue stored;
    double dim;
    ScrollDirection mouse;
    FinderMenuItems disabled;
  } cases[] = {
      {"proFocusDim", 0.05, 0.1, ScrollDirection::system, {}},
      {"proFocusDim", 2.0, 0.8, ScrollDirection::system, {}},
      {"proFocusDim", 0.3, 0.3, ScrollDirection::system, {}},
      {"proFocusDim", 1, 0.8, ScrollDirection::system, {}},
      {"proFocusDim", "0.3", 0.5, ScrollDirection::system, {}},
      {"proFocusDim", true, 0.5, ScrollDirection::system, {}},
      {"proScrollMouse", "natural", 0.5, ScrollDirection::natural, {}},
      {"proScrollMouse", "Natural", 0.5, ScrollDirection::system, {}},
      {"proScrollMouse", 1, 0.5, ScrollDirection::system, {}},
      {"finderMenuDisabled",
       PlistValue::Array{"copyPath", "bogus"},
       0.5,
       ScrollDirection::system,
       {FinderMenuItem::copyPath}},
      {"finderMenuDisabled",
       PlistValue::Array{"openTerminal", 5, PlistValue::Array{}, "CopyPath"},
       0.5,
       ScrollDirection::system,
       {FinderMenuItem::openTerminal}},
      {"finderMenuDisabled", "copyPath", 0.5, ScrollDirection::system, {}},
  };
  // Worked cases: 0.05 rises to 0.1, 2.0 and the integer 1 fall to 0.8, while the string "0.3" and
  // true fall back to 0.5. Direction names must match exactly, so "Natural" reads as system.
  // Finder arrays drop unknown names, non-strings and miscased names. A lone string instead of an
  // array gives no items.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.stored.toJSON());
    // A fresh domain per case keeps one case's stored key from reaching the next.
    defaults = platform::DefaultsDomain::ephemeral("case");
    ASSERT_TRUE(defaults->set(c.key, c.stored));
    ProController& p = make();
    EXPECT_EQ(p.focusDim(), c.dim);
    EXPECT_EQ(p.scrollMouse(), c.mouse);
    EXPECT_EQ(p.finderDisabledItems(), c.disabled);
    // The stored value is left exactly as it was, even when it read as a fallback.
    EXPECT_EQ(defaults->object(c.key), c.stored);
  }
}

TEST_F(ProControllerSettings, AnEphemeralControllerShowsTheUsersSettingsAndWritesNoneOfThem) {
  ASSERT_TRUE(defaults->set("proScrollMouse", "traditional"));
  ASSERT_TRUE(defaults->set("proFocusDim", 0.7));
  ASSERT_TRUE(defaults->set("proShortcut.center", ProShortcutStore::encode({8, {ModifierKey::leftCommand}})));
  // Snapshot of the whole domain, to compare after the preview's changes.
  const PlistValue::Dictionary before = defaults->dictionaryRepresentation();

  // The preview is built from the user's domain and takes its values at construction.
  const auto preview = ProController::ephemeral(*defaults, loop);
  EXPECT_EQ(preview->scrollMouse(), ScrollDirection::traditional);
  EXPECT_EQ(preview->focusDim(), 0.7);
  EXPECT_EQ(preview->windowShortcut(WindowAction::center), (ShortcutKey{8, {ModifierKey::leftCommand}}));

  preview->setScrollDirection(ScrollDirection::natural, ScrollDevice::trackpad);
  preview->setFocusDim(0.2);
  preview->setFocus(true);
  preview->setFinderItem(FinderMenuItem::copyPath, false);
  EXPECT_EQ(preview->setWindowShortcut({2, {ModifierKey::leftCommand, ModifierKey::leftShift}}, WindowAction::fill),
            ShortcutResult::saved);
  preview->resetWindowShortcut(WindowAction::center);
  // None of the preview's changes reached the domain it was read from.
  EXPECT_EQ(defaults->dictionaryRepresentation(), before) << "the standard domain is as it was";
  EXPECT_EQ(preview->focusDim(), 0.2) << "the preview itself took every change";

  // Its services touch nothing: keep-awake cannot hold, the tap never starts.
  preview->setKeepAwake(KeepAwakeMode::oneHour);
  // The preview's keep-awake hold fails, so it shows the failure notice.
  EXPECT_EQ(preview->keepAwakeNotice(), text(L10n::Key::keepAwakeFailed));
  // The natural trackpad direction set earlier needed the tap, which never started in the preview.
  EXPECT_EQ(preview->scrollNotice(), text(L10n::Key::scrollNoticeFailed));
}

// The previews' controller, as every one over the null services, asks no
// one's preferences whether the system uses a key: the system's shortcuts
// are its stock ones (Control-Space for the previous source), whatever this
// process's own file says.
TEST_F(ProControllerSettings, AnEphemeralControllerTakesTheSystemsStockShortcutsNotTheProcesss) {
  testing_support::TempHome home;
  const ShortcutKey controlSpace{49, {ModifierKey::leftControl}};
  const ShortcutKey controlOptionG{5, {ModifierKey::leftControl, ModifierKey::leftOption}};
  // Writes AppleSymbolicHotKeys for the input sources into the domain SystemShortcutConflict
  // reads. Control-Option-G is given, and the second key is nullopt.
  ASSERT_TRUE(platform::DefaultsDomain::suite(SystemShortcutConflict::domainName, platform::paths::preferences())
                  ->set("AppleSymbolicHotKeys", testing_support::inputSourceHotKeys(controlOptionG, std::nullopt)));
  // Both checks are preconditions on the process's own lookup; the preview must not follow them.
  ASSERT_TRUE(SystemShortcutConflict::conflictsWithSystem(controlOptionG)) << "the process's file takes it";
  ASSERT_FALSE(SystemShortcutConflict::conflictsWithSystem(controlSpace)) << "and frees the stock key";

  const auto preview = ProController::ephemeral(*defaults, loop);
  // The preview still treats stock Control-Space as the system's key, and frees Control-Option-G.
  EXPECT_EQ(preview->setWindowShortcut(controlSpace, WindowAction::center), ShortcutResult::systemConflict);
  EXPECT_EQ(preview->setWindowShortcut(controlOptionG, WindowAction::center), ShortcutResult::saved);
}

class ProControllerLifecycle : public Fixture {};

// What the controller cannot do without is refused when it is made, never
// stood in for; only the file system, the folder access and the
// reservations have one of their own.
TEST_F(ProControllerLifecycle, CreateRefusesAMissingServiceAndFillsInOnlyTheOptionalOnes) {
  using D = ProController::Dependencies;
  // Each row names a dependency and clears just that one from an otherwise complete set.
  const struct {
    const char* name;
    std::function<void(D&)> clear;
  } missing[] = {
      {"keepAwake", [](D& d) { d.keepAwake.reset(); }},
      {"now", [](D& d) { d.now = nullptr; }},
      {"windows", [](D& d) { d.windows.reset(); }},
      {"hotKeys", [](D& d) { d.hotKeys.reset(); }},
      {"accessibilityGranted", [](D& d) { d.accessibilityGranted = nullptr; }},
      {"requestAccessibility", [](D& d) { d.requestAccessibility = nullptr; }},
      {"systemShortcutConflict", [](D& d) { d.systemShortcutConflict = nullptr; }},
      {"onACPower", [](D& d) { d.onACPower = nullptr; }},
      {"focus", [](D& d) { d.focus.reset(); }},
      {"scrollTap", [](D& d) { d.scrollTap.reset(); }},
      {"settings", [](D& d) { d.settings.reset(); }},
      {"reveal", [](D& d) { d.reveal = nullptr; }},
      {"openTerminal", [](D& d) { d.openTerminal = nullptr; }},
      {"copyText", [](D& d) { d.copyText = nullptr; }},
      {"mainLoop", [](D& d) { d.mainLoop = nullptr; }},
  };
  for (const auto& m : missing) {
    D d = dependencies();
    m.clear(d);
    // Each required dependency, removed alone, makes create throw std::invalid_argument.
    EXPECT_THROW(ProController::create(std::move(d)), std::invalid_argument) << m.name;
  }
  D optional = dependencies();
  optional.fileSystem.reset();
  optional.folderAccess.reset();
  optional.reservations.reset();
  // Without the file system, folder access and reservations, create still succeeds.
  EXPECT_NO_THROW(ProController::create(std::move(optional)));
}

TEST_F(ProControllerLifecycle, TheStartRegistersTheHotKeysRefreshesTheTapAndRestoresDimmingOnlyWithTrust) {
  ASSERT_TRUE(defaults->set("proFocusEnabled", true));
  ASSERT_TRUE(defaults->set("proScrollTrackpad", "natural"));
  ASSERT_TRUE(defaults->set("proFocusDim", 0.6));

  // Without trust: no dimming and no prompt for it, no notice; the tap
  // cannot start and says so.
  granted = false;
  ProController& p = make();
  p.start();
  EXPECT_TRUE(p.isStarted());
  // Six registrations: each window action's key plus the focus toggle, the same set the windows
  // tests list.
  EXPECT_EQ(hotKeys->keys().size(), 6u);
  EXPECT_FALSE(p.focusEnabled());
  EXPECT_EQ(p.focusNotice(), std::nullopt);
  EXPECT_EQ(timeline.of("focus"), Calls{});
  EXPECT_EQ(p.scrollNotice(), text(L10n::Key::scrollNoticeFailed));
  // The single prompt comes from the tap's failed start, because restoring dimming never prompts.
  EXPECT_EQ(prompts, 1) << "the scroll tap's, not dimming's";

  // With trust, the wish comes back at the next launch.
  granted = true;
  timeline.clear();
  // A second controller reads the same domain, like a new launch.
  ProController& again = make();
  again.start();
  EXPECT_TRUE(again.focusEnabled());
  // Dimming shows at the stored level 0.6.
  EXPECT_EQ(timeline.of("focus"), Calls{"show 0.60"});
  // The mouse follows the system while the trackpad was stored as natural.
  EXPECT_EQ(timeline.of("scrollTap"), Calls{"start system natural"});
}

TEST_F(ProControllerLifecycle, TheRetryRestartsOnlyATapThatWaitedForAccessibility) {
  granted = false;
  ProController& p = make();
  p.start();
  timeline.clear();
  p.retryIfNeeded();
  // A retry only restarts a tap that waited for Accessibility. With both directions on system, the
  // tap was never needed.
  EXPECT_EQ(timeline.of("scrollTap"), Calls{}) << "both directions follow the system: nothing to retry";

  p.setScrollDirection(ScrollDirection::traditional, ScrollDevice::mouse);
  EXPECT_EQ(p.scrollNotice(), text(L10n::Key::scrollNoticeFailed));
  timeline.clear();
  p.retryIfNeeded();
  EXPECT_EQ(timeline.of("scrollTap"), Calls{}) << "still no trust";

  granted = true;
  p.retryIfNeeded();
  EXPECT_EQ(timeline.of("scrollTap"), Calls{"start traditional system"});
  EXPECT_EQ(p.scrollNotice(), std::nullopt);
  p.retryIfNeeded();
  // After the tap started, its notice is gone, so a further retry starts nothing.
  EXPECT_EQ(timeline.of("scrollTap").size(), 1u) << "no notice, nothing to retry";
}

TEST_F(ProControllerLifecycle, ShutdownRunsTheFourTeardownsInOrderEachTimeAndKeepsTheWish) {
  ProController& p = make();
  p.start();
  p.setKeepAwake(KeepAwakeMode::forever);
  p.setFocus(true);
  p.setScrollDirection(ScrollDirection::natural, ScrollDevice::mouse);
  // Teardowns registered here run after the controller's own four.
  p.registerTeardown([this] { timeline.note("own teardown"); });
  timeline.clear();

  p.shutdown();
  // The order is: release keep-awake, unregister hot keys, hide focus, stop the tap, then the
  // registered teardowns.
  EXPECT_EQ(timeline.calls(),
            (Calls{"keepAwake release", "hotKeys unregisterAll", "focus hide", "scrollTap stop", "own teardown"}));
  EXPECT_EQ(p.keepAwakeSession(), std::nullopt);
  EXPECT_FALSE(p.focusEnabled());
  EXPECT_TRUE(hotKeys->active.empty());
  // Shutdown turns dimming off without clearing the stored wish.
  EXPECT_EQ(defaults->boolOnly("proFocusEnabled"), true) << "dimming comes back at the next launch";

  timeline.clear();
  p.shutdown();
  // A second shutdown runs all five steps again.
  EXPECT_EQ(timeline.calls().size(), 5u);
}

TEST_F(ProControllerLifecycle, ADestroyedControllerLeavesNoTimerOrHandlerThatReachesIt) {
  make().start();
  pro->setKeepAwake(KeepAwakeMode::thirtyMinutes);
  const auto keys = hotKeys;
  // The weak pointer only observes, so it keeps nothing alive.
  const std::weak_ptr<ProController> weak = pro;
  pro.reset();
  EXPECT_TRUE(weak.expired()) << "neither the timer nor the handlers hold it";
  timeline.clear();
  // An hour of ticks would pass the session's end if its timer still reached the controller.
  runFor(3600);
  // The expectation holds whether or not the press finds a handler; it only fails if a press also
  // produced calls.
  EXPECT_FALSE(keys->press(ProController::defaultFocusShortcut) && !timeline.calls().empty());
  EXPECT_TRUE(timeline.calls().empty()) << "no teardown ran, nothing reached a gone controller";
}

class ProControllerIndicators : public Fixture {};

TEST_F(ProControllerIndicators, KeepAwakeShowsWhileASessionRunsAndFocusWhileDimming) {
  ProController& p = make();
  p.setKeepAwakeAllowsLidSleep(true);
  p.setKeepAwakeAllowsDisplaySleep(true);
  // Without a session, the keep-awake options alone produce no indicator.
  EXPECT_EQ(p.statusIndicators(), StatusIndicators::none()) << "options alone show nothing";

  p.setKeepAwakeAllowsLidSleep(false);
  p.setKeepAwake(KeepAwakeMode::thirtyMinutes);
  // The lid is wanted held because lid sleep is not allowed, but the hold only takes effect on
  // mains power.
  onAC = false;
  auto indicators = p.statusIndicators();
  ASSERT_TRUE(indicators.keepAwake);
  EXPECT_EQ(*indicators.keepAwake,
            (StatusIndicators::KeepAwake{
                .lidWanted = true, .lidEffective = false, .remaining = "30:00", .displaySleepAllowed = true}));
  onAC = true;
  // Each statusIndicators call asks the power state afresh.
  EXPECT_TRUE(p.statusIndicators().keepAwake->lidEffective);

  p.setKeepAwakeAllowsLidSleep(true);
  powerQueries = 0;
  indicators = p.statusIndicators();
  EXPECT_FALSE(indicators.keepAwake->lidWanted);
  EXPECT_FALSE(indicators.keepAwake->lidEffective);
  // When the lid may sleep, lidEffective is false without asking about power.
  EXPECT_EQ(powerQueries, 0) << "mains power is not asked when the lid may sleep";
  EXPECT_EQ(indicators.focus, std::nullopt);

  p.setFocusDim(0.4);
  p.setFocus(true);
  granted = false;
  // The focus indicator shows the wished level, 0.4, and marks it unapplied while trust is
  // missing.
  EXPECT_EQ(p.statusIndicators().focus, (StatusIndicators::Focus{.fill = 0.4, .applied = false}));
  p.setKeepAwake(KeepAwakeMode::forever);
  EXPECT_EQ(p.statusIndicators().keepAwake->remaining, std::nullopt);
}

TEST_F(ProControllerIndicators, APowerChangeAnnouncesWithoutHoldingAgain) {
  ProController& p = make();
  p.setKeepAwake(KeepAwakeMode::forever);
  int changes = 0;
  // The token keeps the subscription for the rest of the test.
  const auto token = p.objectWillChange().subscribe([&] { ++changes; }, nullptr);
  timeline.clear();
  p.refreshStatus();
  EXPECT_EQ(changes, 1);
  // refreshStatus only announces a change; it holds no assertion again.
  EXPECT_TRUE(timeline.calls().empty());
}

}  // namespace
}  // namespace pommelbox
