#pragma once
// What a clicked row of the status menu asks for. The status item hands it
// to the status menu's model, whose one part that claims it carries it out
// (MenuPart.h).

#include <string>
#include <variant>

#include "PommelboxCore/Pro/KeepAwakeSession.h"
#include "PommelboxCore/Pro/WindowAction.h"

namespace pommelbox {

namespace menu_actions {

// Starts that keep-awake mode, or stops keep-awake when it is the running one.
struct SetKeepAwake {
  KeepAwakeMode mode = KeepAwakeMode::off;
  bool operator==(const SetKeepAwake&) const = default;
};
struct SetFocusDim {
  double level = 0;
  bool operator==(const SetFocusDim&) const = default;
};
// Moves or resizes the front window.
struct Arrange {
  WindowAction action = WindowAction::leftHalf;
  bool operator==(const Arrange&) const = default;
};
struct SetAudioOutput {
  std::string uid;
  bool operator==(const SetAudioOutput&) const = default;
};
struct SetAudioInput {
  std::string uid;
  bool operator==(const SetAudioInput&) const = default;
};
// Makes the input source the input method's primary one.
struct SetIMEPrimary {
  std::string sourceId;
  bool operator==(const SetIMEPrimary&) const = default;
};

struct ToggleEngine {
  bool operator==(const ToggleEngine&) const = default;
};
struct ToggleLaunchAtLogin {
  bool operator==(const ToggleLaunchAtLogin&) const = default;
};
// F1, F2 ... as standard function keys or as special keys.
struct ToggleFunctionKeys {
  bool operator==(const ToggleFunctionKeys&) const = default;
};
struct ToggleCat {
  bool operator==(const ToggleCat&) const = default;
};
struct OpenSettings {
  bool operator==(const OpenSettings&) const = default;
};
struct OpenBugReport {
  bool operator==(const OpenBugReport&) const = default;
};
struct OpenFeedback {
  bool operator==(const OpenFeedback&) const = default;
};
// The Input Monitoring page of System Settings.
struct OpenPrivacySettings {
  bool operator==(const OpenPrivacySettings&) const = default;
};
struct OpenAccessibilitySettings {
  bool operator==(const OpenAccessibilitySettings&) const = default;
};
struct ToggleKeepAwakeDisplaySleep {
  bool operator==(const ToggleKeepAwakeDisplaySleep&) const = default;
};
struct ToggleKeepAwakeLidSleep {
  bool operator==(const ToggleKeepAwakeLidSleep&) const = default;
};
struct ToggleFocus {
  bool operator==(const ToggleFocus&) const = default;
};
struct ToggleWindowsKeys {
  bool operator==(const ToggleWindowsKeys&) const = default;
};
// The input method's automatic English/Korean conversion.
struct ToggleIMEAutoConvert {
  bool operator==(const ToggleIMEAutoConvert&) const = default;
};
// Installs and sets up the input method.
struct SetUpIME {
  bool operator==(const SetUpIME&) const = default;
};
// Makes the input method the current input source.
struct SelectIME {
  bool operator==(const SelectIME&) const = default;
};
struct Quit {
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
  using ToggleLaunchAtLogin = menu_actions::ToggleLaunchAtLogin;
  using ToggleFunctionKeys = menu_actions::ToggleFunctionKeys;
  using ToggleCat = menu_actions::ToggleCat;
  using OpenSettings = menu_actions::OpenSettings;
  using OpenBugReport = menu_actions::OpenBugReport;
  using OpenFeedback = menu_actions::OpenFeedback;
  using OpenPrivacySettings = menu_actions::OpenPrivacySettings;
  using OpenAccessibilitySettings = menu_actions::OpenAccessibilitySettings;
  using ToggleKeepAwakeDisplaySleep = menu_actions::ToggleKeepAwakeDisplaySleep;
  using ToggleKeepAwakeLidSleep = menu_actions::ToggleKeepAwakeLidSleep;
  using ToggleFocus = menu_actions::ToggleFocus;
  using ToggleWindowsKeys = menu_actions::ToggleWindowsKeys;
  using ToggleIMEAutoConvert = menu_actions::ToggleIMEAutoConvert;
  using SetUpIME = menu_actions::SetUpIME;
  using SelectIME = menu_actions::SelectIME;
  using Quit = menu_actions::Quit;

  std::variant<SetKeepAwake, SetFocusDim, Arrange, SetAudioOutput, SetAudioInput, SetIMEPrimary, ToggleEngine,
               ToggleLaunchAtLogin, ToggleFunctionKeys, ToggleCat, OpenSettings, OpenBugReport, OpenFeedback,
               OpenPrivacySettings, OpenAccessibilitySettings, ToggleKeepAwakeDisplaySleep, ToggleKeepAwakeLidSleep,
               ToggleFocus, ToggleWindowsKeys, ToggleIMEAutoConvert, SetUpIME, SelectIME, Quit>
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

}  // namespace pommelbox
