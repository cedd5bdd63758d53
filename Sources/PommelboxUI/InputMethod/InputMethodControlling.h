#pragma once
// What the app and the input-method section ask of the app's side of its
// Korean input method: its readiness and last known state (the status
// item's badge), its set-up, the status menu's section and what its rows
// do, besides what the onboarding asks of it. Its change announcements
// refresh the status item, the settings window and the onboarding.
// InputMethodController is the app's.

#include <optional>
#include <string>

#include "PommelboxCore/IMEBridge/PommelIMEBridge.h"
#include "PommelboxCore/IMEBridge/PommelIMEInstaller.h"
#include "PommelboxUI/Onboarding/InputMethodSetupControlling.h"
#include "PommelboxUI/StatusMenu/MenuState.h"
#include "PommelboxUI/StatusMenu/StatusBadge.h"

namespace pommelbox {

// Its status, set-up phase, notice, being current, set-up and the keyboard
// settings are the onboarding's (InputMethodSetupControlling).
class InputMethodControlling : public InputMethodSetupControlling {
 public:
  // The carried copy's version differs from the installed one's.
  virtual bool updateAvailable() const = 0;
  // What the input method last broadcast; none until it has told anything.
  virtual const std::optional<PommelIMEBridge::State>& state() const = 0;
  // The status menu's section; none when the app carries no input method, or
  // while a ready one has not told its state.
  virtual std::optional<IMEMenuState> menuState() const = 0;

  // Recomputes the status; a deep refresh also asks the input method.
  virtual void refresh(bool deep) = 0;
  // Makes the source the input method's primary one.
  virtual void selectPrimary(const std::string& sourceID) = 0;
  virtual void setAutoConvert(bool on) = 0;
  // Reinstalls or updates the carried copy.
  virtual void install() = 0;
  // Makes the input method the current input source.
  virtual void selectIME() = 0;

  // How the menu bar shows `sourceID` when it is the input method's own:
  // labelled after the language it types, once it has told it, and
  // badged with its two languages while it is ready as well; none for any
  // other source.
  std::optional<std::string> sourceLabel(const std::string& sourceID) const;
  std::optional<StatusBadge> sourceBadge(const std::string& sourceID) const;
};

}  // namespace pommelbox
