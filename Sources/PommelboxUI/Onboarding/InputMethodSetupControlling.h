#pragma once
// What the onboarding's last step asks of an input method: whether it is
// ready and in use, how far its set-up has got, a message about it, and the
// two buttons. Its change announcements rebuild the step. The input
// method's own controller implements it (InputMethodControlling).

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/Foundation/Published.h"
#include "PommelboxCore/IMEBridge/PommelIMEInstaller.h"

namespace pommelbox {

class InputMethodSetupControlling : public platform::ObservableObject {
 public:
  // How far set-up has got: not running, waiting for the system, or left to
  // the user.
  enum class SetupPhase : std::uint8_t { idle, working, needsManual };

  // Carried, installed, and enabled as an input source.
  virtual PommelIMEInstaller::Status status() const = 0;
  virtual SetupPhase setupPhase() const = 0;
  // A localised message about set-up or installing; none when there is none.
  virtual const std::optional<std::string>& notice() const = 0;
  // The current input source is the input method.
  virtual bool isCurrent() const = 0;

  // Installs and enables the input method.
  virtual void setUp() = 0;
  virtual void openKeyboardSettings() = 0;
};

}  // namespace pommelbox
