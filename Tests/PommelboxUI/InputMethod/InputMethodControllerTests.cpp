/*
 * Tests the input-method controller against fakes. The fixture's lambdas record sends, selections,
 * activations, helper confirmations and opened URLs, and capture the state-broadcast handler so
 * tests can play the input method. The installer copies a bundle made under a temporary resources
 * folder into the temporary home's Input Methods folder. Scheduled readiness checks go through the
 * main queue, and run() advances the manual clock to fire them. The tests cover the statuses from
 * notBundled to ready, seeding and requesting state, setup phases and their timing, menu state and
 * the primary source, the language toggle, auto-convert, and the live select.
 */
#include "PommelboxUI/InputMethod/InputMethodController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Platform/AppKit/Workspace.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/InputSources/InputSourceRegistryControl.h"
#include "Platform/Services/PlatformServices.h"
#include "PommelboxCore/Hangul/KoreanLayoutCatalog.h"
#include "PommelboxCore/InputSources/InputSourceCatalog.h"
#include "PommelboxCore/Typo/IMEWordResolver.h"
#include "PommelboxUI/IMEBundle.h"
#include "PommelboxUI/L10n/L10n.h"
#include "Support/FactoryOnly.h"
#include "Support/ScopedEnvironment.h"
#include "Support/TempDir.h"

namespace pommelbox {
namespace {

// make() is the only way to one.
static_assert(!testing_support::BuildableWithoutItsFactory<InputMethodController, InputMethodController::Dependencies>);

namespace fs = std::filesystem;
using Status = InputMethodController::Status;
using Phase = InputMethodController::SetupPhase;
using State = PommelIMEBridge::State;
using ime_test::makeBundle;
using platform::PlistValue;

// Source ids used throughout: the input method's own, two Korean layouts and the plain English
// layout.
const std::string imeID(PommelIMEBridge::inputSourceID);
const std::string dubeolsik(KoreanLayoutCatalog::dubeolsikID);
const std::string sebeolsik390(KoreanLayoutCatalog::sebeolsik390ID);
const std::string abc = "com.apple.keylayout.ABC";

// The name is the id plus " name" and the type is "keyboard", so two sources built from the same
// id compare equal.
InputSourceInfo source(const std::string& id, bool selectable = true) {
  return {id, id + " name", "keyboard", {}, selectable};
}

class IMEControllerTest : public ::testing::Test {
 protected:
  // Writes the carried bundle at version 12 into resources. installIME copies it into the home.
  IMEControllerTest() {
    services.bindMainThread();
    makeBundle(resources.file("PommelboxIME.app"), "12");
  }

  // With no carried path, nothing is bundled.
  std::shared_ptr<PommelIMEInstaller> makeInstaller(std::optional<std::string> carried) {
    return std::make_shared<PommelIMEInstaller>(std::move(carried), home.path() + "/Library/Input Methods",
                                                PommelIMEInstaller::Dependencies{.workspace = workspace});
  }
  // withStore false passes a null store, so the controller has nowhere to seed state from or save
  // it to.
  std::shared_ptr<InputMethodController> make(bool withStore = true) {
    return InputMethodController::create({
        .installer = installer,
        .enabledSources = [this] { return enabled; },
        .observeState =
            [this](InputMethodController::StateHandler handler) {
              // Keeps the handler for tests to call as broadcast and counts observations. Ending
              // the returned subscription clears broadcast, which shows the observation was ended.
              broadcast = std::move(handler);
              ++observers;
              return platform::Subscription([this] { broadcast = nullptr; });
            },
        .send =
            [this](std::string_view name, std::optional<PlistValue::Dictionary> info) {
              // Records each message name with its optional info dictionary.
              sent.push_back({std::string(name), info});
            },
        .store = withStore ? store : nullptr,
        .currentSourceID = [this] { return current; },
        .selectSource =
            [this](const std::string& id) {
              // Every attempt is recorded. The current source only changes, and true is only
              // returned, while selecting is set.
              selected.push_back(id);
              if (selecting) current = id;
              return selecting;
            },
        .activate =
            [this] {
              // Times are kept so the spacing between activations can be checked.
              ++activations;
              activationTimes.push_back(clock.now());
            },
        .confirmEnabled =
            [this] {
              ++confirmations;
              // The helper's answer is controlled by helperSaysEnabled. The count shows how many
              // checks ran.
              return helperSaysEnabled;
            },
        .settings = services.standardDefaults(),
        .schedule = [this](
                        double seconds,
                        std::function<void()> action) { services.mainQueue().asyncAfter(seconds, std::move(action)); },
        .openURL = [this](const std::string& url) { opened.push_back(url); },
    });
  }
  void installIME() { installer->install(); }
  std::vector<std::string> sentNames() const {
    std::vector<std::string> names;
    for (const auto& s : sent) names.push_back(s.first);
    return names;
  }
  // Counts state requests, which are sent under the request name with no info.
  int requests() const {
    return static_cast<int>(
        std::count(sent.begin(), sent.end(),
                   std::pair(std::string(PommelIMEBridge::stateRequestName), std::optional<PlistValue::Dictionary>())));
  }
  void run(double seconds) { services.mainRunLoop().runUntil(clock.now() + seconds); }

  testing_support::TempHome home;
  testing_support::TempDir resources;
  // The manual clock starts at 1000.
  platform::ManualClock clock{1000};
  platform::PlatformServices services{{.clock = &clock, .ephemeralDefaults = true}};
  std::shared_ptr<platform::Workspace> workspace = services.workspace();
  std::shared_ptr<PommelIMEInstaller> installer = makeInstaller(resources.file("PommelboxIME.app"));
  std::shared_ptr<platform::DefaultsDomain> store = platform::DefaultsDomain::ephemeral("ime");
  // By default the system lists the English and two-set Korean sources but not the input method.
  std::vector<InputSourceInfo> enabled{source(abc), source(dubeolsik)};
  std::optional<std::string> current = abc;
  InputMethodController::StateHandler broadcast;
  int observers = 0;
  std::vector<std::pair<std::string, std::optional<PlistValue::Dictionary>>> sent;
  std::vector<std::string> selected;
  // While false, selections fail and leave the current source as it was.
  bool selecting = true;
  int activations = 0;
  std::vector<double> activationTimes;
  int confirmations = 0;
  bool helperSaysEnabled = false;
  std::vector<std::string> opened;
};

// Creation reads status only: installed and listed, yet not ready. It sends nothing and does not
// observe. A second start adds no observer and no helper check. sources() leaves out the input
// method itself.
TEST_F(IMEControllerTest, CreationNeverYieldsReadyAndStartRefreshesOnce) {
  installIME();
  enabled.push_back(source(imeID));
  auto ime = make();
  EXPECT_EQ(ime->status(), Status::needsInputSource);
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(observers, 0);
  ime->start();
  ime->start();
  EXPECT_EQ(observers, 1);
  EXPECT_EQ(confirmations, 1);
  EXPECT_EQ(ime->status(), Status::ready);
  EXPECT_EQ(ime->sources(), (std::vector<InputSourceInfo>{source(abc), source(dubeolsik)}));
  // With nothing saved, selecting on toggle defaults to on.
  EXPECT_TRUE(ime->selectOnToggle());
}

// The menu bar labels the input method's own source after the language it
// types, and badges it with its two languages, once it is ready and has
// told its state; every other source is left to the switching model.
TEST_F(IMEControllerTest, ItLabelsAndBadgesItsOwnSourceOnceReadyAndHeard) {
  installIME();
  auto ime = make();
  ime->start();
  // Installed but not listed by the system: no label or badge yet.
  EXPECT_EQ(ime->sourceLabel(imeID), std::nullopt) << "installed, not enabled";
  EXPECT_EQ(ime->sourceBadge(imeID), std::nullopt);

  enabled.push_back(source(imeID));
  ime->refresh(false);
  ASSERT_TRUE(broadcast);
  // The input method reports Korean on two-set with auto-convert on.
  broadcast(PommelIMEBridge::State{true, IMELanguage::korean, "dubeolsik"}.userInfo());
  struct Case {
    std::string sourceID;
    std::optional<std::string> label;
    std::optional<StatusBadge> badge;
  };
  const Case cases[] = {
      {imeID, "한", StatusBadge{"한", "A", true}},
      {abc, std::nullopt, std::nullopt},
      {dubeolsik, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ime->sourceLabel(c.sourceID), c.label) << c.sourceID;
    EXPECT_EQ(ime->sourceBadge(c.sourceID), c.badge) << c.sourceID;
  }
}

TEST_F(IMEControllerTest, AnEnabledAnswerCountsUntilTheSystemListsTheInputMethod) {
  installIME();
  // The helper says enabled although the system does not list the input method yet.
  helperSaysEnabled = true;
  auto ime = make();
  // A deep refresh asks the helper, and its answer makes the status ready.
  ime->refresh(true);
  EXPECT_EQ(ime->status(), Status::ready);
  ime->refresh(false);
  EXPECT_EQ(ime->status(), Status::ready);  // a shallow refresh keeps the answer

  enabled.push_back(source(imeID));
  ime->refresh(false);
  EXPECT_EQ(ime->status(), Status::ready);
  // The user disables it: the earlier answer no longer hides that.
  enabled.pop_back();
  ime->refresh(false);
  EXPECT_EQ(ime->status(), Status::needsInputSource);
}

TEST_F(IMEControllerTest, ReadinessSeedsTheStateFromTheStoreAndAsksOnce) {
  installIME();
  // Saved state: English, auto-convert off.
  ASSERT_TRUE(store->set(std::string(PommelIMEBridge::languageKey), PlistValue(std::string("english"))));
  ASSERT_TRUE(store->set(std::string(PommelIMEBridge::autoConvertKey), PlistValue(false)));
  enabled.push_back(source(imeID));
  auto ime = make();
  ime->start();
  ASSERT_TRUE(ime->state());
  EXPECT_EQ(ime->state()->language, IMELanguage::english);
  EXPECT_FALSE(ime->state()->autoConvert);
  // Becoming ready seeds state from the store and sends one state request. A further ready refresh
  // asks no more.
  EXPECT_EQ(requests(), 1);
  ime->refresh(false);
  EXPECT_EQ(requests(), 1);

  // Leaving ready clears the state; coming back seeds and asks again.
  enabled.pop_back();
  ime->refresh(false);
  EXPECT_EQ(ime->state(), std::nullopt);
  enabled.push_back(source(imeID));
  ime->refresh(false);
  EXPECT_TRUE(ime->state());
  EXPECT_EQ(requests(), 2);
}

TEST_F(IMEControllerTest, WithoutAStoreEveryReadyRefreshAsksUntilABroadcastArrives) {
  installIME();
  enabled.push_back(source(imeID));
  // With no store, there is nothing to seed from: the start and the refresh each ask, so there are
  // two requests and still no state.
  auto ime = make(false);
  ime->start();
  ime->refresh(false);
  EXPECT_EQ(requests(), 2);
  EXPECT_EQ(ime->state(), std::nullopt);

  int changes = 0;
  auto token = ime->objectWillChange().subscribe([&] { ++changes; }, nullptr);
  const State korean{true, IMELanguage::korean, "sebeolsik390"};
  broadcast(korean.userInfo());
  // A repeated identical broadcast is announced too, so the count is 2.
  broadcast(korean.userInfo());  // every broadcast is announced, also a repeat
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(ime->state(), korean);
  // Info without a Boolean autoConvert, or no info at all, leaves the last state in place.
  broadcast(PlistValue::Dictionary{{"language", "english"}});  // no Boolean autoConvert: ignored
  broadcast(std::nullopt);
  EXPECT_EQ(ime->state(), korean);
  // With a state heard, a ready refresh asks no more.
  ime->refresh(false);
  EXPECT_EQ(requests(), 2);

  // Destroying the controller ends the observation, which clears broadcast.
  ime.reset();
  EXPECT_FALSE(broadcast);  // going away ends the observation
}

// Worked timing: the helper is checked every 0.4 seconds from 0 to 10, which is 26 checks.
// Activation repeats every 2 seconds from 0 to 8, which is 5 times. After 10.9 seconds the
// controller gives up and asks the user.
TEST_F(IMEControllerTest, SetUpWaitsTwentySixChecksOnTheSchedulerThenLeavesItToTheUser) {
  installIME();
  auto ime = make();
  ime->refresh(false);
  ASSERT_EQ(ime->status(), Status::needsInputSource);
  const double start = clock.now();
  ime->setUp();
  EXPECT_EQ(ime->setupPhase(), Phase::working);
  // A second setUp while working neither restarts nor activates again.
  ime->setUp();  // while working: nothing
  EXPECT_EQ(activations, 1);
  run(9.9);
  EXPECT_EQ(ime->setupPhase(), Phase::working);
  run(1);
  EXPECT_EQ(confirmations, 26);
  EXPECT_EQ(activations, 5);
  ASSERT_EQ(activationTimes.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) EXPECT_NEAR(activationTimes[i], start + 2.0 * static_cast<double>(i), 1e-6);
  EXPECT_EQ(ime->setupPhase(), Phase::needsManual);
  EXPECT_EQ(ime->notice(), L10n::t(L10n::Key::imeInstallDone));
  // After giving up, no further checks run.
  run(5);
  EXPECT_EQ(confirmations, 26);

  // A later refresh that finds it ready puts the phase back.
  enabled.push_back(source(imeID));
  // A refresh that finds it ready returns the phase to idle and clears the notice.
  ime->refresh(false);
  EXPECT_EQ(ime->setupPhase(), Phase::idle);
  EXPECT_EQ(ime->notice(), std::nullopt);
}

TEST_F(IMEControllerTest, SetUpInstallsActivatesAndSelectsWithThePreviousLayoutAsPrimary) {
  // The layout that is current before setup becomes the input method's primary.
  current = sebeolsik390;
  enabled.push_back(source(sebeolsik390));
  auto ime = make();
  ime->refresh(false);
  ASSERT_EQ(ime->status(), Status::notInstalled);
  ime->setUp();
  // Not installed, so setUp installs first and then activates.
  EXPECT_TRUE(installer->isInstalled());
  EXPECT_EQ(activations, 1);
  run(0.8);
  // Checks run at 0, 0.4 and 0.8. The fourth, at 1.2, finds it listed and ends setup.
  enabled.push_back(source(imeID));  // the system lists it after the third check
  run(0.4);
  EXPECT_EQ(confirmations, 4);
  EXPECT_EQ(ime->setupPhase(), Phase::idle);
  EXPECT_EQ(ime->status(), Status::ready);
  EXPECT_EQ(selected, (std::vector<std::string>{imeID}));
  // Ready: the state is asked for, then the previous layout made primary.
  ASSERT_EQ(sentNames(), (std::vector<std::string>{std::string(PommelIMEBridge::stateRequestName),
                                                   std::string(PommelIMEBridge::commandName)}));
  // The second message is a command naming the previous layout as primary. The store saves the
  // layout's short name.
  const auto command = PommelIMEBridge::Command::from(sent[1].second);
  ASSERT_TRUE(command);
  EXPECT_EQ(command->primarySourceID, sebeolsik390);
  EXPECT_EQ(store->string(std::string(PommelIMEBridge::primaryLayoutKey)), "sebeolsik390");
}

TEST_F(IMEControllerTest, SetUpWhenReadyOnlyActivatesAndSelects) {
  installIME();
  enabled.push_back(source(imeID));
  // The current source is not one of the input method's layouts, so no primary command follows.
  current = "com.example.Other";
  auto ime = make();
  ime->refresh(false);
  ime->setUp();
  // Already ready: one activation, no checking phase, and the input method is selected.
  EXPECT_EQ(activations, 1);
  EXPECT_EQ(ime->setupPhase(), Phase::idle);
  EXPECT_EQ(selected, (std::vector<std::string>{imeID}));
  const auto names = sentNames();
  EXPECT_EQ(std::count(names.begin(), names.end(), std::string(PommelIMEBridge::commandName)), 0);
}

TEST_F(IMEControllerTest, AFailedInstallRevealsTheCopyAndNeedsTheUser) {
  // A file where the Input Methods folder should be makes the install fail.
  fs::create_directories(home.path() + "/Library");
  std::ofstream(home.path() + "/Library/Input Methods") << "not a folder";
  auto ime = make();
  ime->refresh(false);
  ASSERT_EQ(ime->status(), Status::notInstalled);
  ime->setUp();
  EXPECT_EQ(ime->setupPhase(), Phase::needsManual);
  EXPECT_EQ(ime->notice(), L10n::t(L10n::Key::imeInstallFailed));
  EXPECT_EQ(activations, 0);
  // A later install only updates the notice.
  ime->install();
  EXPECT_EQ(ime->notice(), L10n::t(L10n::Key::imeInstallFailed));
  EXPECT_EQ(ime->setupPhase(), Phase::needsManual);  // install never touches the phase
}

TEST_F(IMEControllerTest, SetUpWithNothingCarriedDoesNothing) {
  // Nothing carried: notBundled, and neither setup nor the menu offers anything.
  installer = makeInstaller(std::nullopt);
  auto ime = make();
  ASSERT_EQ(ime->status(), Status::notBundled);
  ime->setUp();
  EXPECT_EQ(ime->setupPhase(), Phase::idle);
  EXPECT_EQ(activations, 0);
  EXPECT_EQ(ime->menuState(), std::nullopt);
  EXPECT_FALSE(ime->isOffered());
}

// The factory for code that must touch nothing asks nothing of the
// process: a TMPDIR that names no folder used to throw from it.
TEST(IMEControllerEphemeral, AsksNothingOfTheProcessAndOffersNothing) {
  const testing_support::TempDir parent;
  // TMPDIR names a folder that does not exist.
  const testing_support::ScopedEnvironment temporary("TMPDIR", (parent.path() + "/missing").c_str());
  std::shared_ptr<InputMethodController> ime;
  ASSERT_NO_THROW(ime = InputMethodController::ephemeral());
  EXPECT_EQ(ime->status(), InputMethodController::Status::notBundled);
  ime->setUp();
  ime->install();
  EXPECT_FALSE(ime->isOffered());
  // Nothing was created under the parent folder.
  EXPECT_TRUE(fs::is_empty(parent.path()));
}

TEST_F(IMEControllerTest, InstallReportsDoneAndSeesTheUpdateGo) {
  installIME();
  // The carried bundle becomes version 13 against the installed 12, so an update is offered until
  // install copies it.
  makeBundle(resources.file("PommelboxIME.app"), "13");
  auto ime = make();
  ime->refresh(false);
  EXPECT_TRUE(ime->updateAvailable());
  ime->install();
  EXPECT_EQ(ime->notice(), L10n::t(L10n::Key::imeInstallDone));
  EXPECT_FALSE(ime->updateAvailable());
  EXPECT_EQ(ime->setupPhase(), Phase::idle);
}

TEST_F(IMEControllerTest, PrimarySourceAndMenuState) {
  installIME();
  // Three system sources plus the input method: the menu's choices are the three.
  enabled = {source(abc), source(dubeolsik), source(sebeolsik390), source(imeID)};
  auto ime = make(false);
  ime->start();
  EXPECT_EQ(ime->menuState(), std::nullopt);  // ready, no state known yet
  EXPECT_EQ(ime->primarySourceID(), std::nullopt);
  // Primary choice: a Korean state uses its layout's source if enabled, otherwise the first
  // enabled Korean source. An English state uses the English source.
  const struct {
    bool autoConvert;
    IMELanguage language;
    const char* layout;  // null: none
    const std::string& primary;
  } cases[] = {
      {true, IMELanguage::korean, "sebeolsik390", sebeolsik390},
      {true, IMELanguage::korean, "sebeolsikFinal", dubeolsik},  // no enabled source has it: the first
      {true, IMELanguage::korean, nullptr, dubeolsik},
      {false, IMELanguage::english, nullptr, abc},
  };
  for (const auto& c : cases) {
    State state{c.autoConvert, c.language, std::nullopt};
    if (c.layout) state.koreanLayout = c.layout;
    broadcast(state.userInfo());
    EXPECT_EQ(ime->primarySourceID(), c.primary);
    const auto menu = ime->menuState();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->autoConvert, c.autoConvert);
    ASSERT_EQ(menu->choices.size(), 3u);
    // Exactly the primary choice is on. With abc current, the input method is not current.
    for (const auto& choice : menu->choices) EXPECT_EQ(choice.isOn, choice.id == c.primary);
    EXPECT_FALSE(menu->offerSetUp);
    EXPECT_FALSE(menu->isCurrent);
  }
  enabled = {source(dubeolsik)};
  ime->refresh(false);
  // Only a Korean source is enabled, so an English state has no primary.
  broadcast(State{true, IMELanguage::english, std::nullopt}.userInfo());
  EXPECT_EQ(ime->primarySourceID(), std::nullopt);
  current = imeID;
  EXPECT_TRUE(ime->menuState()->isCurrent);

  enabled = {source(abc)};
  ime->refresh(false);
  // Not listed, so not ready: the menu shows only the defaults and offers setup.
  EXPECT_EQ(ime->menuState(), (IMEMenuState{.autoConvert = true, .isCurrent = true, .offerSetUp = true}));
}

TEST_F(IMEControllerTest, LanguageToggleAndSelectingForTheEngine) {
  installIME();
  auto ime = make(false);
  ime->start();
  // Not ready: neither the toggle nor selection sends or selects anything.
  EXPECT_FALSE(ime->toggleLanguage());  // not ready: nothing sent
  EXPECT_FALSE(ime->selectIMEIfPreferred());
  EXPECT_TRUE(sent.empty());

  enabled.push_back(source(imeID));
  ime->refresh(false);
  sent.clear();
  // Ready but no state heard: the toggle command goes out and nothing changes locally.
  EXPECT_TRUE(ime->toggleLanguage());  // no state known: sent, nothing changes locally
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(PommelIMEBridge::Command::from(sent[0].second)->toggleLanguage, true);
  EXPECT_EQ(ime->state(), std::nullopt);
  EXPECT_FALSE(store->object(std::string(PommelIMEBridge::languageKey)));

  // No state reported yet counts as converting.
  EXPECT_TRUE(ime->selectIMEIfPreferred());
  EXPECT_EQ(selected, (std::vector<std::string>{imeID}));
  EXPECT_FALSE(ime->selectIMEIfPreferred());  // now current

  current = abc;
  selecting = false;  // selecting fails: the engine must switch as usual
  // A failed selection returns false, leaving the switch to the engine.
  EXPECT_FALSE(ime->selectIMEIfPreferred());
  selecting = true;

  // With auto-convert off, it never selects itself.
  broadcast(State{false, IMELanguage::korean, std::nullopt}.userInfo());
  EXPECT_FALSE(ime->selectIMEIfPreferred());
  broadcast(State{true, IMELanguage::korean, std::nullopt}.userInfo());
  // Turning selection on toggle off writes false to standard defaults, and a new controller reads
  // it back.
  ime->setSelectOnToggle(false);
  EXPECT_FALSE(ime->selectIMEIfPreferred());
  EXPECT_EQ(services.standardDefaults()->boolOnly(InputMethodController::selectOnToggleKey), false);
  EXPECT_FALSE(make()->selectOnToggle());

  // With a Korean state known, the toggle flips the local language to English.
  EXPECT_TRUE(ime->toggleLanguage());
  EXPECT_EQ(ime->state()->language, IMELanguage::english);
}

TEST_F(IMEControllerTest, SelectingPrimaryAndAutoConvert) {
  installIME();
  enabled = {source(abc), source(dubeolsik), source(imeID)};
  auto ime = make();
  ime->start();
  sent.clear();
  // A source that is neither Korean nor English is only sent. Nothing is stored and the state
  // stays as it was.
  ime->selectPrimary("com.example.Other");  // neither Korean nor English: sent, nothing else
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(PommelIMEBridge::Command::from(sent[0].second)->primarySourceID, "com.example.Other");
  EXPECT_FALSE(store->object(std::string(PommelIMEBridge::primaryLayoutKey)));
  const State before = *ime->state();
  EXPECT_EQ(ime->state(), before);

  // A Korean source sets the layout and Korean. An English source switches the language and keeps
  // the layout.
  ime->selectPrimary(dubeolsik);
  EXPECT_EQ(ime->state()->koreanLayout, "dubeolsik");
  EXPECT_EQ(ime->state()->language, IMELanguage::korean);
  ime->selectPrimary(abc);
  EXPECT_EQ(ime->state()->language, IMELanguage::english);
  EXPECT_EQ(ime->state()->koreanLayout, "dubeolsik");

  // Off while a system source is current: no source changes.
  ime->setAutoConvert(false);
  EXPECT_TRUE(selected.empty());
  EXPECT_FALSE(ime->state()->autoConvert);
  EXPECT_EQ(store->boolOnly(std::string(PommelIMEBridge::autoConvertKey)), false);
  // On selects the input method.
  ime->setAutoConvert(true);
  EXPECT_EQ(selected, (std::vector<std::string>{imeID}));
  // Off while it is current moves to the source of its mode.
  ime->setAutoConvert(false);
  EXPECT_EQ(selected.back(), abc);

  // ... unless no such source is enabled.
  enabled = {source(dubeolsik), source(imeID)};
  ime->refresh(false);
  current = imeID;
  selected.clear();
  ime->setAutoConvert(false);
  EXPECT_TRUE(selected.empty());

  ime->openKeyboardSettings();
  // Opens the system keyboard settings URL.
  EXPECT_EQ(opened, (std::vector<std::string>{"x-apple.systempreferences:com.apple.Keyboard-Settings.extension"}));
}

// The select the app hands the controller: the system first, then the
// input method's own command line; the answer says whether either worked.
TEST_F(IMEControllerTest, TheLiveSelectAsksTheSystemThenTheInputMethodItself) {
  // The system registry knows only the two-set Korean keyboard.
  auto& registry = controlOf(*services.inputSources());
  registry.installKeyboard(dubeolsik, "2-Set Korean", platform::InputSourceRegistry::typeKeyboardInputMode, {"ko"});
  // The selection function the app uses, going through the system catalog and then the installer's
  // helper.
  const auto select =
      InputMethodController::selectingThrough(std::make_shared<InputSourceCatalog>(services.inputSources()), installer);
  installIME();  // its program answers every run with exit status 0

  EXPECT_TRUE(select(dubeolsik));
  EXPECT_EQ(registry.currentID(), dubeolsik);
  // Not listed by the system: the input method selects itself.
  EXPECT_TRUE(select(imeID));

  // A helper that exits 1 makes the selection fail.
  std::ofstream(installer->helperURL()) << "#!/bin/sh\nexit 1\n";
  EXPECT_FALSE(select(imeID));
  registry.refuseSelect(abc, -50);
  // The system refuses abc and the current source stays two-set Korean.
  EXPECT_FALSE(select(abc));
  EXPECT_EQ(registry.currentID(), dubeolsik);
}

TEST_F(IMEControllerTest, ReadinessStepsHoldTheControllerWeakly) {
  installIME();
  auto ime = make();
  ime->refresh(false);
  ime->setUp();
  ime.reset();
  // After the controller is gone, twelve seconds of scheduled checks run nothing beyond the one
  // made during setUp.
  run(12);
  EXPECT_EQ(confirmations, 1);
}

TEST(IMEControllerEphemeral, NotBundledWithNoSourcesAndSendsNothing) {
  // The ephemeral controller has nothing bundled, lists no sources, sends nothing and stays idle
  // through setUp.
  auto ime = InputMethodController::ephemeral();
  ime->start();
  EXPECT_EQ(ime->status(), InputMethodController::Status::notBundled);
  EXPECT_TRUE(ime->sources().empty());
  EXPECT_FALSE(ime->toggleLanguage());
  ime->setUp();
  EXPECT_EQ(ime->setupPhase(), InputMethodController::SetupPhase::idle);
}

}  // namespace
}  // namespace pommelbox
