#pragma once
// A snapshot of everything the status menu shows, taken by the status
// menu's model each time the menu opens, each module's part filling in its
// own fields; the menu builder turns it into rows. Plain values, built
// whole and never stored.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PommelboxCore/Audio/AudioState.h"
#include "PommelboxCore/Pro/KeepAwakeSession.h"
#include "PommelboxCore/Pro/ScrollDirection.h"
#include "PommelboxCore/Pro/WindowAction.h"
#include "PommelboxUI/L10n/L10nKey.h"
#include "PommelboxUI/StatusMenu/StatusLine.h"

namespace pommelbox {

// The input-method section.
struct IMEMenuState {
  // An input source the input method can use as its primary one.
  struct Choice {
    std::string id;
    std::string name;
    bool isOn = false;  // the primary source now
    bool operator==(const Choice&) const = default;
  };

  bool autoConvert = false;  // English/Korean words are converted automatically
  std::vector<Choice> choices;
  bool isCurrent = false;   // the current input source is the input method
  bool offerSetUp = false;  // the input method is not ready; the menu offers to set it up

  bool operator==(const IMEMenuState&) const = default;
};

// The tools section: keep-awake, focus dimming, scroll direction and window
// layouts.
struct ProMenuState {
  KeepAwakeMode keepAwakeMode = KeepAwakeMode::off;  // off when no session runs
  std::optional<std::string> keepAwakeRemaining;     // the time left; none when nothing counts down
  std::optional<std::string> windowNotice;           // the last window action's problem
  bool focusEnabled = false;
  double focusDim = 0;  // within MenuBuilder::focusLevelRange
  // The compact symbol text of each window action's hot key.
  std::map<WindowAction, std::string> windowShortcuts;
  bool keepAwakeAllowsDisplaySleep = false;
  bool keepAwakeAllowsLidSleep = false;
  ScrollDirection scrollMouse = ScrollDirection::system;
  ScrollDirection scrollTrackpad = ScrollDirection::system;

  bool operator==(const ProMenuState&) const = default;
};

// A plain toggle row of the options section, as a part adds it
// (MenuPart::toggles).
struct MenuOption {
  std::string id;  // what its row's action names (MenuAction::ToggleOption)
  L10n::Key title{};
  std::string symbol;  // the symbol in front of the row; empty: none
  int rank = 0;        // its place in the section: lower first
  bool isOn = false;

  bool operator==(const MenuOption&) const = default;
};

struct MenuState {
  std::optional<IMEMenuState> ime;  // none: no input-method section
  bool engineEnabled = false;
  StatusLine status = StatusLine::starting;
  std::optional<std::string> currentInputName;  // none when unknown
  std::vector<std::string> ruleLines;           // one per rule, in rule order
  std::optional<ProMenuState> pro;              // none: no tools section
  std::optional<AudioState> audio;              // none: no audio section
  // The options section's rows, as the parts added them; none: no options
  // section.
  std::vector<MenuOption> options;

  // Whether the option `id` is on; none when no part adds it.
  std::optional<bool> option(std::string_view id) const {
    for (const MenuOption& o : options)
      if (o.id == id) return o.isOn;
    return std::nullopt;
  }

  bool operator==(const MenuState&) const = default;
};

}  // namespace pommelbox
