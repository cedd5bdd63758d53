/*
 * Checks MenuBuilder, which turns a MenuState into the flat list of status-menu rows. The optional
 * audio, input-method and tools states each add their own section. The helpers build the expected
 * English rows piece by piece: the head, the status section, the options, the tail. joined glues
 * them together, so each test compares one whole menu. The fixture keeps English texts for every
 * test, and TextsFollowTheLanguage switches to Korean inside that. Further tests cover the
 * single-section builders, symbol and indent lookups, and equality between menu values.
 */
#include "PommelboxUI/StatusMenu/MenuBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/L10n/L10nControl.h"

namespace pommelbox {
namespace {

using Row = MenuRow;
using A = MenuAction;

// The rows above the optional sections and below them, in English.
std::vector<Row> head(const std::string& inputName, bool engineOn) {
  // Always the first four rows: the engine toggle, a separator, the input-source header, and the
  // current source's name.
  return {Row::toggle({A::ToggleEngine{}}, "Input Source Switching", engineOn), Row::separator(),
          Row::header("Current Input Source"), Row::info(inputName)};
}
// The options the app's parts add, in the order they are added, which is
// not the section's.
std::vector<MenuOption> appOptions(bool login, bool windowsKeys, bool functionKeys, bool cat) {
  using L10n::Key;
  // Each option has an id, a text key, a symbol, a rank and an on state. Ranks 10 to 40 put them
  // in the order that options expects.
  return {{"cat", Key::menuCatUse, "pawprint.fill", 40, cat},
          {"windowsKeys", Key::menuWindowsKeysUse, "command", 20, windowsKeys},
          {"functionKeys", Key::menuFunctionKeysUse, "fn", 30, functionKeys},
          {"launchAtLogin", Key::menuLaunchAtLogin, "power", 10, login}};
}
// The five rows that close every menu.
std::vector<Row> tail() {
  return {Row::separator(), Row::plainAction({A::OpenSettings{}}, "Settings…"),
          Row::plainAction({A::OpenBugReport{}}, "Report a Problem…"),
          Row::plainAction({A::OpenFeedback{}}, "Send Feedback…"), Row::plainAction({A::Quit{}}, "Quit Pommelbox")};
}
// A separator, the Options header, the four options in rank order, then the same rows as tail:
// eleven in all.
std::vector<Row> options(bool login, bool windowsKeys, bool functionKeys, bool cat) {
  return {
      Row::separator(),
      Row::header("Options"),
      Row::toggle({A::ToggleOption{"launchAtLogin"}}, "Open at Login", login, "power"),
      Row::toggle({A::ToggleOption{"windowsKeys"}}, "Use Windows Shortcuts", windowsKeys, "command"),
      Row::toggle({A::ToggleOption{"functionKeys"}}, "Use F1, F2, etc. as Standard Function Keys", functionKeys, "fn"),
      Row::toggle({A::ToggleOption{"cat"}}, "Desktop Cat", cat, "pawprint.fill"),
      Row::separator(),
      Row::plainAction({A::OpenSettings{}}, "Settings…"),
      Row::plainAction({A::OpenBugReport{}}, "Report a Problem…"),
      Row::plainAction({A::OpenFeedback{}}, "Send Feedback…"),
      Row::plainAction({A::Quit{}}, "Quit Pommelbox")};
}
std::vector<Row> statusRows(const std::string& text, MenuStatusLevel level) {
  return {Row::separator(), Row::header("Status"), Row::status(text, level)};
}
// Concatenates the parts in the order given.
std::vector<Row> joined(std::initializer_list<std::vector<Row>> parts) {
  std::vector<Row> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// No audio, input-method or tools state, and all four options off.
MenuState minimal() {
  return MenuState{.engineEnabled = true, .status = StatusLine::ok, .options = appOptions(false, false, false, false)};
}

// Keep-awake is off, and all five window actions have a shortcut label.
ProMenuState tools() {
  return ProMenuState{.keepAwakeMode = KeepAwakeMode::off,
                      .focusEnabled = true,
                      .focusDim = 0.4,
                      .windowShortcuts = {{WindowAction::leftHalf, "⌃⌥←"},
                                          {WindowAction::rightHalf, "⌃⌥→"},
                                          {WindowAction::fill, "⌃⌥↩"},
                                          {WindowAction::center, "⌃⌥C"},
                                          {WindowAction::nextScreen, "⌃⌥N"}},
                      .scrollMouse = ScrollDirection::traditional,
                      .scrollTrackpad = ScrollDirection::natural};
}

class MenuBuilderTest : public ::testing::Test {
  // Alive for each whole test, so every menu text compares against English.
  L10n::Override english_{L10nLanguage::en};
};

TEST_F(MenuBuilderTest, AMinimalStateGivesEighteenRows) {
  MenuState state = minimal();
  // Rule lines never add a row: 4 head, 3 status and 11 options rows make 18.
  state.ruleLines = {"⌘ → ABC / 2-Set Korean"};  // never shown
  const auto rows = MenuBuilder::items(state);
  ASSERT_EQ(rows.size(), 18u);
  // With no current input name set, the source row shows an em dash.
  EXPECT_EQ(rows,
            joined({head("—", true), statusRows("Running", MenuStatusLevel::ok), options(false, false, false, false)}));

  state.currentInputName = "ABC";
  state.engineEnabled = false;
  state.options = appOptions(true, true, true, true);
  EXPECT_EQ(MenuBuilder::items(state),
            joined({head("ABC", false), statusRows("Running", MenuStatusLevel::ok), options(true, true, true, true)}));
}

// The options section holds the rows the parts add, by rank, those of one
// rank in the order added; with none there is no section.
TEST_F(MenuBuilderTest, TheOptionsGoByRankAndNoneLeaveNoSection) {
  MenuState state = minimal();
  // Empty options drop the separator and header too; the tail follows the status directly.
  state.options.clear();
  EXPECT_EQ(MenuBuilder::items(state), joined({head("—", true), statusRows("Running", MenuStatusLevel::ok), tail()}));

  using L10n::Key;
  // Rank 1 comes first, then the two rank-5 options in the order added: b before a.
  state.options = {{"b", Key::menuCatUse, "", 5, true},
                   {"a", Key::menuLaunchAtLogin, "power", 5, false},
                   {"c", Key::menuFunctionKeysUse, "fn", 1, false}};
  EXPECT_EQ(
      MenuBuilder::optionItems(state.options),
      (std::vector<Row>{Row::header("Options"),
                        Row::toggle({A::ToggleOption{"c"}}, "Use F1, F2, etc. as Standard Function Keys", false, "fn"),
                        Row::toggle({A::ToggleOption{"b"}}, "Desktop Cat", true),
                        Row::toggle({A::ToggleOption{"a"}}, "Open at Login", false, "power")}));
}

TEST_F(MenuBuilderTest, EachStatusLineHasItsTextLevelAndPermissionRows) {
  const struct {
    StatusLine status;
    const char* text;
    MenuStatusLevel level;
    std::vector<Row> extra;
  } cases[] = {
      {StatusLine::ok, "Running", MenuStatusLevel::ok, {}},
      {StatusLine::paused, "Paused", MenuStatusLevel::neutral, {}},
      {StatusLine::starting, "Starting…", MenuStatusLevel::neutral, {}},
      {StatusLine::permissionMissing,
       "Input Monitoring permission needed",
       MenuStatusLevel::problem,
       {Row::plainAction({A::OpenPrivacySettings{}}, "Open Privacy Settings…")}},
      {StatusLine::tapDisabled, "The system stopped key detection", MenuStatusLevel::problem, {}},
      {StatusLine::accessibilityMissing,
       "Shortcut rules need Accessibility permission",
       MenuStatusLevel::problem,
       {Row::plainAction({A::OpenAccessibilitySettings{}}, "Open Accessibility Settings…"),
        Row::plainAction({A::OpenPrivacySettings{}}, "Open Input Monitoring Settings…")}},
      {StatusLine::configProblem, "The rule file has a problem", MenuStatusLevel::problem, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(MenuBuilder::statusTitle(c.status), c.text);
    EXPECT_EQ(MenuBuilder::statusLevel(c.status), c.level);
    MenuState state = minimal();
    state.status = c.status;
    EXPECT_EQ(MenuBuilder::items(state),
              joined({head("—", true), statusRows(c.text, c.level), c.extra, options(false, false, false, false)}));
  }
}

TEST_F(MenuBuilderTest, AudioRowsListOutputsThenInputsWithTheDefaultsChecked) {
  const AudioDevice speakers{"spk", "Speakers", true, false};
  const AudioDevice mic{"mic", "Microphone", false, true};
  const AudioDevice headset{"hs", "Headset", true, true};

  // No devices at all: no section and no separator for it.
  MenuState state = minimal();
  state.audio = AudioState{};
  // An AudioState with no devices adds nothing, not even a separator.
  EXPECT_EQ(MenuBuilder::items(state).size(), 18u);

  // Inputs but no output; outputs listed by name.
  state.audio = AudioState{{mic}, std::nullopt, "mic"};
  EXPECT_EQ(MenuBuilder::audioItems(*state.audio),
            (std::vector<Row>{Row::header("Output"), Row::info("No Devices"), Row::header("Input"),
                              Row::toggle({A::SetAudioInput{"mic"}}, "Microphone", true)}));
  const auto rows = MenuBuilder::items(state);
  // The audio section, a separator plus four rows, starts at index 4, right after the head.
  ASSERT_EQ(rows.size(), 18u + 5);
  EXPECT_EQ(rows[4], Row::separator());
  EXPECT_EQ(rows[5], Row::header("Output"));

  // No default: nothing checked. Outputs in name order, then inputs.
  state.audio = AudioState{{speakers, mic, headset}, std::nullopt, "hs"};
  EXPECT_EQ(MenuBuilder::audioItems(*state.audio),
            (std::vector<Row>{Row::header("Output"), Row::toggle({A::SetAudioOutput{"hs"}}, "Headset", false),
                              Row::toggle({A::SetAudioOutput{"spk"}}, "Speakers", false), Row::header("Input"),
                              Row::toggle({A::SetAudioInput{"hs"}}, "Headset", true),
                              Row::toggle({A::SetAudioInput{"mic"}}, "Microphone", false)}));

  // Outputs but no input.
  EXPECT_EQ(MenuBuilder::audioItems(AudioState{{speakers}, "spk", std::nullopt}),
            (std::vector<Row>{Row::header("Output"), Row::toggle({A::SetAudioOutput{"spk"}}, "Speakers", true),
                              Row::header("Input"), Row::info("No Devices")}));
}

TEST_F(MenuBuilderTest, TheInputMethodOffersSetUpOrItsAutomaticConversion) {
  const struct {
    bool offerSetUp;
    bool autoConvert;
    Row row;
  } cases[] = {
      {true, true, Row::plainAction({A::SetUpIME{}}, "Set Up Input Method")},
      {true, false, Row::plainAction({A::SetUpIME{}}, "Set Up Input Method")},
      {false, true, Row::toggle({A::ToggleIMEAutoConvert{}}, "Automatic English/Korean conversion", true)},
      {false, false, Row::toggle({A::ToggleIMEAutoConvert{}}, "Automatic English/Korean conversion", false)},
  };
  for (const auto& c : cases) {
    // Choices and whether the input method is current are not shown.
    const IMEMenuState ime{c.autoConvert, {{"com.apple.keylayout.ABC", "ABC", true}}, true, c.offerSetUp};
    EXPECT_EQ(MenuBuilder::imeItems(ime), (std::vector<Row>{Row::header("Input Method"), c.row}));
    MenuState state = minimal();
    state.ime = ime;
    const auto rows = MenuBuilder::items(state);
    // 18 rows plus a separator, a header and the one row.
    ASSERT_EQ(rows.size(), 21u);
    EXPECT_EQ(std::vector<Row>(rows.begin() + 4, rows.begin() + 7),
              (std::vector<Row>{Row::separator(), Row::header("Input Method"), c.row}));
  }
}

TEST_F(MenuBuilderTest, ToolsWithKeepAwakeOffKeepTheRemainingTimeAndEveryWindowShortcut) {
  ProMenuState pro = tools();
  pro.keepAwakeRemaining = "12:00";
  // While keep-awake is off, the remaining time still shows, but the sleep checkboxes and their
  // hint are left out.
  pro.keepAwakeAllowsDisplaySleep = true;  // no checkbox or hint while off
  EXPECT_EQ(MenuBuilder::proItems(pro),
            (std::vector<Row>{
                Row::header("Keep Awake"),
                Row::toggle({A::SetKeepAwake{KeepAwakeMode::thirtyMinutes}}, "30 Minutes", false),
                Row::toggle({A::SetKeepAwake{KeepAwakeMode::oneHour}}, "1 Hour", false),
                Row::toggle({A::SetKeepAwake{KeepAwakeMode::forever}}, "Until Turned Off", false),
                Row::info("12:00 left"),
                Row::separator(),
                Row::toggleWithLevel({A::ToggleFocus{}}, "Focus Dimming", true, 0.4),
                Row::separator(),
                Row::header("Scroll Direction"),
                Row::info("Mouse: Traditional"),
                Row::info("Trackpad: Natural"),
                Row::separator(),
                Row::header("Window"),
                Row::actionWithShortcut({A::Arrange{WindowAction::leftHalf}}, "Left Half", "⌃⌥←"),
                Row::actionWithShortcut({A::Arrange{WindowAction::rightHalf}}, "Right Half", "⌃⌥→"),
                Row::actionWithShortcut({A::Arrange{WindowAction::fill}}, "Fill", "⌃⌥↩"),
                Row::actionWithShortcut({A::Arrange{WindowAction::center}}, "Center", "⌃⌥C"),
                Row::actionWithShortcut({A::Arrange{WindowAction::nextScreen}}, "Next Display", "⌃⌥N"),
            }));

  MenuState state = minimal();
  state.pro = pro;
  const auto rows = MenuBuilder::items(state);
  // 18 base rows, a separator, and 18 tools rows (indices 5 to 22); the status section begins
  // after them at 23.
  ASSERT_EQ(rows.size(), 18u + 1 + 18);
  EXPECT_EQ(rows[4], Row::separator());
  EXPECT_EQ(rows[5], Row::header("Keep Awake"));
  EXPECT_EQ(rows[23], Row::separator());
  EXPECT_EQ(rows[24], Row::header("Status"));
}

TEST_F(MenuBuilderTest, ARunningSessionOffersItsSleepOptionsAndAMissingShortcutGivesAPlainRow) {
  const struct {
    KeepAwakeMode mode;
    bool displaySleep;
    bool lidSleep;
    std::vector<Row> options;
  } cases[] = {
      {KeepAwakeMode::oneHour,
       true,
       false,
       {Row::checkbox({A::ToggleKeepAwakeDisplaySleep{}}, "Let the display sleep", true),
        Row::info("The screen may turn off while the Mac keeps running."),
        Row::checkbox({A::ToggleKeepAwakeLidSleep{}}, "Sleep when the lid is closed", false)}},
      {KeepAwakeMode::forever,
       false,
       true,
       {Row::checkbox({A::ToggleKeepAwakeDisplaySleep{}}, "Let the display sleep", false),
        Row::checkbox({A::ToggleKeepAwakeLidSleep{}}, "Sleep when the lid is closed", true)}},
  };
  for (const auto& c : cases) {
    ProMenuState pro = tools();
    pro.keepAwakeMode = c.mode;
    pro.keepAwakeAllowsDisplaySleep = c.displaySleep;
    pro.keepAwakeAllowsLidSleep = c.lidSleep;
    pro.windowShortcuts.erase(WindowAction::fill);
    pro.windowNotice = "No window to arrange";
    const auto rows = MenuBuilder::proItems(pro);
    // The first four rows are the header and the three modes, and exactly one mode is on: index 2
    // for one hour, 3 for until turned off.
    EXPECT_EQ(std::count_if(rows.begin(), rows.begin() + 4,
                            [](const Row& r) {
                              const auto* toggle = r.as<Row::Toggle>();
                              return toggle && toggle->isOn;
                            }),
              1);
    EXPECT_EQ(rows[c.mode == KeepAwakeMode::oneHour ? 2 : 3].as<Row::Toggle>()->isOn, true);
    // The hint follows the display-sleep checkbox only when display sleep is allowed. The cast to
    // long makes the iterator offset signed.
    EXPECT_EQ(std::vector<Row>(rows.begin() + 4, rows.begin() + 4 + long(c.options.size())), c.options);
    // With fill's shortcut removed, fill becomes a plain action, and the window notice is appended
    // as the last row.
    const std::vector<Row> windows(rows.end() - 6, rows.end());
    EXPECT_EQ(windows, (std::vector<Row>{
                           Row::actionWithShortcut({A::Arrange{WindowAction::leftHalf}}, "Left Half", "⌃⌥←"),
                           Row::actionWithShortcut({A::Arrange{WindowAction::rightHalf}}, "Right Half", "⌃⌥→"),
                           Row::plainAction({A::Arrange{WindowAction::fill}}, "Fill"),
                           Row::actionWithShortcut({A::Arrange{WindowAction::center}}, "Center", "⌃⌥C"),
                           Row::actionWithShortcut({A::Arrange{WindowAction::nextScreen}}, "Next Display", "⌃⌥N"),
                           Row::info("No window to arrange"),
                       }));
  }
}

TEST_F(MenuBuilderTest, SectionsComeInTheirOrder) {
  MenuState state = minimal();
  state.audio = AudioState{{{"spk", "Speakers", true, false}}, "spk", std::nullopt};
  state.ime = IMEMenuState{.offerSetUp = true};
  state.pro = tools();
  std::vector<std::string> headers;
  for (const Row& row : MenuBuilder::items(state))
    if (const auto* header = row.as<Row::Header>()) headers.push_back(header->text);
  // Audio, input method and tools come between the head and the status, and the options come last.
  EXPECT_EQ(headers, (std::vector<std::string>{"Current Input Source", "Output", "Input", "Input Method", "Keep Awake",
                                               "Scroll Direction", "Window", "Status", "Options"}));
}

TEST_F(MenuBuilderTest, LookupsForRowsAndTheStatusItem) {
  using platform::views::SymbolName;
  const struct {
    MenuAction action;
    std::optional<std::string> symbol;
    int indent;
  } cases[] = {
      {{A::SetKeepAwake{KeepAwakeMode::oneHour}}, std::nullopt, 1},
      {{A::SetFocusDim{0.3}}, std::nullopt, 0},
      {{A::Arrange{WindowAction::center}}, std::nullopt, 1},
      {{A::SetAudioOutput{"x"}}, std::nullopt, 1},
      {{A::SetAudioInput{"x"}}, std::nullopt, 1},
      {{A::SetIMEPrimary{"x"}}, std::nullopt, 0},
      {{A::ToggleEngine{}}, "keyboard", 0},
      {{A::OpenSettings{}}, "gearshape", 0},
      {{A::OpenBugReport{}}, "ladybug", 0},
      {{A::OpenFeedback{}}, "bubble.left.and.bubble.right", 0},
      {{A::OpenPrivacySettings{}}, "lock.shield", 0},
      {{A::OpenAccessibilitySettings{}}, "lock.shield", 0},
      {{A::ToggleKeepAwakeDisplaySleep{}}, std::nullopt, 0},
      {{A::ToggleKeepAwakeLidSleep{}}, std::nullopt, 0},
      {{A::ToggleFocus{}}, "circle.lefthalf.filled", 0},
      {{A::ToggleIMEAutoConvert{}}, std::nullopt, 0},
      {{A::SetUpIME{}}, std::nullopt, 0},
      {{A::SelectIME{}}, std::nullopt, 0},
      // Its symbol comes with its row.
      {{A::ToggleOption{"cat"}}, std::nullopt, 0},
      {{A::Quit{}}, "xmark.circle", 0},
  };
  // Ties the table to the MenuAction variant, so a new action added without a case here fails to
  // compile.
  static_assert(std::variant_size_v<decltype(MenuAction::value)> == std::size(cases));
  for (const auto& c : cases) {
    SCOPED_TRACE(name(c.action));
    // Keep-awake modes, window arrangements and audio devices are indented one level. Every other
    // action has no indent.
    const auto symbol = MenuBuilder::symbol(c.action);
    EXPECT_EQ(symbol ? std::optional(symbol->name) : std::nullopt, c.symbol);
    EXPECT_EQ(MenuBuilder::indentLevel(c.action), c.indent);
  }

  // The shortcut goes in parentheses before the title.
  EXPECT_EQ(MenuBuilder::shortcutTitle("Left Half", "⌃⌥←"), "(⌃⌥←) Left Half");
  EXPECT_EQ(MenuBuilder::scrollTitle(ScrollDirection::system), "System Setting");
  EXPECT_EQ(MenuBuilder::windowTitle(WindowAction::nextScreen), "Next Display");
  // The focus dimming range includes 0.1 and 0.8 and excludes 0.81.
  EXPECT_TRUE(MenuBuilder::focusLevelRange.contains(0.1));
  EXPECT_TRUE(MenuBuilder::focusLevelRange.contains(0.8));
  EXPECT_FALSE(MenuBuilder::focusLevelRange.contains(0.81));
}

TEST_F(MenuBuilderTest, TextsFollowTheLanguage) {
  // This override is made inside the fixture's English one, and the menu comes out in Korean, so
  // the newer override wins while it lives.
  L10n::Override korean(L10nLanguage::ko);
  const auto rows = MenuBuilder::items(minimal());
  EXPECT_EQ(rows.back(), Row::plainAction({A::Quit{}}, L10n::t(L10n::Key::menuQuit)));
  EXPECT_NE(rows.back().as<Row::Action>()->title, "Quit Pommelbox");
}

TEST(MenuValues, EqualityTakesEveryCaseAndPayloadIntoAccount) {
  // Equality compares the variant case and its payload, not just the payload.
  EXPECT_NE(MenuAction{A::SetAudioOutput{"uid"}}, MenuAction{A::SetAudioInput{"uid"}});
  EXPECT_NE(MenuAction{A::SetKeepAwake{KeepAwakeMode::oneHour}}, MenuAction{A::SetKeepAwake{KeepAwakeMode::forever}});
  // Rows also differ by kind (toggle or checkbox), by action and by symbol.
  EXPECT_NE(Row::toggle({A::ToggleOption{"cat"}}, "Cat", true), Row::checkbox({A::ToggleOption{"cat"}}, "Cat", true));
  EXPECT_NE(Row::toggle({A::ToggleOption{"cat"}}, "Cat", true), Row::toggle({A::ToggleOption{"dog"}}, "Cat", true));
  EXPECT_NE(Row::toggle({A::ToggleOption{"cat"}}, "Cat", true, "fn"),
            Row::toggle({A::ToggleOption{"cat"}}, "Cat", true));
  EXPECT_NE(Row::header("Status"), Row::info("Status"));
  EXPECT_NE(Row::status("Running", MenuStatusLevel::ok), Row::status("Running", MenuStatusLevel::neutral));
  EXPECT_EQ(*Row::plainAction({A::Quit{}}, "Quit").action(), MenuAction{A::Quit{}});
  // Rows without an action, such as headers, give nullptr.
  EXPECT_EQ(Row::header("Status").action(), nullptr);

  MenuState a = minimal(), b = minimal();
  b.ime = IMEMenuState{};
  EXPECT_NE(a, b);
  b = a;
  b.pro = tools();
  a.pro = tools();
  EXPECT_EQ(a, b);
  // MenuState equality reaches into the optional tools state, down to a single window shortcut
  // label.
  b.pro->windowShortcuts[WindowAction::fill] = "⌃⌥F";
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace pommelbox
