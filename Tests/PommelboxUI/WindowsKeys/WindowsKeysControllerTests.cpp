/*
 * Tests that WindowsKeysController turns rule, setting and permission changes into contexts pushed
 * to a tap, values stored in a defaults domain, and notices for the user. The fixture's make()
 * wires in a FakeTap that logs every pushed context, a RecordingNotice, and an ephemeral defaults
 * domain. Two lambdas read the granted flag and count prompts in requests. Tests read the latest
 * push through lastContext() and compare contexts.size() before and after a call to count pushes.
 * Some tests call make() a second time over the same defaults to check what the first controller
 * stored.
 */
#include "PommelboxUI/WindowsKeys/WindowsKeysController.h"

#include <gtest/gtest.h>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Defaults.h"
#include "PommelboxCore/Config/Rule.h"
#include "PommelboxCore/WindowsKeys/FinderCutCoordinator.h"
#include "PommelboxCore/WindowsKeys/ForceQuitOpener.h"
#include "PommelboxCore/WindowsKeys/WindowsKeysTap.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Shared/CutNoticePresenting.h"
#include "PommelboxUI/WindowsKeys/WindowsShortcutGroup.h"
#include "Support/FactoryOnly.h"

namespace pommelbox {
namespace {

// make() is the only way to one.
static_assert(!testing_support::BuildableWithoutItsFactory<WindowsKeysController, WindowsKeysController::Dependencies>);

using MK = ModifierKey;
using WS = WindowsShortcut;
using platform::PlistValue;

// Records calls instead of watching keys: start and update both append the context they are given,
// so contexts.size() counts every push. Tests set running directly to make the tap look stopped.
class FakeTap final : public WindowsKeysTapControlling {
 public:
  bool isRunning() const override { return running; }
  bool start(const WindowsKeysContext& context) override {
    ++starts;
    contexts.push_back(context);
    // running follows startSucceeds, so a refused start leaves isRunning() false, and the retry
    // tests depend on that.
    running = startSucceeds;
    return running;
  }
  void update(const WindowsKeysContext& context) override { contexts.push_back(context); }
  void stop() override {
    ++stops;
    running = false;
  }
  bool startSucceeds = true;
  bool running = false;
  int starts = 0;
  int stops = 0;
  std::vector<WindowsKeysContext> contexts;
};

// Keeps every text passed to show in order, so a test can compare the whole sequence at once.
class RecordingNotice final : public CutNoticePresenting {
 public:
  void show(const std::string& text) override { shown.push_back(text); }
  std::vector<std::string> shown;
};

// Builds a rule with a fixed toggle action; the last field follows the trigger's kind as
// isModifierTap() reports it, so tap and shortcut triggers each get the matching value.
Rule rule(Trigger trigger, bool enabled = true) {
  return Rule{"r", enabled, trigger, Action::toggle({"a", "A"}, {"b", "B"}), trigger.isModifierTap()};
}
Trigger shortcut(std::uint16_t code, ModifierSet modifiers) { return Trigger::shortcut({code, modifiers}); }

class WindowsKeysControllerTest : public ::testing::Test {
 protected:
  // Each call builds a new controller over the same tap, notices and defaults. The lambdas capture
  // this, so later changes to granted are seen and prompts are counted in requests.
  std::shared_ptr<WindowsKeysController> make() {
    return WindowsKeysController::create({
        .tap = tap,
        .accessibilityGranted = [this] { return granted; },
        .requestAccessibility = [this] { ++requests; },
        .cutNotice = notices,
        .settings = defaults,
    });
  }
  // Precondition: at least one context has been pushed, because back() on an empty vector is
  // undefined.
  const WindowsKeysContext& lastContext() const { return tap->contexts.back(); }
  std::string noPermission() const { return L10n::t(L10n::Key::windowsKeysNoPermission); }

  std::shared_ptr<FakeTap> tap = std::make_shared<FakeTap>();
  std::shared_ptr<RecordingNotice> notices = std::make_shared<RecordingNotice>();
  // Every test gets its own domain, and the tests expect it to hold nothing at first; ExcludedApps
  // checks this directly.
  std::shared_ptr<platform::DefaultsDomain> defaults = platform::DefaultsDomain::ephemeral("windowskeys");
  bool granted = true;
  int requests = 0;
};

// A count of 1 for every entry, together with as many distinct entries as allWindowsShortcuts
// holds, means no shortcut sits in two groups and none is left out. The finder group is also
// checked for its exact order.
TEST(WindowsShortcutGroup, EveryShortcutBelongsToExactlyOneGroup) {
  std::map<WS, int> seen;
  for (const auto group : allWindowsShortcutGroups) {
    for (const WS s : shortcuts(group)) ++seen[s];
    EXPECT_FALSE(title(group).empty());
  }
  EXPECT_EQ(seen.size(), allWindowsShortcuts.size());
  for (const auto& [s, count] : seen) EXPECT_EQ(count, 1) << toRaw(s);
  const auto finder = shortcuts(WindowsShortcutGroup::finder);
  EXPECT_EQ(std::vector<WS>(finder.begin(), finder.end()),
            (std::vector<WS>{WS::finderRename, WS::finderOpen, WS::finderDelete, WS::finderNewFolder}));
  EXPECT_EQ(title(WindowsShortcutGroup::edit), L10n::t(L10n::Key::wkGroupEdit));
}

// Only enabled shortcut rules whose modifiers are control keys alone reserve their key code. For
// example, 49 with leftControl gives {49}, and 40 with both controls gives {40}. Adding shift or
// command, using no modifier, disabling the rule, or using a modifier tap each give an empty set.
TEST_F(WindowsKeysControllerTest, ReservedKeyCodesComeFromEnabledControlOnlyShortcuts) {
  const struct {
    Rule rule;
    std::set<std::uint16_t> reserved;
  } cases[] = {
      {rule(shortcut(49, {MK::leftControl})), {49}},
      {rule(shortcut(49, {MK::leftControl, MK::leftShift})), {}},
      {rule(shortcut(49, {})), {}},
      {rule(shortcut(49, {MK::rightControl}), false), {}},
      {rule(shortcut(40, {MK::leftControl, MK::rightControl})), {40}},
      {rule(shortcut(49, {MK::leftControl, MK::leftCommand})), {}},
      {rule(Trigger::modifierTap(MK::leftControl)), {}},
  };
  auto keys = make();
  for (const auto& c : cases) {
    // rulesChanged replaces the whole list, so each case sees only its own rule; the second check
    // makes sure the same set reached the tap.
    keys->rulesChanged({c.rule});
    EXPECT_EQ(keys->reservedKeyCodes(), c.reserved) << L10n::triggerName(c.rule.trigger);
    EXPECT_EQ(lastContext().reservedKeyCodes, c.reserved);
  }
}

TEST_F(WindowsKeysControllerTest, AHanjaKeyUsedByAnEnabledTapRuleIsWithheldFromTheTap) {
  auto keys = make();
  keys->setHanjaKey(MK::rightCommand);
  EXPECT_EQ(lastContext().hanjaKey, MK::rightCommand);
  // While an enabled tap rule uses the chosen hanja key, the tap receives nullopt but hanjaKey()
  // still returns the choice; disabling the rule hands the key back to the tap.
  Rule tapRule = rule(Trigger::modifierTap(MK::rightCommand));
  keys->rulesChanged({tapRule});
  EXPECT_TRUE(keys->hanjaConflict());
  EXPECT_EQ(lastContext().hanjaKey, std::nullopt);
  EXPECT_EQ(keys->hanjaKey(), MK::rightCommand);
  tapRule.enabled = false;
  keys->rulesChanged({tapRule});
  EXPECT_FALSE(keys->hanjaConflict());
  EXPECT_EQ(lastContext().hanjaKey, MK::rightCommand);

  // Clearing removes the stored entry instead of writing an empty one; a key is stored as its
  // modifier's name in text.
  keys->setHanjaKey(std::nullopt);
  EXPECT_EQ(defaults->object(WindowsKeysController::hanjaKeyKey), std::nullopt);
  keys->setHanjaKey(MK::leftOption);
  EXPECT_EQ(defaults->string(WindowsKeysController::hanjaKeyKey), "leftOption");
}

// Cases run in order and build on each other. An output equal to copy's default (8 with
// leftCommand) is accepted but not stored. Outputs with no modifier or with leftShift alone are
// refused and keep the earlier rightCommand entry. Any output for home is refused, even nullopt.
TEST_F(WindowsKeysControllerTest, CustomOutputs) {
  auto keys = make();
  const struct {
    WS shortcut;
    std::optional<ShortcutKey> key;
    bool accepted;
    std::optional<ShortcutKey> stored;
  } cases[] = {
      {WS::copy, ShortcutKey{8, {MK::leftCommand}}, true, std::nullopt},  // the default output
      {WS::copy, ShortcutKey{8, {MK::rightCommand}}, true, ShortcutKey{8, {MK::rightCommand}}},
      {WS::copy, ShortcutKey{8, {}}, false, ShortcutKey{8, {MK::rightCommand}}},
      {WS::copy, ShortcutKey{8, {MK::leftShift}}, false, ShortcutKey{8, {MK::rightCommand}}},
      {WS::copy, std::nullopt, true, std::nullopt},
      {WS::home, ShortcutKey{123, {MK::leftCommand}}, false, std::nullopt},
      {WS::home, std::nullopt, false, std::nullopt},
      {WS::redo, ShortcutKey{6, {MK::leftCommand, MK::leftShift}}, true, std::nullopt},
  };
  for (const auto& c : cases) {
    // An accepted change pushes exactly one context and a refused one pushes none, so the count is
    // measured per case.
    const auto pushes = tap->contexts.size();
    EXPECT_EQ(keys->setCustomOutput(c.key, c.shortcut), c.accepted) << toRaw(c.shortcut);
    const auto it = keys->customOutputs().find(c.shortcut);
    // An absent entry becomes nullopt so it compares directly with the expected stored value.
    EXPECT_EQ(it == keys->customOutputs().end() ? std::nullopt : std::optional(it->second), c.stored);
    EXPECT_EQ(tap->contexts.size(), pushes + (c.accepted ? 1 : 0));
  }
  ASSERT_TRUE(keys->setCustomOutput(ShortcutKey{8, {MK::leftCommand, MK::leftOption}}, WS::copy));
  EXPECT_EQ(lastContext().customOutputs.at(WS::copy), (ShortcutKey{8, {MK::leftCommand, MK::leftOption}}));
  // Custom outputs are stored as JSON text in a data value, with modifiers written by name.
  const auto stored = defaults->object(ShortcutRemapStore::customOutputsKey);
  ASSERT_TRUE(stored && stored->data());
  EXPECT_EQ(std::string(stored->data()->begin(), stored->data()->end()),
            R"({"copy":{"keyCode":8,"modifiers":["leftCommand","leftOption"]}})");
  keys->resetCustomOutputs();
  EXPECT_TRUE(keys->customOutputs().empty());
  EXPECT_TRUE(lastContext().customOutputs.empty());
}

// The default list holds 7 IDs starting with Terminal, and nothing is written until the list
// changes. Additions are trimmed and compared without case, so a differently cased Terminal, an
// already listed iTerm2 and a blank entry cause no write and no push.
TEST_F(WindowsKeysControllerTest, ExcludedApps) {
  auto keys = make();
  EXPECT_EQ(keys->excludedBundleIDs().size(), 7u);
  EXPECT_EQ(keys->excludedBundleIDs().front(), "com.apple.Terminal");
  EXPECT_EQ(defaults->object(WindowsKeysController::excludedKey), std::nullopt);  // nothing written at start

  const auto pushes = tap->contexts.size();
  keys->addExcluded("COM.APPLE.terminal");
  keys->addExcluded("  com.googlecode.iterm2\n");
  keys->addExcluded(" \t\n");
  EXPECT_EQ(defaults->object(WindowsKeysController::excludedKey), std::nullopt);
  EXPECT_EQ(tap->contexts.size(), pushes);

  keys->addExcluded("  org.example.Editor ");
  EXPECT_EQ(keys->excludedBundleIDs().back(), "org.example.Editor");
  EXPECT_TRUE(lastContext().excludedBundleIDs.contains("org.example.Editor"));

  // Removal also ignores case. An unlisted ID still causes a write and a push. The stored count is
  // 7: 7 defaults, plus one added, minus one removed.
  keys->removeExcluded("COM.apple.TERMINAL");
  EXPECT_EQ(keys->excludedBundleIDs().front(), "com.googlecode.iterm2");
  const auto before = tap->contexts.size();
  keys->removeExcluded("not.listed");
  EXPECT_EQ(tap->contexts.size(), before + 1);  // writes and pushes anyway
  const auto stored = defaults->object(WindowsKeysController::excludedKey);
  ASSERT_TRUE(stored && stored->array());
  EXPECT_EQ(stored->array()->size(), 7u);

  // Reset writes the 7 defaults back rather than deleting the key.
  keys->resetExcluded();
  EXPECT_EQ(keys->excludedBundleIDs().front(), "com.apple.Terminal");
  EXPECT_EQ(defaults->object(WindowsKeysController::excludedKey)->array()->size(), 7u);
}

// Saving under a name equal to an existing one after trimming replaces that preset's outputs and
// keeps its id, and no context is pushed. Blank names are ignored and case counts. So "Work" and "
// Work \n" end as one preset with 2 outputs, and "work" makes a second one.
TEST_F(WindowsKeysControllerTest, Presets) {
  auto keys = make();
  ASSERT_TRUE(keys->setCustomOutput(ShortcutKey{9, {MK::rightCommand}}, WS::paste));
  keys->savePreset("Work");
  ASSERT_EQ(keys->remapPresets().size(), 1u);
  const platform::Uuid id = keys->remapPresets()[0].id;
  ASSERT_TRUE(keys->setCustomOutput(ShortcutKey{7, {MK::rightCommand}}, WS::cut));
  const auto pushes = tap->contexts.size();
  keys->savePreset("  Work \n");
  EXPECT_EQ(tap->contexts.size(), pushes);  // presets do not reach the tap
  ASSERT_EQ(keys->remapPresets().size(), 1u);
  EXPECT_EQ(keys->remapPresets()[0].id, id);
  EXPECT_EQ(keys->remapPresets()[0].outputs.size(), 2u);
  keys->savePreset(" \n\t ");
  keys->savePreset("work");  // names are compared case-sensitively
  EXPECT_EQ(keys->remapPresets().size(), 2u);

  keys->resetCustomOutputs();
  // Loading an unknown id leaves the outputs untouched; loading a known one replaces them and
  // pushes them to the tap.
  keys->loadPreset(platform::Uuid::random());
  EXPECT_TRUE(keys->customOutputs().empty());
  keys->loadPreset(id);
  EXPECT_EQ(keys->customOutputs().size(), 2u);
  EXPECT_EQ(lastContext().customOutputs, keys->customOutputs());

  keys->deletePreset(id);
  ASSERT_EQ(keys->remapPresets().size(), 1u);
  EXPECT_EQ(keys->remapPresets()[0].name, "work");
  keys->deletePreset(id);  // writes the list again, changes nothing
  // A new controller reads the list again, which shows the deletion was stored.
  EXPECT_EQ(make()->remapPresets().size(), 1u);
}

// Each entry is decoded on its own: a preset without outputs is dropped while "Kept" survives. A
// copy output whose keyCode is text is dropped while paste is kept.
TEST_F(WindowsKeysControllerTest, StoredPresetsAndOutputsDecodeEntryByEntry) {
  const std::string presets = R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","name":"Broken"},)"
                              R"({"id":"0B7D3F3A-6C3E-4E38-9C55-1E0C1F2B9A10","name":"Kept","outputs":{}}])";
  const std::string outputs = R"({"copy":{"keyCode":"8"},"paste":{"keyCode":9,"modifiers":["rightCommand"]}})";
  ASSERT_TRUE(defaults->set(ShortcutRemapStore::presetsKey, PlistValue::Data(presets.begin(), presets.end())));
  ASSERT_TRUE(defaults->set(ShortcutRemapStore::customOutputsKey, PlistValue::Data(outputs.begin(), outputs.end())));
  auto keys = make();
  ASSERT_EQ(keys->remapPresets().size(), 1u);
  EXPECT_EQ(keys->remapPresets()[0].name, "Kept");
  EXPECT_EQ(keys->customOutputs(), (WindowsShortcutOutputs{{WS::paste, {9, {MK::rightCommand}}}}));
}

// Stored values count only when their type matches. "YES" is not a Boolean and 0 is not one
// either, so the defaults apply. The unknown hanja name "hyper" reads as none. An excluded list
// containing a number falls back to the 7 defaults. The unknown name "nope" is left out of the
// disabled set.
TEST_F(WindowsKeysControllerTest, SettingsReadOnceWithTheirDefaults) {
  {
    auto keys = make();
    EXPECT_FALSE(keys->isEnabled());
    EXPECT_TRUE(keys->quitOnLastWindow());
    EXPECT_FALSE(keys->finderCutEnabled());
    EXPECT_EQ(keys->hanjaKey(), std::nullopt);
    EXPECT_TRUE(keys->disabledShortcuts().empty());
  }
  ASSERT_TRUE(defaults->set(WindowsKeysController::enabledKey, PlistValue(std::string("YES"))));
  ASSERT_TRUE(defaults->set(WindowsKeysController::quitOnLastWindowKey, PlistValue(std::int64_t{0})));
  ASSERT_TRUE(defaults->set(WindowsKeysController::finderCutKey, PlistValue(true)));
  ASSERT_TRUE(defaults->set(WindowsKeysController::hanjaKeyKey, PlistValue(std::string("hyper"))));
  ASSERT_TRUE(
      defaults->set(WindowsKeysController::excludedKey,
                    PlistValue(PlistValue::Array{PlistValue(std::string("a.b")), PlistValue(std::int64_t{1})})));
  ASSERT_TRUE(
      defaults->set(WindowsKeysController::disabledKey,
                    PlistValue(PlistValue::Array{PlistValue(std::string("print")), PlistValue(std::string("nope")),
                                                 PlistValue(std::string("copy"))})));
  {
    auto keys = make();
    EXPECT_FALSE(keys->isEnabled());        // a text is no Boolean
    EXPECT_TRUE(keys->quitOnLastWindow());  // nor is a number
    EXPECT_TRUE(keys->finderCutEnabled());
    EXPECT_EQ(keys->hanjaKey(), std::nullopt);
    EXPECT_EQ(keys->excludedBundleIDs().size(), 7u);  // a list with a number counts as absent
    EXPECT_EQ(keys->disabledShortcuts(), (std::set<WS>{WS::copy, WS::print}));
    keys->setShortcut(WS::home, false);
    keys->setQuitOnLastWindow(false);
  }
  // After the second controller is gone, the stored disabled list reads copy, home, print: the
  // home change was written and "nope" is no longer there.
  auto stored = defaults->object(WindowsKeysController::disabledKey);
  ASSERT_TRUE(stored && stored->array());
  std::vector<std::string> names;
  for (const auto& v : *stored->array()) names.push_back(*v.text());
  EXPECT_EQ(names, (std::vector<std::string>{"copy", "home", "print"}));
  EXPECT_FALSE(make()->quitOnLastWindow());
}

// When a start at launch fails for lack of permission, the switch stays on, the notice shows, and
// no prompt is made. A retry without permission neither prompts nor starts again, so starts stays
// 1. Losing permission while running stops the tap.
TEST_F(WindowsKeysControllerTest, AFailedStartAtLaunchKeepsTheSwitchOnForTheRetry) {
  ASSERT_TRUE(defaults->set(WindowsKeysController::enabledKey, PlistValue(true)));
  tap->startSucceeds = false;
  granted = false;
  auto keys = make();
  keys->start();
  EXPECT_TRUE(keys->isEnabled());
  EXPECT_EQ(keys->notice(), noPermission());
  EXPECT_EQ(requests, 0);

  keys->retryIfNeeded();  // still not granted: no prompt, the notice stays
  EXPECT_EQ(requests, 0);
  EXPECT_EQ(tap->starts, 1);

  granted = true;
  tap->startSucceeds = true;
  keys->retryIfNeeded();
  EXPECT_TRUE(tap->running);
  EXPECT_EQ(keys->notice(), std::nullopt);

  granted = false;  // the permission withdrawn while running
  keys->retryIfNeeded();
  EXPECT_FALSE(tap->running);
  EXPECT_EQ(keys->notice(), noPermission());
}

// Switching on by hand prompts on every failed attempt and rolls back without storing anything.
// While switched off, a retry does nothing, so starts stays at the two attempts made so far.
TEST_F(WindowsKeysControllerTest, AFailedSwitchOnRevertsWithoutBeingStored) {
  tap->startSucceeds = false;
  granted = false;
  auto keys = make();
  keys->setEnabled(true);
  EXPECT_FALSE(keys->isEnabled());
  EXPECT_EQ(defaults->object(WindowsKeysController::enabledKey), std::nullopt);
  EXPECT_EQ(keys->notice(), noPermission());
  EXPECT_EQ(requests, 1);
  keys->setEnabled(true);
  EXPECT_EQ(requests, 2);  // asks again while still missing

  keys->retryIfNeeded();  // switched off: nothing, notice or not
  EXPECT_EQ(tap->starts, 2);

  granted = true;
  tap->startSucceeds = true;
  keys->setEnabled(true);
  EXPECT_TRUE(keys->isEnabled());
  EXPECT_EQ(defaults->boolOnly(WindowsKeysController::enabledKey), true);
  EXPECT_EQ(keys->notice(), std::nullopt);

  keys->setEnabled(false);
  EXPECT_FALSE(tap->running);
  EXPECT_EQ(defaults->boolOnly(WindowsKeysController::enabledKey), false);
}

// The controller reacts to onStopped only while switched on. running is cleared first so the retry
// finds a stopped tap to restart.
TEST_F(WindowsKeysControllerTest, TheTapStoppingByItselfShowsANoticeOnlyWhileOn) {
  auto keys = make();
  tap->onStopped();
  EXPECT_EQ(keys->notice(), std::nullopt);
  keys->setEnabled(true);
  tap->running = false;
  tap->onStopped();
  EXPECT_EQ(keys->notice(), L10n::t(L10n::Key::windowsKeysTapStopped));
  keys->retryIfNeeded();
  EXPECT_TRUE(tap->running);
  EXPECT_EQ(keys->notice(), std::nullopt);

  // Callbacks hold the controller weakly.
  keys.reset();
  // With the controller gone, this call must do nothing, because the callback holds it weakly.
  tap->onStopped();
}

// The remote kind pushed to the tap is whatever RemoteApps::kind returns for the front app; an
// absent app clears both fields.
TEST_F(WindowsKeysControllerTest, TheFrontAppReachesTheTapWithItsRemoteKind) {
  auto keys = make();
  keys->frontmostAppChanged("com.microsoft.rdc.macos");
  EXPECT_EQ(lastContext().frontmostBundleID, "com.microsoft.rdc.macos");
  EXPECT_EQ(lastContext().remoteKind, RemoteApps::kind("com.microsoft.rdc.macos"));
  EXPECT_TRUE(lastContext().remoteKind.has_value());
  keys->frontmostAppChanged(std::nullopt);
  EXPECT_EQ(lastContext().frontmostBundleID, std::nullopt);
  EXPECT_EQ(lastContext().remoteKind, std::nullopt);
}

// Each of the three changes is announced exactly once and also reaches the tap.
TEST_F(WindowsKeysControllerTest, ChangesAreAnnouncedAndPushed) {
  auto keys = make();
  int changes = 0;
  auto token = keys->objectWillChange().subscribe([&] { ++changes; }, nullptr);
  keys->setFinderCutEnabled(true);
  keys->setShortcut(WS::save, false);
  ASSERT_TRUE(keys->setCustomOutput(ShortcutKey{1, {MK::rightCommand}}, WS::save));
  EXPECT_EQ(changes, 3);
  EXPECT_TRUE(lastContext().finderCutEnabled);
  EXPECT_TRUE(lastContext().isDisabled(WS::save));
  EXPECT_FALSE(keys->isShortcutEnabled(WS::save));
}

// Always reports the same change count and no file URLs, so the coordinator never sees a clipboard
// change.
class NoPasteboard final : public PasteboardReading {
 public:
  std::int64_t changeCount() const override { return 0; }
  bool containsFileURLs() const override { return false; }
};

// Opens nothing, and tells of a failure when the test says so.
class FailingForceQuit final : public ForceQuitOpening, public ForceQuitFailureReporting {
 public:
  void openForceQuit() override {}
  void setOnFailure(std::function<void()> handler) override { onFailure_ = std::move(handler); }
  // Calls the handler the controller installed; with none installed it does nothing.
  void fail() {
    if (onFailure_) onFailure_();
  }

 private:
  std::function<void()> onFailure_;
};

TEST_F(WindowsKeysControllerTest, FinderCutToastAndForceQuitFailureAreWired) {
  // The time function always returns 0 and the scheduler drops every callback, so only the
  // explicit onArmed call below drives the coordinator.
  auto coordinator = std::make_shared<FinderCutCoordinator>(
      std::make_shared<NoPasteboard>(), nullptr, [] { return 0.0; }, [](double, std::function<void()>) {});
  auto opener = std::make_shared<FailingForceQuit>();
  auto keys = WindowsKeysController::create({.tap = tap,
                                             .accessibilityGranted = [] { return true; },
                                             .requestAccessibility = [] {},
                                             .finderCut = coordinator,
                                             .forceQuitOpener = opener,
                                             .forceQuitFailures = opener,
                                             .cutNotice = notices,
                                             .settings = defaults});
  // The controller hands its finder-cut coordinator and force-quit opener to the tap at creation.
  EXPECT_EQ(tap->finderCut, coordinator);
  EXPECT_EQ(tap->forceQuitOpener, opener);
  // Arming shows the finder-cut notice through cutNotice even while the controller is switched
  // off.
  coordinator->onArmed();
  EXPECT_EQ(notices->shown, (std::vector<std::string>{L10n::t(L10n::Key::finderCutNotice)}));
  opener->fail();
  EXPECT_EQ(keys->notice(), std::nullopt);  // switched off: no notice
  keys->setEnabled(true);
  opener->fail();
  EXPECT_EQ(keys->notice(), L10n::t(L10n::Key::windowsKeysForceQuitFailed));
  keys.reset();
  opener->fail();  // heard by nobody, and harmless
}

// An ephemeral controller never gets permission, so switching on fails with the no-permission
// notice. A fresh one still lists the 7 defaults, which shows that additions are not shared
// between instances.
TEST(WindowsKeysControllerEphemeral, NeverRunsAndWritesNothingShared) {
  auto keys = WindowsKeysController::ephemeral();
  keys->setEnabled(true);
  EXPECT_FALSE(keys->isEnabled());
  EXPECT_EQ(keys->notice(), L10n::t(L10n::Key::windowsKeysNoPermission));
  keys->addExcluded("org.example");
  EXPECT_EQ(WindowsKeysController::ephemeral()->excludedBundleIDs().size(), 7u);
}

}  // namespace
}  // namespace pommelbox
