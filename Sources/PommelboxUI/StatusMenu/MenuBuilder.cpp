/*
 * Assembles the status menu as a flat vector of MenuRow values. items walks the MenuState from top
 * to bottom, putting a separator before each section it finds, and leaves the audio, input-method,
 * tools and options sections to their own builders. The lookups below turn enums into localised
 * titles or a status level, map an action to its row symbol and indent, and map a row to a
 * printable text line.
 */
#include "PommelboxUI/StatusMenu/MenuBuilder.h"

#include <algorithm>
#include <iterator>
#include <type_traits>

#include "PommelboxUI/L10n/L10n.h"

namespace pommelbox::MenuBuilder {
namespace {

using L10n::Key;
// NOLINTNEXTLINE(misc-unused-using-decls): the symbol literals below use it, unseen by clang-tidy 14
using platform::views::operator""_symbol;
using Row = MenuRow;

// Moves the section's rows onto the end of the menu, so their strings are not copied.
void append(std::vector<MenuRow>& rows, std::vector<MenuRow> more) {
  rows.insert(rows.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

// The device rows of one direction: its header, then the devices with the
// default one checked, or a line saying there is none.
template <class Choose>
void appendDevices(std::vector<MenuRow>& rows, Key header, const std::vector<AudioDevice>& devices,
                   const std::optional<std::string>& defaultUID, Choose choose) {
  // The header is pushed whatever the list holds; an empty list gets the info line instead of
  // device rows.
  rows.push_back(Row::header(L10n::t(header)));
  if (devices.empty()) rows.push_back(Row::info(L10n::t(Key::menuAudioNone)));
  // Each device becomes a toggle whose action comes from `choose`, so one template serves both
  // outputs and inputs. A row is checked when its uid equals the default UID, and a missing
  // default never equals a uid, so in that case no row is checked.
  for (const AudioDevice& device : devices)
    rows.push_back(Row::toggle(MenuAction{choose(device.uid)}, device.name, defaultUID == device.uid));
}

// Fills the scrollMenuLine text with the device's localised name and the direction's title.
std::string scrollLine(Key device, ScrollDirection direction) {
  return L10n::t(Key::scrollMenuLine, L10n::t(device), scrollTitle(direction));
}

}  // namespace

// The engine toggle, the current input, the status section and the four closing actions are always
// present. Each optional section brings its own leading separator, so a section that is absent
// leaves no stray separator.
std::vector<MenuRow> items(const MenuState& state) {
  std::vector<MenuRow> rows;
  rows.push_back(Row::toggle({MenuAction::ToggleEngine{}}, L10n::t(Key::menuEngineToggle), state.engineEnabled));
  rows.push_back(Row::separator());
  rows.push_back(Row::header(L10n::t(Key::menuCurrentInput)));
  // A missing source name shows as an em dash rather than an empty line.
  rows.push_back(Row::info(state.currentInputName.value_or("\u2014")));

  // An audio state with no devices at all adds nothing, not even a separator.
  if (state.audio && !state.audio->devices.empty()) {
    rows.push_back(Row::separator());
    append(rows, audioItems(*state.audio));
  }
  if (state.ime) {
    rows.push_back(Row::separator());
    append(rows, imeItems(*state.ime));
  }
  if (state.pro) {
    rows.push_back(Row::separator());
    append(rows, proItems(*state.pro));
  }

  rows.push_back(Row::separator());
  rows.push_back(Row::header(L10n::t(Key::menuStatusHeader)));
  rows.push_back(Row::status(statusTitle(state.status), statusLevel(state.status)));
  // Only the two permission problems add buttons. A missing Input Monitoring permission offers its
  // page, and a missing Accessibility permission offers both pages, Accessibility first. Both
  // Input Monitoring buttons carry OpenPrivacySettings and differ only in title.
  if (state.status == StatusLine::permissionMissing)
    rows.push_back(Row::plainAction({MenuAction::OpenPrivacySettings{}}, L10n::t(Key::actionOpenPrivacy)));
  if (state.status == StatusLine::accessibilityMissing) {
    rows.push_back(Row::plainAction({MenuAction::OpenAccessibilitySettings{}}, L10n::t(Key::actionOpenAccessibility)));
    rows.push_back(Row::plainAction({MenuAction::OpenPrivacySettings{}}, L10n::t(Key::actionOpenInputMonitoring)));
  }

  // Without options the section would be a lone header, so it is skipped together with its
  // separator.
  if (!state.options.empty()) {
    rows.push_back(Row::separator());
    append(rows, optionItems(state.options));
  }

  rows.push_back(Row::separator());
  rows.push_back(Row::plainAction({MenuAction::OpenSettings{}}, L10n::t(Key::menuSettings)));
  rows.push_back(Row::plainAction({MenuAction::OpenBugReport{}}, L10n::t(Key::menuBugReport)));
  rows.push_back(Row::plainAction({MenuAction::OpenFeedback{}}, L10n::t(Key::menuFeedback)));
  rows.push_back(Row::plainAction({MenuAction::Quit{}}, L10n::t(Key::menuQuit)));
  return rows;
}

// Takes the options by value so it can sort them and move their ids and symbols into the rows. For
// example, ranks 40, 10 and 40 give the 10 first, then the two 40s in the order they were given.
std::vector<MenuRow> optionItems(std::vector<MenuOption> options) {
  std::stable_sort(options.begin(), options.end(),
                   [](const MenuOption& a, const MenuOption& b) { return a.rank < b.rank; });
  std::vector<MenuRow> rows;
  rows.push_back(Row::header(L10n::t(Key::menuOptionsHeader)));
  for (MenuOption& option : options)
    rows.push_back(Row::toggle({MenuAction::ToggleOption{std::move(option.id)}}, L10n::t(option.title), option.isOn,
                               std::move(option.symbol)));
  return rows;
}

// Outputs come before inputs. Rows under the output header carry SetAudioOutput and rows under the
// input header carry SetAudioInput.
std::vector<MenuRow> audioItems(const AudioState& audio) {
  std::vector<MenuRow> rows;
  appendDevices(rows, Key::menuAudioOutputHeader, audio.outputs(), audio.defaultOutputUID,
                [](const std::string& uid) { return MenuAction::SetAudioOutput{uid}; });
  appendDevices(rows, Key::menuAudioInputHeader, audio.inputs(), audio.defaultInputUID,
                [](const std::string& uid) { return MenuAction::SetAudioInput{uid}; });
  return rows;
}

std::vector<MenuRow> imeItems(const IMEMenuState& ime) {
  std::vector<MenuRow> rows;
  rows.push_back(Row::header(L10n::t(Key::imeMenuHeader)));
  // The setup button and the auto-convert toggle never appear together; the section holds exactly
  // one of them after its header.
  if (ime.offerSetUp)
    rows.push_back(Row::plainAction({MenuAction::SetUpIME{}}, L10n::t(Key::imeSetUp)));
  else
    rows.push_back(Row::toggle({MenuAction::ToggleIMEAutoConvert{}}, L10n::t(Key::imeAutoConvert), ime.autoConvert));
  return rows;
}

std::vector<MenuRow> proItems(const ProMenuState& pro) {
  std::vector<MenuRow> rows;
  rows.push_back(Row::header(L10n::t(Key::menuKeepAwakeHeader)));
  const std::pair<KeepAwakeMode, Key> modes[] = {{KeepAwakeMode::thirtyMinutes, Key::keepAwake30},
                                                 {KeepAwakeMode::oneHour, Key::keepAwake1h},
                                                 {KeepAwakeMode::forever, Key::keepAwakeForever}};
  // No row for off: choosing the running mode again stops keep-awake.
  for (const auto& [mode, title] : modes)
    rows.push_back(Row::toggle({MenuAction::SetKeepAwake{mode}}, L10n::t(title), pro.keepAwakeMode == mode));
  // The sleep checkboxes appear only while a mode runs. The display-sleep hint sits directly under
  // its checkbox and only while that box is ticked.
  if (pro.keepAwakeMode != KeepAwakeMode::off) {
    rows.push_back(Row::checkbox({MenuAction::ToggleKeepAwakeDisplaySleep{}}, L10n::t(Key::keepAwakeAllowDisplaySleep),
                                 pro.keepAwakeAllowsDisplaySleep));
    if (pro.keepAwakeAllowsDisplaySleep) rows.push_back(Row::info(L10n::t(Key::keepAwakeHintDisplaySleep)));
    rows.push_back(Row::checkbox({MenuAction::ToggleKeepAwakeLidSleep{}}, L10n::t(Key::keepAwakeAllowLidSleep),
                                 pro.keepAwakeAllowsLidSleep));
  }
  // The remaining time shows whenever the state supplies it, independently of the checkbox block
  // above.
  if (pro.keepAwakeRemaining) rows.push_back(Row::info(L10n::t(Key::keepAwakeLeft, *pro.keepAwakeRemaining)));

  rows.push_back(Row::separator());
  rows.push_back(
      Row::toggleWithLevel({MenuAction::ToggleFocus{}}, L10n::t(Key::menuFocusToggle), pro.focusEnabled, pro.focusDim));

  rows.push_back(Row::separator());
  rows.push_back(Row::header(L10n::t(Key::menuScrollHeader)));
  // The scroll settings appear as info lines only; the menu offers no action that changes them.
  rows.push_back(Row::info(scrollLine(Key::scrollMouse, pro.scrollMouse)));
  rows.push_back(Row::info(scrollLine(Key::scrollTrackpad, pro.scrollTrackpad)));

  rows.push_back(Row::separator());
  rows.push_back(Row::header(L10n::t(Key::menuWindowsHeader)));
  // Each action appears once, in allWindowActions order. An action with a recorded shortcut gets
  // the row that carries it, and every other action gets a plain row.
  for (const WindowAction action : allWindowActions) {
    const auto shortcut = pro.windowShortcuts.find(action);
    if (shortcut != pro.windowShortcuts.end())
      rows.push_back(Row::actionWithShortcut({MenuAction::Arrange{action}}, windowTitle(action), shortcut->second));
    else
      rows.push_back(Row::plainAction({MenuAction::Arrange{action}}, windowTitle(action)));
  }
  // The notice is already text, so it is shown without a lookup.
  if (pro.windowNotice) rows.push_back(Row::info(*pro.windowNotice));
  return rows;
}

// The empty title is returned only for a value outside the enumerators.
std::string statusTitle(StatusLine status) {
  switch (status) {
    case StatusLine::ok: return L10n::t(Key::statusOK);
    case StatusLine::paused: return L10n::t(Key::statusPaused);
    case StatusLine::starting: return L10n::t(Key::statusStarting);
    case StatusLine::permissionMissing: return L10n::t(Key::statusPermission);
    case StatusLine::tapDisabled: return L10n::t(Key::statusTapDisabled);
    case StatusLine::accessibilityMissing: return L10n::t(Key::statusAccessibility);
    case StatusLine::configProblem: return L10n::t(Key::statusConfigProblem);
  }
  return {};
}

// Ok is the only state at the ok level, paused and starting are neutral, and the four permission,
// tap and config states are problems. An out-of-range value also counts as a problem.
MenuStatusLevel statusLevel(StatusLine status) {
  switch (status) {
    case StatusLine::ok: return MenuStatusLevel::ok;
    case StatusLine::paused:
    case StatusLine::starting: return MenuStatusLevel::neutral;
    case StatusLine::permissionMissing:
    case StatusLine::tapDisabled:
    case StatusLine::accessibilityMissing:
    case StatusLine::configProblem: return MenuStatusLevel::problem;
  }
  return MenuStatusLevel::problem;
}

std::string scrollTitle(ScrollDirection direction) {
  switch (direction) {
    case ScrollDirection::system: return L10n::t(Key::scrollSystem);
    case ScrollDirection::natural: return L10n::t(Key::scrollNatural);
    case ScrollDirection::traditional: return L10n::t(Key::scrollTraditional);
  }
  return {};
}

// The empty title is returned only for a value outside the enumerators.
std::string windowTitle(WindowAction action) {
  switch (action) {
    case WindowAction::leftHalf: return L10n::t(Key::windowLeftHalf);
    case WindowAction::rightHalf: return L10n::t(Key::windowRightHalf);
    case WindowAction::fill: return L10n::t(Key::windowFill);
    case WindowAction::center: return L10n::t(Key::windowCenter);
    case WindowAction::nextScreen: return L10n::t(Key::windowNextScreen);
  }
  return {};
}

// Only these fixed actions get an image, and both privacy actions share the shield. Every other
// action, including each picking row and each option toggle, gets none unless a branch is added
// here for it.
std::optional<platform::views::SymbolName> symbol(const MenuAction& action) {
  return std::visit(
      [](const auto& a) -> std::optional<platform::views::SymbolName> {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, MenuAction::ToggleEngine>)
          return "keyboard"_symbol;
        else if constexpr (std::is_same_v<A, MenuAction::OpenSettings>)
          return "gearshape"_symbol;
        else if constexpr (std::is_same_v<A, MenuAction::OpenBugReport>)
          return "ladybug"_symbol;
        else if constexpr (std::is_same_v<A, MenuAction::OpenFeedback>)
          return "bubble.left.and.bubble.right"_symbol;
        else if constexpr (std::is_same_v<A, MenuAction::OpenPrivacySettings> ||
                           std::is_same_v<A, MenuAction::OpenAccessibilitySettings>)
          return "lock.shield"_symbol;
        else if constexpr (std::is_same_v<A, MenuAction::ToggleFocus>)
          return "circle.lefthalf.filled"_symbol;
        else if constexpr (std::is_same_v<A, MenuAction::Quit>)
          return "xmark.circle"_symbol;
        else
          return std::nullopt;
      },
      action.value);
}

// Keep-awake modes, window arrangements and audio devices are indented one level under their
// header; every other action stays at 0.
int indentLevel(const MenuAction& action) {
  const bool picksAValue = action.is<MenuAction::SetKeepAwake>() || action.is<MenuAction::Arrange>() ||
                           action.is<MenuAction::SetAudioOutput>() || action.is<MenuAction::SetAudioInput>();
  return picksAValue ? 1 : 0;
}

// For example, the title "Fill" with the shortcut "⌃⌥F" gives "(⌃⌥F) Fill"; an empty shortcut
// still leaves the empty brackets in front.
std::string shortcutTitle(const std::string& title, const std::string& shortcut) {
  return "(" + shortcut + ") " + title;
}

// The three kinds with an on state become check lines, and actions keep their shortcut when they
// have one. Headers stay headers, info and status rows become plain text, and any other
// alternative prints as a separator.
platform::MenuTextRow textRow(const MenuRow& row) {
  using platform::MenuTextRow;
  return std::visit(
      [](const auto& r) -> MenuTextRow {
        using R = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<R, MenuRow::Toggle> || std::is_same_v<R, MenuRow::Checkbox> ||
                      std::is_same_v<R, MenuRow::ToggleWithLevel>)
          return MenuTextRow::check(r.title, r.isOn);
        else if constexpr (std::is_same_v<R, MenuRow::ActionWithShortcut>)
          return MenuTextRow::action(r.title, r.shortcut);
        else if constexpr (std::is_same_v<R, MenuRow::Action>)
          return MenuTextRow::action(r.title);
        else if constexpr (std::is_same_v<R, MenuRow::Header>)
          return MenuTextRow::header(r.text);
        else if constexpr (std::is_same_v<R, MenuRow::Info> || std::is_same_v<R, MenuRow::Status>)
          return MenuTextRow::text(r.text);
        else
          return MenuTextRow::separator();
      },
      row.value);
}

}  // namespace pommelbox::MenuBuilder
