#pragma once
// Decides whether a key event completes one of a fixed set of shortcut keys,
// and claims the auto-repeats and the key-up of every key-down it claimed,
// so that no application sees half of a shortcut.

#include <cstdint>
#include <optional>
#include <vector>

#include "PommelboxCore/Keys/ShortcutKey.h"

namespace pommelbox {

struct ShortcutInput {
  enum class Kind : std::uint8_t { keyDown, keyUp };

  Kind kind = Kind::keyDown;
  std::uint16_t keyCode = 0;
  std::uint64_t flags = 0;
  bool isRepeat = false;
  bool synthetic = false;

  bool operator==(const ShortcutInput&) const = default;
};

struct ShortcutDecision {
  bool consume = false;
  std::optional<ShortcutKey> fire;  // the shortcut this key-down completed

  static const ShortcutDecision passThrough;
  bool operator==(const ShortcutDecision&) const = default;
};

inline const ShortcutDecision ShortcutDecision::passThrough{};

class ShortcutMatcher {
 public:
  explicit ShortcutMatcher(const std::vector<ShortcutKey>& shortcuts);

  ShortcutDecision handle(const ShortcutInput& input);
  void reset() { consumed_.clear(); }

  const std::vector<ShortcutKey>& shortcuts() const { return shortcuts_; }
  bool isConsumed(std::uint16_t keyCode) const;

 private:
  bool eraseConsumed(std::uint16_t keyCode);

  std::vector<ShortcutKey> shortcuts_;  // without duplicates
  // Only key codes of the shortcuts ever get in, so the capacity reserved at
  // creation is never outgrown and the tap callback never allocates.
  std::vector<std::uint16_t> consumed_;
};

}  // namespace pommelbox
