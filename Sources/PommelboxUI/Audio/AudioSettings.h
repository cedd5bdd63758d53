#pragma once
// The output hot key's switch in the standard domain, read once when made:
//
//   "audio.outputShortcutEnabled"  loose Boolean, default off
//
// The key itself is kept by ProShortcutStore ("proShortcut.audioOutput").
// Nothing is announced: the controller publishes the switch as set, also
// when the defaults refuse to keep it.

#include <memory>

#include "Platform/Foundation/Setting.h"

namespace platform {
class DefaultsDomain;
}

namespace pommelbox {

struct AudioSettings {
  static constexpr const char* enabledKey = "audio.outputShortcutEnabled";

  // Reads; writes nothing.
  explicit AudioSettings(const std::shared_ptr<platform::DefaultsDomain>& defaults);

  platform::Setting<bool> storedEnabled;
};

}  // namespace pommelbox
