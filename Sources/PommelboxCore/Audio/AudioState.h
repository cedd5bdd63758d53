#pragma once
// The audio hardware as the rest of the app sees it: devices by their
// persistent UID, and a snapshot of all of them with the current defaults.

#include <optional>
#include <string>
#include <vector>

namespace pommelbox {

struct AudioDevice {
  std::string uid;  // persistent across unplugging; how everything refers to a device
  std::string name;
  bool hasOutput = false;
  bool hasInput = false;
  bool operator==(const AudioDevice&) const = default;
};

struct AudioState {
  std::vector<AudioDevice> devices;  // in the system's order
  std::optional<std::string> defaultOutputUID;
  std::optional<std::string> defaultInputUID;

  static const AudioState& empty();

  // Devices with output (input), in the file browser's name order; devices
  // with equal names keep their order in `devices`.
  std::vector<AudioDevice> outputs() const;
  std::vector<AudioDevice> inputs() const;
  // The output after the default one in `outputs()`, wrapping round; the
  // first output when the default is not among them; none when there is no
  // output or the default is the only one.
  std::optional<AudioDevice> nextOutput() const;

  bool operator==(const AudioState&) const = default;
};

}  // namespace pommelbox
