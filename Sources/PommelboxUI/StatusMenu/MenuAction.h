#pragma once
// What a clicked row of the status menu asks for. The status item hands it
// to the status menu's model, whose one part that claims it carries it out
// (MenuPart.h). A plain toggle of the options section asks through
// ToggleOption, named by the row's id, so that a part adds one without a
// case here.

#include <string>
#include <string_view>
#include <variant>

#include "PommelboxCore/Pro/KeepAwakeSession.h"
#include "PommelboxCore/Pro/WindowAction.h"

namespace pommelbox {

namespace menu_actions {

// Starts that keep-awake mode, or stops keep-awake when it is the running one.
struct SetKeepAwake {
  static constexpr std::string_view name = "setKeepAwake";
  KeepAwakeMode mode = KeepAwakeMode::off;
  bool operator==(const SetKeepAwake&) const = default;
};
struct SetFocusDim {
  static constexpr std::string_view name = "setFocusDim";
  double level = 0;
  bool operator==(const SetFocusDim&) const = default;
};
// Moves or resizes the front window.
struct Arrange {
  static constexpr std::string_view name = "arrange";
  WindowAction action = WindowAction::leftHalf;
  bool operator==(const Arrange&) const = default;
};
struct SetAudioOutput {
  static constexpr std::string_view name = "setAudioOutput";
  std::string uid;
  bool operator==(const SetAudioOutput&) const = default;
};
struct SetAudioInput {
  static constexpr std::string_view name = "setAudioInput";
  std::string uid;
  bool operator==(const SetAudioInput&) const = default;
};
// Makes the input source the input method's primary one.
struct SetIMEPrimary {
  static constexpr std::string_view name = "setIMEPrimary";
  std::string sourceId;
  bool operator==(const SetIMEPrimary&) const = default;
};

struct ToggleEngine {
  static constexpr std::string_view name = "toggleEngine";
  bool operator==(const ToggleEngine&) const = default;
};
struct OpenSettings {
  static constexpr std::string_view name = "openSettings";
  bool operator==(const OpenSettings&) const = default;
};
struct OpenBugReport {
  static constexpr std::string_view name = "openBugReport";
  bool operator==(const OpenBugReport&) const = default;
};
struct OpenFeedback {
  static constexpr std::string_view name = "openFeedback";
  bool operator==(const OpenFeedback&) const = default;
};
// The Input Monitoring page of System Settings.
struct OpenPrivacySettings {
  static constexpr std::string_view name = "openPrivacySettings";
  bool operator==(const OpenPrivacySettings&) const = default;
};
struct OpenAccessibilitySettings {
  static constexpr std::string_view name = "openAccessibilitySettings";
  bool operator==(const OpenAccessibilitySettings&) const = default;
};
struct ToggleKeepAwakeDisplaySleep {
  static constexpr std::string_view name = "toggleKeepAwakeDisplaySleep";
  bool operator==(const ToggleKeepAwakeDisplaySleep&) const = default;
};
struct ToggleKeepAwakeLidSleep {
  static constexpr std::string_view name = "toggleKeepAwakeLidSleep";
  bool operator==(const ToggleKeepAwakeLidSleep&) const = default;
};
struct ToggleFocus {
  static constexpr std::string_view name = "toggleFocus";
  bool operator==(const ToggleFocus&) const = default;
};
// The input method's automatic English/Korean conversion.
struct ToggleIMEAutoConvert {
  static constexpr std::string_view name = "toggleIMEAutoConvert";
  bool operator==(const ToggleIMEAutoConvert&) const = default;
};
// Installs and sets up the input method.
struct SetUpIME {
  static constexpr std::string_view name = "setUpIME";
  bool operator==(const SetUpIME&) const = default;
};
// Makes the input method the current input source.
struct SelectIME {
  static constexpr std::string_view name = "selectIME";
  bool operator==(const SelectIME&) const = default;
};
// Flips the toggle row of that id in the options section, which one part
// adds (MenuPart::toggles).
struct ToggleOption {
  static constexpr std::string_view name = "toggleOption";
  std::string id;
  bool operator==(const ToggleOption&) const = default;
};
struct Quit {
  static constexpr std::string_view name = "quit";
  bool operator==(const Quit&) const = default;
};

}  // namespace menu_actions

struct MenuAction {
  using SetKeepAwake = menu_actions::SetKeepAwake;
  using SetFocusDim = menu_actions::SetFocusDim;
  using Arrange = menu_actions::Arrange;
  using SetAudioOutput = menu_actions::SetAudioOutput;
  using SetAudioInput = menu_actions::SetAudioInput;
  using SetIMEPrimary = menu_actions::SetIMEPrimary;
  using ToggleEngine = menu_actions::ToggleEngine;
  using OpenSettings = menu_actions::OpenSettings;
  using OpenBugReport = menu_actions::OpenBugReport;
  using OpenFeedback = menu_actions::OpenFeedback;
  using OpenPrivacySettings = menu_actions::OpenPrivacySettings;
  using OpenAccessibilitySettings = menu_actions::OpenAccessibilitySettings;
  using ToggleKeepAwakeDisplaySleep = menu_actions::ToggleKeepAwakeDisplaySleep;
  using ToggleKeepAwakeLidSleep = menu_actions::ToggleKeepAwakeLidSleep;
  using ToggleFocus = menu_actions::ToggleFocus;
  using ToggleIMEAutoConvert = menu_actions::ToggleIMEAutoConvert;
  using SetUpIME = menu_actions::SetUpIME;
  using SelectIME = menu_actions::SelectIME;
  using ToggleOption = menu_actions::ToggleOption;
  using Quit = menu_actions::Quit;

  std::variant<SetKeepAwake, SetFocusDim, Arrange, SetAudioOutput, SetAudioInput, SetIMEPrimary, ToggleEngine,
               OpenSettings, OpenBugReport, OpenFeedback, OpenPrivacySettings, OpenAccessibilitySettings,
               ToggleKeepAwakeDisplaySleep, ToggleKeepAwakeLidSleep, ToggleFocus, ToggleIMEAutoConvert, SetUpIME,
               SelectIME, ToggleOption, Quit>
      value;

  template <class T>
  const T* as() const {
    return std::get_if<T>(&value);
  }
  template <class T>
  bool is() const {
    return std::holds_alternative<T>(value);
  }

  bool operator==(const MenuAction&) const = default;
};

// The action as a report names it: "toggleEngine", "toggleOption cat".
std::string name(const MenuAction& action);

}  // namespace pommelbox
