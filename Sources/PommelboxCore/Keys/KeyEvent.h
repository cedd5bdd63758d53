#pragma once
// What the listen-only tap hands on (RawEvent) and what the normaliser makes
// of it (KeyEvent).

#include <cstdint>

#include "PommelboxCore/Keys/ModifierKey.h"

namespace pommelbox {

enum class RawEventType : std::uint8_t { flagsChanged, keyDown, keyUp, mouseDown };

struct RawEvent {
  RawEventType type = RawEventType::keyDown;
  std::uint16_t keyCode = 0;  // the key of a flagsChanged event; 0 for the other types
  std::uint64_t flags = 0;
  double timestamp = 0;    // system uptime when the tap received the event
  bool synthetic = false;  // carries this process's own marker
};

// modifierDown/modifierUp carry their key; the other kinds carry none.
class KeyEventKind {
 public:
  enum class Case : std::uint8_t { modifierDown, modifierUp, keyDown, keyUp, mouseDown };

  static constexpr KeyEventKind modifierDown(ModifierKey k) { return {Case::modifierDown, k}; }
  static constexpr KeyEventKind modifierUp(ModifierKey k) { return {Case::modifierUp, k}; }
  static constexpr KeyEventKind keyDown() { return {Case::keyDown, ModifierKey::leftCommand}; }
  static constexpr KeyEventKind keyUp() { return {Case::keyUp, ModifierKey::leftCommand}; }
  static constexpr KeyEventKind mouseDown() { return {Case::mouseDown, ModifierKey::leftCommand}; }

  constexpr Case kind() const { return case_; }
  // The key of a modifierDown/modifierUp; meaningless for the other kinds.
  constexpr ModifierKey key() const { return key_; }
  constexpr bool isModifier() const { return case_ == Case::modifierDown || case_ == Case::modifierUp; }

  constexpr bool operator==(const KeyEventKind& o) const {
    return case_ == o.case_ && (!isModifier() || key_ == o.key_);
  }

 private:
  constexpr KeyEventKind(Case c, ModifierKey k) : case_(c), key_(k) {}
  Case case_;
  ModifierKey key_;
};

struct KeyEvent {
  KeyEventKind kind = KeyEventKind::keyDown();
  ModifierSet held;  // the modifier keys held after this event
  double timestamp = 0;

  bool operator==(const KeyEvent&) const = default;
};

}  // namespace pommelbox
