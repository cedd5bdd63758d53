#pragma once
// Registers global hot keys for one owner. Each owner has a registrar of its
// own, so that unregistering all of one touches no other owner's keys.
// Owners never unregister a single key: to change their keys they
// unregister all and register the whole set again. Throws nothing: a refused
// registration answers none.

#include <functional>
#include <optional>

#include "PommelboxCore/Keys/ShortcutKey.h"

namespace pommelbox {

class HotKeyRegistering {
 public:
  virtual ~HotKeyRegistering() = default;
  // The key's id, or none when the system refuses the registration (for
  // instance when the combination is taken). The handler runs on the main
  // thread on every press.
  [[nodiscard]] virtual std::optional<int> registerHotKey(const ShortcutKey& key, std::function<void()> handler) = 0;
  // Removes every hot key this registrar registered.
  virtual void unregisterAll() = 0;
};

// Registers nothing, so no handler ever runs: for code that must touch
// nothing of the system, such as a test.
class NoHotKeys final : public HotKeyRegistering {
 public:
  [[nodiscard]] std::optional<int> registerHotKey(const ShortcutKey&, std::function<void()>) override {
    return std::nullopt;
  }
  void unregisterAll() override {}
};

}  // namespace pommelbox
