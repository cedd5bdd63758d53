// Every user setting of the app, table by table: the key it is kept under,
// what it reads with nothing stored, and what stored values read as: one
// it can use, and ones of another kind or out of range, as a file written
// by hand or by an older version may hold them. Reading writes nothing.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Uuid.h"
#include "PommelboxCore/Notes/ClipboardPolicy.h"
#include "PommelboxCore/Pro/MouseButtonTap.h"
#include "PommelboxCore/WindowsKeys/ShortcutRemapStore.h"
#include "PommelboxUI/Audio/AudioSettings.h"
#include "PommelboxUI/Battery/BatterySettings.h"
#include "PommelboxUI/Cat/CatSettings.h"
#include "PommelboxUI/Drawer/DrawerSettings.h"
#include "PommelboxUI/Drawer/DrawerTabSettings.h"
#include "PommelboxUI/InputMethod/InputMethodSettings.h"
#include "PommelboxUI/MouseButtons/MouseButtonsSetting.h"
#include "PommelboxUI/Notes/NotesSettings.h"
#include "PommelboxUI/Pro/ProSettings.h"
#include "PommelboxUI/Search/SearchSettings.h"
#include "PommelboxUI/Settings/AppPreferences.h"
#include "PommelboxUI/Shared/FeatureSettings.h"
#include "PommelboxUI/TypoCorrection/TypoCorrectionSettings.h"
#include "PommelboxUI/Update/UpdateSettings.h"
#include "PommelboxUI/WindowsKeys/WindowsKeysSettings.h"

namespace pommelbox {
namespace settings_tables_tests {

using platform::DefaultsDomain;
using platform::PlistValue;
using Domain = std::shared_ptr<DefaultsDomain>;
using Texts = std::vector<std::string>;

template <class T>
struct Read {
  std::string key;
  T value;
};

// Makes the setting's table over a domain and reads the setting.
template <class T>
using Reader = std::function<Read<T>(const Domain&)>;

// A table made over the defaults alone, or with an owner to tell of changes.
template <class Table, class T>
Reader<T> field(platform::Setting<T> Table::*member) {
  return [member](const Domain& defaults) {
    auto read = [member](const Table& table) { return Read<T>{(table.*member).key(), (table.*member)()}; };
    if constexpr (std::is_constructible_v<Table, platform::ObservableObject*, const Domain&>)
      return read(Table(nullptr, defaults));
    else
      return read(Table(defaults));
  };
}

template <class T>
struct Stored {
  PlistValue value;
  T reads;
};

struct Row {
  std::string key;
  std::function<void()> check;
};

template <class T>
Row row(Reader<T> read, std::string key, std::type_identity_t<T> defaultValue,
        std::vector<Stored<std::type_identity_t<T>>> stored) {
  return {key, [=] {
            SCOPED_TRACE(key);
            const Domain empty = DefaultsDomain::ephemeral();
            const Read<T> fresh = read(empty);
            EXPECT_EQ(fresh.key, key);
            EXPECT_EQ(fresh.value, defaultValue) << "with nothing stored";
            EXPECT_TRUE(empty->keys().empty()) << "reading wrote something";
            for (const Stored<T>& s : stored) {
              const Domain defaults = DefaultsDomain::ephemeral();
              ASSERT_TRUE(defaults->set(key, s.value));
              EXPECT_EQ(read(defaults).value, s.reads) << "stored " << s.value.toJSON();
            }
          }};
}

PlistValue list(std::vector<PlistValue> elements) { return PlistValue(PlistValue::Array(std::move(elements))); }

PlistValue data(const std::string& text) { return PlistValue(PlistValue::Data(text.begin(), text.end())); }

// The mouse-button switch keeps its setting to itself: read it through the
// switch, over a tap that never runs.
Read<bool> mouseButtons(const Domain& defaults) {
  return {MouseButtonsSetting::enabledKey,
          MouseButtonsSetting(std::make_shared<NoMouseButtonTap>(), defaults).enabled()};
}

std::vector<Row> everySetting() {
  const PlistValue noList = list({PlistValue("x")});
  const PlistValue dictionary(PlistValue::Dictionary{{"a", PlistValue(true)}});
  const Texts terminals = feature_settings::defaultExcludedBundleIDs();
  const std::string presetID = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F";
  const std::string outputs = R"({"copy":{"keyCode":8,"modifiers":["leftCommand","leftOption"]}})";
  using MK = ModifierKey;
  using Tab = DrawerTab;
  using Trigger = DrawerTriggerKind;
  using Scroll = ScrollDirection;
  using Origin = std::optional<double>;
  using RuleId = std::optional<std::string>;

  return {
      // The app-level preferences: a Boolean, a number or a text reads loosely;
      // another kind is the default.
      row<bool>(field(&AppPreferences::showCurrentSourceLabel), "showCurrentSourceLabel", true,
                {{false, false}, {0, false}, {"no", false}, {noList, true}}),
      row<bool>(field(&AppPreferences::engineEnabled), "engineEnabled", true,
                {{false, false}, {"NO", false}, {dictionary, true}}),
      row<bool>(field(&AppPreferences::onboardingCompleted), "onboardingCompleted", false,
                {{true, true}, {2, true}, {"YES", true}, {noList, false}, {data("1"), false}}),
      row<RuleId>(field(&AppPreferences::guestPrimaryRuleId), "guestPrimaryRuleId", std::nullopt,
                  {{"9F1C-rule", "9F1C-rule"}, {7, "7"}, {true, std::nullopt}, {noList, std::nullopt}}),

      // The cat.
      row<bool>(field(&CatSettings::enabled), "cat.enabled", false, {{true, true}, {"YES", true}, {noList, false}}),
      row<bool>(field(&CatSettings::showBadge), "cat.showBadge", true,
                {{false, false}, {0, false}, {1, true}, {2, true}, {"NO", true}}),
      row<bool>(field(&CatSettings::hideDuringFocus), "cat.hideDuringFocus", true, {{false, false}, {"no", true}}),
      row<bool>(field(&CatSettings::hourlyChime), "cat.hourlyChime", true, {{0, false}, {noList, true}}),
      row<CatSize>(field(&CatSettings::catSize), "cat.size", CatSize::normal,
                   {{64, CatSize::tiny},
                    {"90", CatSize::small},
                    {180.0, CatSize::large},
                    {100, CatSize::normal},
                    {true, CatSize::normal}}),
      row<Origin>(field(&CatSettings::originX), "cat.x", std::nullopt,
                  {{12.5, 12.5}, {-3, -3.0}, {" 7.5 ", 7.5}, {"left", 0.0}, {true, 1.0}, {noList, 0.0}}),
      row<Origin>(field(&CatSettings::originY), "cat.y", std::nullopt, {{400.0, 400.0}, {"x", 0.0}}),

      // The drawer; its hot key is in the shared hot-key store.
      row<bool>(field(&DrawerSettings::enabled), "drawer.enabled", false, {{true, true}, {1, true}, {noList, false}}),
      row<Trigger>(
          field(&DrawerSettings::trigger), "drawer.trigger", Trigger::hotkey,
          {{"notch", Trigger::notch}, {"topLeft", Trigger::topLeft}, {"Notch", Trigger::hotkey}, {1, Trigger::hotkey}}),
      // Its last tab, under the key it has always had.
      row<Tab>(field(&DrawerTabSettings::lastTab), "notes.lastTab", Tab::memos,
               {{"clipboard", Tab::clipboard}, {"Files", Tab::memos}, {2, Tab::memos}}),

      // The clipboard history: only an integer counts for the numbers, kept
      // within their range.
      row<bool>(field(&NotesSettings::clipboardEnabled), "notes.clipboardEnabled", false, {{true, true}}),
      row<bool>(field(&NotesSettings::clipboardPaused), "notes.clipboardPaused", false, {{true, true}}),
      row<int>(field(&NotesSettings::retentionDays), "notes.retentionDays", 7,
               {{30, 30}, {0, 1}, {365, 90}, {"30", 7}}),
      row<int>(field(&NotesSettings::maxCount), "notes.maxCount", 300,
               {{1000, 1000}, {10, 50}, {5000, 2000}, {true, 300}}),
      row<Texts>(field(&NotesSettings::excludedApps), "notes.excludedApps", ClipboardPolicy::defaultExcludedApps(),
                 {{list({PlistValue("com.example.a")}), Texts{"com.example.a"}},
                  {list({PlistValue("com.example.a"), PlistValue(1)}), ClipboardPolicy::defaultExcludedApps()},
                  {"com.example.a", ClipboardPolicy::defaultExcludedApps()}}),

      // Battery notices: only a stored Boolean sets a switch.
      row<bool>(field(&BatterySettings::enabled), "battery.alertEnabled", true,
                {{false, false}, {"NO", true}, {0, true}}),
      row<int>(field(&BatterySettings::threshold), "battery.threshold", 20, {{30, 30}, {1, 5}, {90, 50}, {"30", 20}}),
      row<bool>(field(&BatterySettings::chargeEnabled), "battery.chargeAlertEnabled", false,
                {{true, true}, {1, false}}),
      row<int>(field(&BatterySettings::chargeLimit), "battery.chargeLimit", 80, {{90, 90}, {10, 50}, {150, 100}}),

      // File search: read as stored, not cleaned.
      row<bool>(field(&SearchSettings::enabled), "search.enabled", false, {{true, true}}),
      row<std::string>(field(&SearchSettings::root), "search.root", "/",
                       {{"/Users/me", "/Users/me"}, {" /Users/me/ ", " /Users/me/ "}, {5, "5"}, {noList, "/"}}),
      row<Texts>(field(&SearchSettings::extraIgnore), "search.ignore", {},
                 {{list({PlistValue("/tmp")}), Texts{"/tmp"}}, {list({PlistValue("/tmp"), PlistValue(1)}), {}}}),
      row<Texts>(field(&SearchSettings::include), "search.include", {},
                 {{list({PlistValue("/opt")}), Texts{"/opt"}}, {"/opt", {}}}),

      // The mouse buttons: only a stored Boolean.
      row<bool>(mouseButtons, "mouseButtons.backForward", false, {{true, true}, {1, false}, {"YES", false}}),

      // The Windows keys: only a stored Boolean sets a switch; unknown names
      // are dropped one by one, an element that is no text spoils the list.
      row<bool>(field(&WindowsKeysSettings::storedEnabled), "windowsKeysEnabled", false,
                {{true, true}, {1, false}, {"YES", false}}),
      row<Texts>(field(&WindowsKeysSettings::excluded), "windowsKeysExcluded", terminals,
                 {{list({PlistValue("com.example.vm")}), Texts{"com.example.vm"}},
                  {list({PlistValue("com.example.vm"), PlistValue(true)}), terminals},
                  {"com.example.vm", terminals}}),
      row<bool>(field(&WindowsKeysSettings::finderCut), "windowsKeysFinderCut", false, {{true, true}, {1, false}}),
      row<std::optional<MK>>(field(&WindowsKeysSettings::hanjaKey), "windowsKeysHanjaKey", std::nullopt,
                             {{"rightOption", MK::rightOption}, {"hyper", std::nullopt}, {1, std::nullopt}}),
      row<bool>(field(&WindowsKeysSettings::quitOnLastWindow), "windowsKeysQuitOnLastWindow", true,
                {{false, false}, {0, true}}),
      row<std::set<WindowsShortcut>>(field(&WindowsKeysSettings::disabled), "windowsKeysDisabled", {},
                                     {{list({PlistValue("paste"), PlistValue("bogus"), PlistValue("copy")}),
                                       {WindowsShortcut::copy, WindowsShortcut::paste}},
                                      {list({PlistValue("copy"), PlistValue(1)}), {}},
                                      {"copy", {}}}),
      // Custom outputs and presets are JSON kept as data; a text is not ours.
      row<WindowsShortcutOutputs>(
          field(&ShortcutRemapStore::customOutputs), "windowsKeysCustomOutputs", {},
          {{data(outputs), {{WindowsShortcut::copy, ShortcutKey{8, {MK::leftCommand, MK::leftOption}}}}},
           {outputs, {}},
           {data("not json"), {}}}),
      row<std::vector<ShortcutRemapPreset>>(field(&ShortcutRemapStore::presets), "windowsKeysRemapPresets", {},
                                            {{data(R"([{"id":")" + presetID + R"(","name":"Mine","outputs":{}}])"),
                                              {ShortcutRemapPreset{*platform::Uuid::parse(presetID), "Mine", {}}}},
                                             {data("{}"), {}},
                                             {"[]", {}}}),

      // Typo correction.
      row<bool>(field(&TypoCorrectionSettings::storedEnabled), "typoCorrectEnabled", false, {{true, true}, {1, false}}),
      row<Texts>(field(&TypoCorrectionSettings::excluded), "typoCorrectExcluded", terminals,
                 {{list({PlistValue("com.example.vm")}), Texts{"com.example.vm"}},
                  {dictionary, terminals},
                  {list({PlistValue(1)}), terminals}}),
      row<Texts>(field(&TypoCorrectionSettings::exceptions), "typoCorrectExceptions", {},
                 {{list({PlistValue("teh")}), Texts{"teh"}}, {"teh", {}}}),
      row<bool>(field(&TypoCorrectionSettings::koreanSpelling), "typoKoreanSpelling", true,
                {{false, false}, {"NO", true}}),

      // The input method.
      row<bool>(field(&InputMethodSettings::selectOnToggle), "imeSelectOnToggle", true, {{false, false}, {0, true}}),

      // The tool features.
      row<FinderMenuItems>(
          field(&ProSettings::finderMenuDisabled), "finderMenuDisabled", {},
          {{list({PlistValue("openTerminal"), PlistValue("bogus"), PlistValue(3), PlistValue("newFolder")}),
            {FinderMenuItem::newFolder, FinderMenuItem::openTerminal}},
           {"newFolder", {}}}),
      row<bool>(field(&ProSettings::focusWish), "proFocusEnabled", false,
                {{true, true}, {"YES", true}, {1, true}, {noList, false}}),
      row<double>(field(&ProSettings::focusDim), "proFocusDim", 0.5,
                  {{0.6, 0.6}, {0.05, 0.1}, {0.95, 0.8}, {1, 0.8}, {"0.6", 0.5}, {true, 0.5}}),
      row<Scroll>(field(&ProSettings::scrollMouse), "proScrollMouse", Scroll::system,
                  {{"natural", Scroll::natural}, {"Natural", Scroll::system}, {1, Scroll::system}}),
      row<Scroll>(field(&ProSettings::scrollTrackpad), "proScrollTrackpad", Scroll::system,
                  {{"traditional", Scroll::traditional}, {noList, Scroll::system}}),

      // Updates: only a stored Boolean turns the automatic check off.
      row<bool>(field(&UpdateSettings::autoCheck), "updateAutoCheck", true, {{false, false}, {0, true}, {"NO", true}}),

      // The output hot key's switch reads loosely.
      row<bool>(field(&AudioSettings::storedEnabled), "audio.outputShortcutEnabled", false,
                {{true, true}, {"YES", true}, {1, true}, {noList, false}}),
  };
}

TEST(SettingsTables, EverySettingReadsItsDefaultAndWhatIsStored) {
  for (const Row& r : everySetting()) r.check();
}

// Two settings under one key would overwrite each other.
TEST(SettingsTables, NoTwoSettingsShareAKey) {
  std::set<std::string> keys;
  for (const Row& r : everySetting()) EXPECT_TRUE(keys.insert(r.key).second) << r.key;
}

}  // namespace settings_tables_tests
}  // namespace pommelbox
