/*
 * Watches trigger modifier keys and decides whether each release ends a tap. Every event first
 * goes through reconcile(), then is handled by kind. A trigger press pending with its time, or a
 * combination if others are held. Any later press demotes other pending keys. The release of a
 * pending key within tapMax_ yields a switch decision.
 */
#include "PommelboxCore/Keys/KeyStateMachine.h"

namespace pommelbox {

namespace {
// This relies on ModifierKey values being 0 to 7 so they fit in states_.
constexpr std::size_t index(ModifierKey k) { return static_cast<std::size_t>(k); }
}  // namespace

std::optional<KeyStateMachine::State> KeyStateMachine::state(ModifierKey key) const {
  if (!watched_.contains(key)) return std::nullopt;
  return states_[index(key)];
}

// Only watched_ is cleared. The stale entries in states_ are never read, because every read checks
// watched_ first.
void KeyStateMachine::reset() { watched_ = {}; }

KeyStateMachine::Decision KeyStateMachine::handle(const KeyEvent& event, bool suppressSwitch) {
  // Stops watching keys whose release was missed, before the event is judged.
  reconcile(event);
  const ModifierKey key = event.kind.key();
  switch (event.kind.kind()) {
    case KeyEventKind::Case::modifierDown: {
      // Any modifier going down, trigger or not, spoils the other taps.
      demotePending(key);
      if (!triggers_.contains(key)) return Decision::passThrough();
      ModifierSet others = event.held;
      others.erase(key);
      // Pressing a trigger while another modifier is held can never become a tap, but it is still
      // watched until its release.
      states_[index(key)] = others.empty() ? State::pending(event.timestamp) : State::combination();
      watched_.insert(key);
      return Decision::passThrough();
    }
    case KeyEventKind::Case::keyUp:
      // Releasing a key pressed before the trigger does not spoil the tap.
      return Decision::passThrough();
    case KeyEventKind::Case::keyDown:
    case KeyEventKind::Case::mouseDown: demotePending(std::nullopt); return Decision::passThrough();
    case KeyEventKind::Case::modifierUp: {
      if (!triggers_.contains(key)) return Decision::passThrough();
      // A trigger whose press was never seen, for example after reset(), passes through when
      // released.
      if (!watched_.contains(key)) return Decision::passThrough();
      watched_.erase(key);
      const State s = states_[index(key)];
      if (s.kind == State::Case::combination) return Decision::passThrough();
      // With tapMax_ at 0.3, a press at 1.0 and a release at 1.3 is a tap, and a release at 1.31
      // is not. A negative elapsed time is never a tap.
      const double elapsed = event.timestamp - s.start;
      // Written so that a NaN elapsed time never counts as a tap.
      if (!(elapsed >= 0 && elapsed <= tapMax_)) return Decision::passThrough();
      return suppressSwitch ? Decision::switchSuppressed(key) : Decision::switchTriggered(key);
    }
  }
  return Decision::passThrough();
}

void KeyStateMachine::reconcile(const KeyEvent& event) {
  for (ModifierKey key : watched_) {
    const bool isItsRelease = event.kind == KeyEventKind::modifierUp(key);
    // A watched key missing from the held set is dropped unless this very event is its release.
    // The held set of a release no longer contains the released key.
    if (!isItsRelease && !event.held.contains(key)) watched_.erase(key);
  }
}

void KeyStateMachine::demotePending(std::optional<ModifierKey> except) {
  for (ModifierKey key : watched_) {
    // Passing none demotes every watched key. Passing a key spares only that key, so its own fresh
    // entry is set afterwards.
    if (except && *except == key) continue;
    states_[index(key)] = State::combination();
  }
}

}  // namespace pommelbox
