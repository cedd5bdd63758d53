#pragma once
// The keyboard input sources the switching model lists, and the current
// one. Both ask the system afresh at every call.

#include <optional>
#include <string>
#include <vector>

#include "PommelboxCore/InputSources/InputSourceInfo.h"

namespace pommelbox {

class InputSourceDirectory {
 public:
  virtual ~InputSourceDirectory() = default;
  // Enabled keyboard sources, in the system's order.
  virtual std::vector<InputSourceInfo> enabledSources() const = 0;
  // The selected keyboard source; none when there is none.
  virtual std::optional<std::string> currentID() const = 0;
};

}  // namespace pommelbox
