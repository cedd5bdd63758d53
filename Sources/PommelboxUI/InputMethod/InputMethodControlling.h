#pragma once
// What the app and the input-method section ask of the app's side of its
// Korean input method: its readiness and last known state (the status
// item's badge), its set-up, the status menu's section and what its rows
// do. Its change announcements refresh the status item, the settings
// window and the onboarding. InputMethodController is the app's.

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/Foundation/Published.h"
#include "PommelboxCore/PommelIMEBridge.h"
#include "PommelboxCore/PommelIMEInstaller.h"
#include "PommelboxUI/StatusMenu/MenuState.h"
#include "PommelboxUI/StatusMenu/StatusBadge.h"

namespace pommelbox {

class InputMethodControlling : public platform::ObservableObject {
 public:
  // How far set-up has got: not running, waiting for the system, or left to
  // the user.
  enum class SetupPhase : std::uint8_t { idle, working, needsManual };

  // Carried, installed, and enabled as an input source.
  virtual PommelIMEInstaller::Status status() const = 0;
  // The carried copy's version differs from the installed one's.
  virtual bool updateAvailable() const = 0;
  virtual SetupPhase setupPhase() const = 0;
  // What the input method last broadcast; none until it has told anything.
  virtual const std::optional<PommelIMEBridge::State>& state() const = 0;
  // A localised message about set-up or installing; none when there is none.
  virtual const std::optional<std::string>& notice() const = 0;
  // The current input source is the input method.
  virtual bool isCurrent() const = 0;
  // The status menu's section; none when the app carries no input method, or
  // while a ready one has not told its state.
  virtual std::optional<IMEMenuState> menuState() const = 0;

  // Recomputes the status; a deep refresh also asks the input method.
  virtual void refresh(bool deep) = 0;
  // Makes the source the input method's primary one.
  virtual void selectPrimary(const std::string& sourceID) = 0;
  virtual void setAutoConvert(bool on) = 0;
  // Installs and enables the input method.
  virtual void setUp() = 0;
  // Reinstalls or updates the carried copy.
  virtual void install() = 0;
  // Makes the input method the current input source.
  virtual void selectIME() = 0;
  virtual void openKeyboardSettings() = 0;

  // How the menu bar shows `sourceID` when it is the input method's own:
  // labelled after the language it types, once it has told it, and
  // badged with its two languages while it is ready as well; none for any
  // other source.
  std::optional<std::string> sourceLabel(const std::string& sourceID) const;
  std::optional<StatusBadge> sourceBadge(const std::string& sourceID) const;
};

}  // namespace pommelbox
