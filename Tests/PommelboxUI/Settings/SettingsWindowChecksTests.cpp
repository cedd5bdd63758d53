// The checks of a laid-out tree over the settings window, in both
// languages: every pane of its sidebar, with content that shows each of its
// controls (two rules, the input method ready, audio devices with a profile
// being made, a keyboard to make a device profile for, a battery, a newer
// release for the update rows), and every sheet and alert a pane opens. No
// button has holes, no image is read without words, and every control is
// read by the words that name its row.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Audio/AudioHardwareControl.h"
#include "Platform/HID/HIDSystemControl.h"
#include "Platform/Power/PowerManagementControl.h"
#include "Platform/Views/ViewHost.h"
#include "PommelboxCore/IMEBridge/PommelIMEBridge.h"
#include "PommelboxCore/IMEBridge/PommelIMEInstaller.h"
#include "PommelboxCore/Update/UpdateChecking.h"
#include "PommelboxUI/App/AppModelsFixture.h"
#include "PommelboxUI/Battery/BatteryFeature.h"
#include "PommelboxUI/Battery/BatteryMonitor.h"
#include "PommelboxUI/Devices/DeviceProfilesFeature.h"
#include "PommelboxUI/Drawer/DrawerFeature.h"
#include "PommelboxUI/Features/SettingsPane.h"
#include "PommelboxUI/IMEBundle.h"
#include "PommelboxUI/InputMethod/InputMethodSection.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/Switching/AddRuleView.h"
#include "PommelboxUI/Switching/RulesPane.h"
#include "PommelboxUI/TypoCorrection/TypoCorrectionSection.h"
#include "PommelboxUI/Update/UpdateController.h"
#include "PommelboxUI/Update/UpdatesFeature.h"
#include "Support/ClickReach.h"
#include "Support/ControlWords.h"
#include "Support/ImageAccessibility.h"
#include "Support/SettingsWindowFixture.h"

namespace pommelbox::models_test {
namespace {

namespace views = platform::views;
using L10n::Key;
using views::By;
using views::Role;
using MK = ModifierKey;

class NewerRelease final : public UpdateChecking {
 public:
  LatestRelease latest() override { return {"9.0", "https://pommelfield.net/9.0.dmg", "Faster switching"}; }
};

// A control and the words it must be read by.
struct Named {
  std::string what;
  By query;
  std::string words;
};

class SettingsWindowChecksTest : public AppModelsTest {
 protected:
  void SetUp() override {
    writeRules({rule("tap", Trigger::modifierTap(MK::rightCommand), kABC, kKorean),
                rule("option", Trigger::modifierTap(MK::rightOption), kKorean, kRussian)});
    // The input method carried, installed and among the enabled sources.
    carryInputMethod();
    installInputMethod();
    enableSource(source(std::string(PommelIMEBridge::inputSourceID), "Pommelbox", {"ko"}));

    auto& audio = controlOf(*machine.audio());
    audio.setDefaultOutput(audio.addDevice({"spk", "Speakers", {2}, {}}));
    audio.setDefaultInput(audio.addDevice({"mic", "Microphone", {}, {1}}));
    controlOf(*machine.hid())
        .attach({{"VendorID", 0x046D},
                 {"ProductID", 0xB342},
                 {"PrimaryUsagePage", 1},
                 {"PrimaryUsage", 6},
                 {"Product", "K380"}});
    controlOf(*machine.power())
        .setPowerSource("InternalBattery-0", platform::PlistValue::Dictionary{{"Type", "InternalBattery"},
                                                                              {"Current Capacity", 40},
                                                                              {"Max Capacity", 80},
                                                                              {"Power Source State", "Battery Power"}});
    launchOptions.updateChecker = std::make_shared<NewerRelease>();

    started();
    imeController->start();
    module<DeviceProfilesFeature>().start();
    const auto& updates = module<UpdatesFeature>().controller();
    updates->check(true);
    const auto& battery = module<BatteryFeature>().monitor();
    batteryReads = battery->objectWillChange().subscribe([this] { ++batteryRead; }, nullptr);
    battery->refresh();
    ASSERT_TRUE(answered([&] { return availableRelease(updates->state()) != nullptr; })) << "a newer release";
    ASSERT_TRUE(answered([&] { return !battery->readings().empty(); })) << "the battery read";
  }

  // The update check and the battery's reading run on queues of their own
  // and answer on the main one: whether `done` holds once they have.
  bool answered(const std::function<bool()>& done) {
    for (int i = 0; i < 30000 && !done(); ++i) {
      machine.mainRunLoop().runPending();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }

  // The window at `pane`, in the language of the texts in force.
  void open(const SettingsPane& pane) {
    window = std::make_unique<testing_support::SettingsWindowFixture>();
    window->open(settingsDependencies(), pane);
    settle();
  }
  views::ViewHost& content() { return window->content(); }
  void settle() { machine.mainRunLoop().runPending(); }

  // The checks over what the window shows now, and the words of `named`.
  void look(const std::string& what, const std::vector<Named>& named = {}) {
    const auto fail = [&what](const char* check, const std::string& fault) {
      ADD_FAILURE() << what << " [" << check << "]: " << fault;
    };
    views::ViewHost& host = content();
    for (const std::string& fault : layout_checks::clickHoles(host)) fail("clicks", fault);
    for (const std::string& fault : layout_checks::unlabelledImages(host)) fail("images", fault);
    for (const std::string& fault : layout_checks::wordlessControls(host)) fail("words", fault);
    for (const Named& n : named) {
      const auto node = host.find(n.query);
      if (!node) {
        fail("named", "no " + n.what);
        continue;
      }
      const std::string words = node->accessibilityLabel.value_or(node->text);
      if (words != n.words) fail("named", n.what + " reads as \"" + words + "\", not \"" + n.words + "\"");
    }
  }

  // The controls of each pane and the words that name their rows.
  std::vector<Named> namedIn(const SettingsPane& pane) const {
    const auto t = [](Key key) { return L10n::t(key); };
    const auto id = [](std::string identifier) { return By::identifier(std::move(identifier)); };
    // Rows named as a whole: the switch is found by its words alone.
    const auto switchOf = [](Key key) { return By::text(L10n::t(key)).withRole(Role::toggle); };
    if (pane == SettingsPane::switching) {
      std::vector<Named> named;
      for (const auto& [ruleID, key] : {std::pair{"tap", MK::rightCommand}, {"option", MK::rightOption}}) {
        const std::string trigger = L10n::triggerName(Trigger::modifierTap(key));
        named.push_back(
            {"the switch of rule " + std::string(ruleID), id(RulesSection::switchIdentifier(ruleID)), trigger});
        named.push_back({"the first source of rule " + std::string(ruleID),
                         id(RulesSection::pickerIdentifier(ruleID, true)), trigger + ", " + t(Key::addRuleSourceA)});
        named.push_back({"the second source of rule " + std::string(ruleID),
                         id(RulesSection::pickerIdentifier(ruleID, false)), trigger + ", " + t(Key::addRuleSourceB)});
      }
      named.push_back({"typo correction's switch", id(TypoCorrectionSection::enabledIdentifier), t(Key::typoTitle)});
      named.push_back(
          {"Korean spelling's switch", id(TypoCorrectionSection::spellingIdentifier), t(Key::typoSpelling)});
      named.push_back(
          {"automatic conversion's switch", id(InputMethodSection::autoConvertIdentifier), t(Key::imeAutoConvert)});
      return named;
    }
    const std::string_view raw = toRaw(pane);
    if (raw == "general")
      return {{"the login switch", switchOf(Key::generalLaunchAtLogin), t(Key::generalLaunchAtLogin)},
              {"the menu bar label's switch", switchOf(Key::generalShowLabel), t(Key::generalShowLabel)},
              {"the update check's switch", switchOf(Key::updAuto), t(Key::updAuto)}};
    if (raw == "cat") return {{"the cat's switch", id("cat.enabled"), t(Key::catEnable)}};
    if (raw == "battery")
      return {{"the low battery switch", id("battery.alertEnabled"), t(Key::batteryEnable)},
              {"the charge limit switch", id("battery.chargeAlertEnabled"), t(Key::batteryChargeEnable)},
              {"the low battery slider", id("battery.threshold"), L10n::t(Key::batteryThreshold, 20)},
              {"the charge limit slider", id("battery.chargeLimit"), L10n::t(Key::batteryChargeLimit, 80)}};
    if (raw == "devices")
      return {{"the profile's device", id("deviceProfile.device"), t(Key::audioTriggerLabel)},
              {"the profile's function keys", id("deviceProfile.functionKeys"), t(Key::fnKeysTitle)},
              {"the profile's Windows shortcuts", id("deviceProfile.windowsKeys"), t(Key::deviceProfileWindowsKeys)},
              {"the profile's mouse", id("deviceProfile.scrollMouse"), t(Key::deviceProfileScrollMouse)},
              {"the profile's trackpad", id("deviceProfile.scrollTrackpad"), t(Key::deviceProfileScrollTrackpad)}};
    if (raw == "windows") return {{"the focus strength", id("focus.strength"), t(Key::focusStrength)}};
    if (raw == "pointer")
      return {{"the mouse's scrolling", id("scroll.mouse"), t(Key::scrollMouse)},
              {"the trackpad's scrolling", id("scroll.trackpad"), t(Key::scrollTrackpad)}};
    if (raw == "system") return {{"the keep-awake mode", id("keepAwake.mode"), t(Key::proFeatureKeepAwake)}};
    if (raw == "audio")
      return {{"the profile's device", id("audio.trigger"), t(Key::audioTriggerLabel)},
              {"the profile's output", id("audio.output"), t(Key::audioOutputLabel)},
              {"the profile's input", id("audio.input"), t(Key::audioInputLabel)}};
    return {};
  }

  std::unique_ptr<testing_support::SettingsWindowFixture> window;
  // How often the battery's reads have been delivered.
  int batteryRead = 0;
  platform::Subscription batteryReads;
};

// Every pane, and what it opens, in both languages: the checks find
// nothing, and each control reads as its row.
TEST_F(SettingsWindowChecksTest, EveryPaneAndWhatItOpensIsWhollyClickableAndSaysWhatItShows) {
  for (const L10nLanguage language : allL10nLanguages) {
    L10n::Override texts(language, sourceTreeTables());
    const std::string in = " (" + std::string(toRaw(language)) + ")";
    const std::vector<SettingsPane> sidebar = panesIn(settingsDependencies().panes);
    ASSERT_EQ(sidebar.size(), 14u);
    for (const SettingsPane& pane : sidebar) {
      const std::string name = std::string(toRaw(pane)) + in;
      SCOPED_TRACE(name);
      const std::string_view raw = toRaw(pane);
      const int reads = batteryRead;
      open(pane);
      if (raw == "battery") {
        // Coming on screen the pane reads the battery again, on a queue that
        // looks texts up: that read ends before the texts change language.
        ASSERT_TRUE(answered([&] { return batteryRead > reads; }));
        EXPECT_TRUE(content().find(By::text("50%"))) << "the Mac's battery, read";
      }
      look(name, namedIn(pane));
      if (raw == "switching") {
        ASSERT_TRUE(content().tap(By::text(L10n::t(Key::rulesAdd)).withRole(Role::button)));
        ASSERT_TRUE(content().find(By::identifier(AddRuleView::sourceAIdentifier)));
        look("add-rule sheet" + in, {{"the sheet's first source", By::identifier(AddRuleView::sourceAIdentifier),
                                      L10n::t(Key::addRuleSourceA)},
                                     {"the sheet's second source", By::identifier(AddRuleView::sourceBIdentifier),
                                      L10n::t(Key::addRuleSourceB)}});
      } else if (raw == "audio") {
        // A profile being made with a volume of its own.
        ASSERT_TRUE(content().setOn(By::identifier("audio.setsVolume"), true));
        look("audio, a profile with a volume" + in,
             {{"the profile's volume", By::identifier("audio.volume"), L10n::t(Key::audioVolumeLabel)}});
      } else if (raw == "drawer") {
        // Each switch that asks before it turns on, asking.
        for (const Key label : {Key::notesClipboardEnable, Key::searchEnable}) {
          ASSERT_TRUE(content().setOn(By::text(L10n::t(label)).withRole(Role::toggle), true));
          ASSERT_TRUE(content().find(By::role(Role::alert)));
          look("drawer, asking before " + L10n::t(label) + in);
          ASSERT_TRUE(content().tap(By::text(L10n::t(Key::searchEnableConfirmCancel)).withRole(Role::button)));
        }
      }
    }
  }
}

}  // namespace
}  // namespace pommelbox::models_test
