#pragma once
// What the app model asks of the app's side of its Korean input method: its
// readiness and last known state (the status item's badge), the status
// menu's section and what its rows do. Its change announcements reach the
// model's own observers.

#include <optional>
#include <string>

#include "Platform/Foundation/Published.h"
#include "PommelboxCore/PommelIMEBridge.h"
#include "PommelboxCore/PommelIMEInstaller.h"
#include "PommelboxUI/MenuState.h"

namespace pommelbox {

class InputMethodControlling : public platform::ObservableObject {
 public:
  // Carried, installed, and enabled as an input source.
  virtual PommelIMEInstaller::Status installerStatus() const = 0;
  // What the input method last broadcast; none until it has told anything.
  virtual std::optional<PommelIMEBridge::State> state() const = 0;
  // The status menu's section; none when the app carries no input method, or
  // while a ready one has not told its state.
  virtual std::optional<IMEMenuState> menuState() const = 0;
  // Makes the source the input method's primary one.
  virtual void selectPrimary(const std::string& sourceID) = 0;
  virtual void setAutoConvert(bool on) = 0;
  // Installs and enables the input method.
  virtual void setUp() = 0;
  // Makes the input method the current input source.
  virtual void selectIME() = 0;
};

}  // namespace pommelbox
