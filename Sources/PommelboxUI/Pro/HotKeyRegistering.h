#pragma once
// Registers global hot keys. Each feature has its own registrar, so that
// unregistering all of one touches no other feature's keys.

#include <cstdint>
#include <functional>
#include <optional>

#include "PommelboxCore/ShortcutKey.h"

namespace pommelbox {

class HotKeyRegistering {
 public:
  virtual ~HotKeyRegistering() = default;
  // None when the system refuses the registration (for instance when the
  // combination is taken). The handler runs on the main thread on every press.
  virtual std::optional<std::uint32_t> registerHotKey(const ShortcutKey& key, std::function<void()> handler) = 0;
  // Removes every hot key this registrar registered.
  virtual void unregisterAll() = 0;
};

}  // namespace pommelbox
