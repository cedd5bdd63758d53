#pragma once
// Recognises a tap of one modifier key: pressed while no other modifier is
// held, released within the tap limit, with no key, mouse button or other
// modifier pressed in between.

#include <array>
#include <cstdint>
#include <optional>

#include "PommelboxCore/Keys/KeyEvent.h"
#include "PommelboxCore/Keys/ModifierKey.h"

namespace pommelbox {

class KeyStateMachine {
 public:
  class Decision {
   public:
    enum class Case : std::uint8_t { switchTriggered, switchSuppressed, passThrough };

    static constexpr Decision switchTriggered(ModifierKey k) { return {Case::switchTriggered, k}; }
    static constexpr Decision switchSuppressed(ModifierKey k) { return {Case::switchSuppressed, k}; }
    static constexpr Decision passThrough() { return {Case::passThrough, ModifierKey::leftCommand}; }

    constexpr Case kind() const { return case_; }
    // The tapped key; meaningless for passThrough.
    constexpr ModifierKey key() const { return key_; }

    constexpr bool operator==(const Decision& o) const {
      return case_ == o.case_ && (case_ == Case::passThrough || key_ == o.key_);
    }

   private:
    constexpr Decision(Case c, ModifierKey k) : case_(c), key_(k) {}
    Case case_;
    ModifierKey key_;
  };

  // What is known of one watched trigger key that is down.
  struct State {
    enum class Case : std::uint8_t { pending, combination };
    Case kind = Case::pending;
    double start = 0;  // the press time of a pending key

    static constexpr State pending(double start) { return {Case::pending, start}; }
    static constexpr State combination() { return {Case::combination, 0}; }
    constexpr bool operator==(const State& o) const {
      return kind == o.kind && (kind == Case::combination || start == o.start);
    }
  };

  KeyStateMachine(ModifierSet triggers, double tapMax) : triggers_(triggers), tapMax_(tapMax) {}

  // `suppressSwitch` is read only when a tap is recognised.
  Decision handle(const KeyEvent& event, bool suppressSwitch);
  void reset();

  ModifierSet triggers() const { return triggers_; }
  double tapMax() const { return tapMax_; }
  // The state of a trigger key that is down and watched; none otherwise.
  std::optional<State> state(ModifierKey key) const;
  bool isIdle() const { return watched_.empty(); }

 private:
  void reconcile(const KeyEvent& event);
  void demotePending(std::optional<ModifierKey> except);

  ModifierSet triggers_;
  double tapMax_;
  // The keys with an entry, and the entries themselves indexed by key: a
  // dictionary over at most eight keys without touching the heap.
  ModifierSet watched_;
  std::array<State, 8> states_{};
};

}  // namespace pommelbox
