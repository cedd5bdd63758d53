// Routing key events: the two tap entry points. Both run inside a tap
// callback, so they touch only in-memory tables, the clock and the
// secure-input state, and queue what they recognise.

#include "PommelboxCore/Engine/DiagnosticsRecorder.h"
#include "PommelboxCore/Engine/EngineCoordinator.h"
#include "PommelboxCore/System/SecureInput.h"

namespace pommelbox {

namespace {

std::size_t modifierSlot(ModifierKey key) { return static_cast<std::size_t>(key); }

}  // namespace

void EngineCoordinator::recordVerdict(const KeyEvent& event, KeyVerdict verdict) {
  if (isRefeeding_ || !diagnostics_ || !diagnostics_->isRecording()) return;
  diagnostics_->record(DiagnosticKind::key(event.kind, event.held, verdict), clock_());
}

void EngineCoordinator::process(RawEvent raw) {
  if (state_ != EngineState::running() || raw.synthetic) return;
  // The active tap strips a held switch-on-press key from what applications
  // see; putting its bits back keeps the normaliser from dropping the key.
  if (!pressActive_.empty() && raw.type != RawEventType::flagsChanged) raw.flags |= flagsFor(pressActive_);
  // A capture starts the normaliser afresh, so it never hears of a press key
  // held across the capture's start or end being let go; the flags still do.
  if (!pressActive_.empty() && raw.type == RawEventType::flagsChanged) {
    setPressActive(EventNormalizer::notReleased(pressActive_, raw.flags));
  }

  const std::optional<KeyEvent> normalized = normalizer_.normalize(raw);
  if (!normalized) return;
  const KeyEvent& event = *normalized;

  if (captureHandler_ && !lapseCaptureIfExpired()) {
    captureTrigger(event);
    return;
  }
  if (event.kind.isModifier()) setPressActive(pressActive_ & event.held);
  if (applyPressRules(event)) return;
  applyTapRules(event);
}

// While a capture runs, every event goes to the capture machine and no rule
// fires; the first modifier tap it recognises ends the capture.
inline void EngineCoordinator::captureTrigger(const KeyEvent& event) {
  recordVerdict(event, KeyVerdict::captured);
  const auto decision = captureMachine_.handle(event, false);
  if (decision.kind() == KeyStateMachine::Decision::Case::passThrough) return;
  const CaptureHandler handler = std::move(captureHandler_);
  captureHandler_ = nullptr;
  normalizer_.reset();
  machine_.reset();
  handler(decision.key());
}

// A switch-on-press key switches when it goes down alone and stays in the
// press state until it goes up. Answers whether the event was taken here; a
// press key going down with another modifier held goes on to the tap rules.
inline bool EngineCoordinator::applyPressRules(const KeyEvent& event) {
  if (pressKeys_.empty() || !event.kind.isModifier()) return false;
  const ModifierKey key = event.kind.key();
  if (!pressKeys_.contains(key)) return false;
  ModifierSet active = pressActive_;
  if (event.kind.kind() == KeyEventKind::Case::modifierDown) {
    ModifierSet others = event.held;
    others.erase(key);
    if (pressActive_.contains(key) || !others.empty()) return false;
    recordVerdict(event, KeyVerdict::switchRequested);
    active.insert(key);
    setPressActive(active);
    enqueue(pressRules_[modifierSlot(key)]);
    return true;
  }
  active.erase(key);
  setPressActive(active);
  recordVerdict(event, KeyVerdict::passed);
  return true;
}

// Modifier taps, suppressed when secure input was on at the press or is on at
// the release.
inline void EngineCoordinator::applyTapRules(const KeyEvent& event) {
  using Case = KeyEventKind::Case;
  const Case kind = event.kind.kind();
  bool suppress = false;
  if (kind == Case::modifierDown) {
    const ModifierKey key = event.kind.key();
    if (rulesByKey_[modifierSlot(key)] && secureInput_->isEnabled()) {
      secureAtDown_.insert(key);
    } else {
      secureAtDown_.erase(key);
    }
  } else if (kind == Case::modifierUp) {
    const ModifierKey key = event.kind.key();
    suppress = secureInput_->isEnabled() || secureAtDown_.contains(key);
    secureAtDown_.erase(key);
  }

  const auto decision = machine_.handle(event, suppress);
  switch (decision.kind()) {
    case KeyStateMachine::Decision::Case::switchTriggered:
      recordVerdict(event, KeyVerdict::switchRequested);
      if (const RulePtr& rule = rulesByKey_[modifierSlot(decision.key())]) enqueue(rule);
      break;
    case KeyStateMachine::Decision::Case::switchSuppressed:
      recordVerdict(event, KeyVerdict::suppressed);
      if (const RulePtr& rule = rulesByKey_[modifierSlot(decision.key())]) {
        deliver(EngineEvent{EngineEvent::SwitchSuppressed{rule->id, SuppressReason::secureInput}});
      }
      break;
    case KeyStateMachine::Decision::Case::passThrough: recordVerdict(event, KeyVerdict::passed); break;
  }
}

bool EngineCoordinator::processShortcut(const ShortcutInput& input) {
  if (state_ != EngineState::running() || shortcutStatus_ != ShortcutStatus::running) return false;
  if (input.synthetic) return false;
  // A capture whose deadline passed is over here too, or the tap would keep
  // passing every shortcut until some modifier event came by to end it.
  if (captureHandler_ && !lapseCaptureIfExpired()) return false;

  ShortcutMatcher* matcher = &shortcutMatcher_;
  if (frontmostRemoteKind_ && skipsLocalSwitchInRemoteApps_) {
    if (*frontmostRemoteKind_ == RemoteApps::Kind::remoteScreen || !guestKeyEnabled_) return false;
    matcher = &guestShortcutMatcher_;
  }

  const ShortcutDecision decision =
      matcher->handle(ShortcutInput{input.kind, input.keyCode, input.flags, input.isRepeat, false});
  const bool down = input.kind == ShortcutInput::Kind::keyDown;
  if (decision.consume) {
    if (diagnostics_) {
      diagnostics_->record(
          DiagnosticKind::key(down ? KeyEventKind::keyDown() : KeyEventKind::keyUp(), heldFromFlags(input.flags),
                              decision.fire ? KeyVerdict::shortcutFired : KeyVerdict::shortcutConsumed),
          clock_());
    }
    // Fed through the listen path so that the swallowed key still spoils a
    // pending modifier tap, without a second verdict.
    isRefeeding_ = true;
    process(RawEvent{down ? RawEventType::keyDown : RawEventType::keyUp, 0, input.flags, clock_(), false});
    isRefeeding_ = false;
  }
  if (decision.fire) {
    if (const RulePtr* rule = shortcutRule(*decision.fire)) enqueue(*rule);
  }
  return decision.consume;
}

}  // namespace pommelbox
