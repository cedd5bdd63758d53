// The app's models over the real keyboard controllers (their taps played
// by the test), wired as their modules wire them: what a rule and the menu
// do to them.

#include <gtest/gtest.h>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "PommelboxCore/Typo/IMEWordResolver.h"
#include "PommelboxCore/Typo/LanguageCatalog.h"
#include "PommelboxCore/Typo/TypoCorrectionTap.h"
#include "PommelboxCore/Typo/TypoCorrector.h"
#include "PommelboxCore/Typo/TypoReplacing.h"
#include "PommelboxCore/WindowsKeys/WindowsKeysTap.h"
#include "PommelboxUI/App/AppModelsFixture.h"
#include "PommelboxUI/IMEBundle.h"
#include "PommelboxUI/InputMethod/InputMethodController.h"
#include "PommelboxUI/Pro/ExternalKeyboardRemapper.h"
#include "PommelboxUI/Pro/FunctionKeyMode.h"
#include "PommelboxUI/Pro/FunctionKeysSetting.h"
#include "PommelboxUI/Shared/CutNoticePresenting.h"
#include "PommelboxUI/TypoCorrection/TypoCorrectionController.h"
#include "PommelboxUI/WindowsKeys/WindowsKeysController.h"

namespace pommelbox::models_test {
namespace {

using MK = ModifierKey;

// Every context the Windows keys hand their tap, in the shared call list.
class RecordingWindowsKeysTap final : public WindowsKeysTapControlling {
 public:
  explicit RecordingWindowsKeysTap(Calls& calls) : calls_(calls) {}
  bool isRunning() const override { return running; }
  bool start(const WindowsKeysContext& c) override {
    context = c;
    running = true;
    return true;
  }
  void update(const WindowsKeysContext& c) override {
    context = c;
    calls_.push_back("windowsKeys.update");
  }
  void stop() override { running = false; }
  bool running = false;
  WindowsKeysContext context;

 private:
  Calls& calls_;
};

class NoReplacer final : public TypoReplacing {
 public:
  bool apply(const TypoSession::Replacement&, ReplayFinished) override { return false; }
};

class FixedMode final : public FunctionKeyModeControlling {
 public:
  std::optional<bool> standardFunctionKeys() const override { return standard; }
  bool setStandardFunctionKeys(bool value) override {
    standard = value;
    return true;
  }
  bool standard = false;
};

class AppModelsKeyboardTest : public AppModelsTest {
 protected:
  void startedWithControllers() {
    keysFollowing = keys;
    imeLabelling = ime;
    started([this] {
      return std::vector<MenuPart>{EngineFeature::menuPart(switching),
                                   ToolFeatures::menuPart(pro),
                                   WindowsKeysFeature::menuPart(keys),
                                   TypoCorrectionFeature::menuPart(typoController),
                                   InputMethodFeature::menuPart(ime),
                                   FunctionKeysFeature::menuPart(functionKeySetting),
                                   AppWindowsFeature::menuPart(shell, windowRows())};
    });
  }

  platform::ManualClock clock{10};
  platform::RunLoop loop{clock};
  platform::DispatchQueue mainQueue{"main", loop};
  std::shared_ptr<RecordingWindowsKeysTap> keysTap = std::make_shared<RecordingWindowsKeysTap>(calls);
  std::shared_ptr<WindowsKeysController> keys =
      WindowsKeysController::create({.tap = keysTap,
                                     .accessibilityGranted = [] { return true; },
                                     .requestAccessibility = [] {},
                                     .cutNotice = std::make_shared<NoCutNotice>(),
                                     .settings = defaults});
  std::shared_ptr<TypoCorrector> corrector = TypoCorrector::create(
      {.replacer = std::make_shared<NoReplacer>(), .schedule = TypoCorrector::defaultSchedule(mainQueue)});
  std::shared_ptr<TypoCorrectionController> typoController = TypoCorrectionController::create({
      .tap = std::make_shared<NoTypoCorrectionTap>(),
      .corrector = corrector,
      .modelBox = std::make_shared<EnglishModelBox>(),
      .accessibilityGranted = [] { return true; },
      .inputMonitoringGranted = [] { return true; },
      .requestAccessibility = [] {},
      .requestInputMonitoring = [] {},
      .languages =
          [this] {
            // Asked at each context the corrector is given.
            calls.push_back("typo.context");
            return TypingLanguageList{};
          },
      .loadModel = [] { return std::shared_ptr<const EnglishModel>(); },
      .mainQueue = &mainQueue,
      .settings = defaults,
  });
  std::shared_ptr<FixedMode> mode = std::make_shared<FixedMode>();
  std::shared_ptr<FunctionKeysSetting> functionKeySetting =
      std::make_shared<FunctionKeysSetting>(mode, std::make_shared<NoExternalKeyboardRemapper>());
  std::shared_ptr<InputMethodController> ime = InputMethodController::ephemeral();
};

// The modules hand the status menu parts over their own controllers, typed
// as the app builds them: these serve the menu, and their changes reach the
// status item.
TEST_F(AppModelsKeyboardTest, TheControllersGivenTypedServeTheMenu) {
  const auto menu = StatusMenuModel::create();
  menu->add(WindowsKeysFeature::menuPart(keys));
  menu->add(FunctionKeysFeature::menuPart(functionKeySetting));
  menu->perform({MenuAction::ToggleOption{"windowsKeys"}});
  menu->perform({MenuAction::ToggleOption{"functionKeys"}});
  EXPECT_TRUE(keys->isEnabled());
  EXPECT_TRUE(functionKeySetting->standard());
  EXPECT_EQ(menu->menuState().option("windowsKeys"), true);
  EXPECT_EQ(menu->menuState().option("functionKeys"), true);
  int changes = 0;
  const auto token = menu->objectWillChange().subscribe([&] { ++changes; }, nullptr);
  keys->setFinderCutEnabled(!keys->finderCutEnabled());
  EXPECT_GT(changes, 0) << "the controller's changes are the status menu's";
}

TEST_F(AppModelsKeyboardTest, AControlSpaceRuleReservesSpaceInTheWindowsKeysTap) {
  startedWithControllers();
  EXPECT_TRUE(keysTap->context.reservedKeyCodes.empty());
  const Trigger controlSpace = Trigger::shortcut({49, {MK::leftControl}});
  ASSERT_TRUE(switching->addRule(controlSpace, kABC, kKorean).as<SwitchingModel::EditResult::Added>());
  EXPECT_EQ(keysTap->context.reservedKeyCodes, (std::set<std::uint16_t>{49}));
  ASSERT_TRUE(switching->setRuleEnabled(switching->rules()[0].id, false));
  EXPECT_TRUE(keysTap->context.reservedKeyCodes.empty());
}

TEST_F(AppModelsKeyboardTest, TheMenuRowsFollowTheControllers) {
  startedWithControllers();
  int changes = 0;
  auto token = statusMenu->objectWillChange().subscribe([&] { ++changes; }, nullptr);
  EXPECT_EQ(statusMenu->menuState().option("windowsKeys"), false);
  statusMenu->perform({MenuAction::ToggleOption{"windowsKeys"}});
  EXPECT_TRUE(keys->isEnabled());
  EXPECT_TRUE(keysTap->running);
  EXPECT_EQ(statusMenu->menuState().option("windowsKeys"), true);
  EXPECT_GE(changes, 1) << "the controller's change is the model's";

  EXPECT_EQ(statusMenu->menuState().option("functionKeys"), false);
  statusMenu->perform({MenuAction::ToggleOption{"functionKeys"}});
  EXPECT_TRUE(mode->standard);
  EXPECT_EQ(statusMenu->menuState().option("functionKeys"), true);

  // An input method the app does not carry has no section.
  EXPECT_FALSE(statusMenu->menuState().ime);
}

TEST_F(AppModelsKeyboardTest, TheInputMethodsSectionAndBadgeFollowItsController) {
  testing_support::TempDir resources;
  testing_support::TempHome home;
  ime_test::makeBundle(resources.file("PommelboxIME.app"), "3");
  auto installer = std::make_shared<PommelIMEInstaller>(
      resources.file("PommelboxIME.app"), home.path() + "/Library/Input Methods", PommelIMEInstaller::Dependencies{});
  const InputSourceInfo own = source(std::string(PommelIMEBridge::inputSourceID), "Pommelbox", {"ko"});
  InputMethodController::StateHandler broadcast;
  ime = InputMethodController::create({
      .installer = installer,
      .enabledSources = [this] { return directory->sources; },
      .observeState =
          [&broadcast](InputMethodController::StateHandler handler) {
            broadcast = std::move(handler);
            return platform::Subscription();
          },
      .send = [](std::string_view, std::optional<platform::PlistValue::Dictionary>) {},
      .currentSourceID = [this] { return directory->current; },
      .selectSource = [](const std::string&) { return true; },
      .activate = [] {},
      .confirmEnabled = [] { return false; },
      .settings = defaults,
      .schedule = [](double, std::function<void()>) {},
      .openURL = [](const std::string&) {},
  });
  writeRules({rule("r1", Trigger::modifierTap(MK::rightCommand), kABC, own)});
  startedWithControllers();
  ime->start();
  ASSERT_TRUE(statusMenu->menuState().ime);
  EXPECT_TRUE(statusMenu->menuState().ime->offerSetUp) << "carried, not installed";

  installer->install();
  directory->sources.push_back(own);
  directory->current = own.id;
  switching->sourcesChanged();
  int changes = 0;
  auto token = statusMenu->objectWillChange().subscribe([&] { ++changes; }, nullptr);
  ime->refresh(false);
  EXPECT_GE(changes, 1);
  EXPECT_EQ(statusMenu->menuState().ime, std::nullopt) << "ready, not heard from";

  broadcast(PommelIMEBridge::State{true, IMELanguage::english, "sebeolsik390"}.userInfo());
  const auto section = statusMenu->menuState().ime;
  ASSERT_TRUE(section);
  EXPECT_TRUE(section->isCurrent);
  EXPECT_EQ(section->choices.size(), 3u);
  EXPECT_EQ(switching->currentSourceLabel(), "A");
  EXPECT_EQ(switching->currentSourcePair(), (StatusBadge{"세", "A", false}));
  broadcast(PommelIMEBridge::State{true, IMELanguage::korean, "dubeolsik"}.userInfo());
  EXPECT_EQ(switching->currentSourceLabel(), "한");
  EXPECT_EQ(switching->currentSourcePair(), (StatusBadge{"한", "A", true}));
}

}  // namespace
}  // namespace pommelbox::models_test
