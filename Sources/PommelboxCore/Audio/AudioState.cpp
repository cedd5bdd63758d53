/*
 * Filters the device snapshot into output or input lists ordered by localized name. It also picks
 * the output that follows the current default, for cycling through outputs. Each list call builds
 * a fresh sorted copy, so nextOutput works on exactly the order that outputs() returns.
 */
#include "PommelboxCore/Audio/AudioState.h"

#include <algorithm>

#include "Platform/Foundation/Collation.h"

namespace pommelbox {

namespace {

// Copies the devices that `keep` accepts and orders them with the platform's localized standard
// comparison; `devices` itself is left untouched.
template <class Keep>
std::vector<AudioDevice> sortedByName(const std::vector<AudioDevice>& devices, Keep keep) {
  std::vector<AudioDevice> picked;
  std::copy_if(devices.begin(), devices.end(), std::back_inserter(picked), keep);
  // A stable sort leaves equal names in list order, which is the tie-break.
  std::stable_sort(picked.begin(), picked.end(), [](const AudioDevice& a, const AudioDevice& b) {
    return platform::collation::localizedStandardCompare(a.name, b.name) < 0;
  });
  return picked;
}

}  // namespace

const AudioState& AudioState::empty() {
  static const AudioState state;
  return state;
}

std::vector<AudioDevice> AudioState::outputs() const {
  return sortedByName(devices, [](const AudioDevice& d) { return d.hasOutput; });
}

std::vector<AudioDevice> AudioState::inputs() const {
  return sortedByName(devices, [](const AudioDevice& d) { return d.hasInput; });
}

std::optional<AudioDevice> AudioState::nextOutput() const {
  const std::vector<AudioDevice> list = outputs();
  if (list.empty()) return std::nullopt;
  if (defaultOutputUID) {
    auto it = std::find_if(list.begin(), list.end(), [&](const AudioDevice& d) { return d.uid == *defaultOutputUID; });
    if (it != list.end()) {
      // When the default is the only output there is nothing to switch to, so the result is none
      // rather than the same device.
      if (list.size() == 1) return std::nullopt;
      const auto i = static_cast<std::size_t>(it - list.begin());
      // With the default at index 2 of 3 outputs, (2 + 1) % 3 = 0, which wraps back to the first.
      return list[(i + 1) % list.size()];
    }
  }
  // Reached when there is no default or its UID is not among the outputs.
  return list.front();
}

}  // namespace pommelbox
