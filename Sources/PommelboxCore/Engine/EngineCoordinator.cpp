/*
 * Builds and runs the engine. create() makes it and only then installs tap callbacks that hold it
 * weakly. apply() turns a Config into per-key tap and press tables and a shortcut list, while
 * start(), stop() and the tap-disabled notices move the published state and bring the active tap
 * in line with it. Each state or status change, and each reset, is delivered as an EngineEvent to
 * the recorder and then to onEvent. Recognised rules are queued and drained later, one at a time,
 * through the injected scheduler, while tap callbacks and other main-queue work may run in
 * between.
 */
#include "PommelboxCore/Engine/EngineCoordinator.h"

#include <stdexcept>
#include <utility>
#include <vector>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "PommelboxCore/Engine/DiagnosticsRecorder.h"
#include "PommelboxCore/InputSources/InputSourceService.h"

namespace pommelbox {

namespace {

// Every modifier key. The capture machine watches all of them, while the rule machine only watches
// keys that have a tap rule.
constexpr ModifierSet allKeys() {
  ModifierSet all;
  for (ModifierKey k : allModifierKeys) all.insert(k);
  return all;
}

// The rule tables have 8 slots, so each ModifierKey value used here must be below 8.
std::size_t slot(ModifierKey key) { return static_cast<std::size_t>(key); }

}  // namespace

// weak_from_this only works once a shared_ptr owns the object, so the callbacks are installed
// after make_shared and not in the constructor.
std::shared_ptr<EngineCoordinator> EngineCoordinator::create(Dependencies dependencies) {
  auto engine = std::make_shared<EngineCoordinator>(PrivateTag{}, std::move(dependencies));
  engine->installCallbacks();
  return engine;
}

// Public only so make_shared can reach it; PrivateTag keeps other callers on create(), which
// installs the callbacks.
EngineCoordinator::EngineCoordinator(PrivateTag, Dependencies d)
    : source_(std::move(d.source)),
      shortcutSource_(std::move(d.shortcutSource)),
      service_(std::move(d.service)),
      secureInput_(std::move(d.secureInput)),
      guestKeySender_(std::move(d.guestKeySender)),
      tapMax_(d.tapMax),
      clock_(std::move(d.clock)),
      schedule_(std::move(d.schedule)),
      diagnostics_(std::move(d.diagnostics)),
      machine_({}, d.tapMax),
      captureMachine_(allKeys(), d.tapMax) {
  // An empty clock falls back to system uptime. A missing scheduler throws, because enqueue has no
  // other way to get the queue drained.
  if (!clock_) clock_ = platform::systemUptime;
  if (!schedule_) throw std::invalid_argument("the engine needs a main-queue scheduler");
  // Null unless the active tap also implements ModifierStripping. setPressActive then keeps its
  // stripped modifiers equal to pressActive_.
  stripping_ = dynamic_cast<ModifierStripping*>(shortcutSource_.get());
  // Rules recognised while a switch is being verified wait here; a handful
  // is plenty, and reserving keeps the tap callbacks off the heap.
  queue_.reserve(16);
}

EngineCoordinator::~EngineCoordinator() = default;

void EngineCoordinator::installCallbacks() {
  std::weak_ptr<EngineCoordinator> weak = weak_from_this();
  // Events arriving after the engine is gone are dropped.
  source_->onEvent = [weak](const RawEvent& raw) {
    if (auto engine = weak.lock()) engine->process(raw);
  };
  source_->onDisabled = [weak](bool reenabled) {
    if (auto engine = weak.lock()) engine->listenTapDisabled(reenabled);
  };
  if (shortcutSource_) {
    shortcutSource_->onInput = [weak](const ShortcutInput& input) {
      auto engine = weak.lock();
      // With no engine, a shortcut input is answered with false, so the tap does not swallow it.
      return engine ? engine->processShortcut(input) : false;
    };
    shortcutSource_->onDisabled = [weak](bool reenabled) {
      if (auto engine = weak.lock()) engine->activeTapDisabled(reenabled);
    };
  }
}

platform::Subscription EngineCoordinator::addIMELanguageToggle(std::function<bool()> toggle) {
  return addIMEAction(&EngineCoordinator::imeLanguageToggles_, std::move(toggle));
}

platform::Subscription EngineCoordinator::addIMESelect(std::function<bool()> select) {
  return addIMEAction(&EngineCoordinator::imeSelects_, std::move(select));
}

platform::Subscription EngineCoordinator::addIMEAction(IMEActions list, std::function<bool()> action) {
  // The list owns the action, and the subscription holds only weak pointers. Cancelling after the
  // engine or the entry is gone does nothing, and erase removes this entry by pointer identity.
  auto entry = std::make_shared<const std::function<bool()>>(std::move(action));
  (this->*list).push_back(entry);
  return platform::Subscription([weak = weak_from_this(), list, added = std::weak_ptr(entry)] {
    const auto engine = weak.lock();
    const auto gone = added.lock();
    if (engine && gone) std::erase(engine.get()->*list, gone);
  });
}

// MARK: Published state

bool EngineCoordinator::isCapturing() const {
  // A passed deadline reads as not capturing even while captureHandler_ is still set, until
  // lapseCaptureIfExpired clears it.
  return static_cast<bool>(captureHandler_) && clock_() <= captureDeadline_;
}

void EngineCoordinator::setDiagnostics(std::shared_ptr<DiagnosticsRecorder> recorder) {
  diagnostics_ = std::move(recorder);
}

void EngineCoordinator::setFrontmostRemoteKind(std::optional<RemoteApps::Kind> kind) {
  // An unchanged kind keeps matcher progress. A change resets both shortcut matchers, dropping any
  // partly matched shortcut.
  if (kind == frontmostRemoteKind_) return;
  frontmostRemoteKind_ = kind;
  resetShortcutMatchers();
}

void EngineCoordinator::setRemoteAppFrontmost(bool frontmost) {
  if (frontmost) {
    // Keeps a known remote kind, or else assumes remoteScreen. perform skips every rule under that
    // kind while skipsLocalSwitchInRemoteApps_ is set.
    setFrontmostRemoteKind(frontmostRemoteKind_.value_or(RemoteApps::Kind::remoteScreen));
  } else {
    setFrontmostRemoteKind(std::nullopt);
  }
}

void EngineCoordinator::setGuestPrimaryRuleId(std::optional<std::string> id) {
  guestPrimaryRuleId_ = std::move(id);
  rebuildGuestShortcutMatcher();
}

void EngineCoordinator::setState(EngineState state) {
  // Only a real change is delivered, so repeated calls send no event.
  if (state == state_) return;
  state_ = state;
  deliver(EngineEvent{EngineEvent::StateChanged{state}});
}

void EngineCoordinator::setShortcutStatus(ShortcutStatus status) {
  if (status == shortcutStatus_) return;
  shortcutStatus_ = status;
  deliver(EngineEvent{EngineEvent::ShortcutStatusChanged{status}});
}

void EngineCoordinator::setPressActive(ModifierSet keys) {
  if (keys == pressActive_) return;
  pressActive_ = keys;
  if (stripping_ != nullptr) stripping_->setStrippedModifiers(keys);
}

void EngineCoordinator::deliver(EngineEvent event) {
  // The recorder sees each event before onEvent, stamped with the engine's clock.
  if (diagnostics_) diagnostics_->record(DiagnosticKind::engine(event), clock_());
  if (onEvent_) onEvent_(event);
}

// MARK: Life cycle

void EngineCoordinator::start() {
  // A running engine is left alone. From stopped or degraded, a tap failure becomes degraded with
  // permissionMissing, and either way the active tap is then synced to the new state.
  if (state_ == EngineState::running()) return;
  try {
    source_->start();
    setState(EngineState::running());
  } catch (const TapFailure&) {
    // The app's permission retry calls start() again.
    setState(EngineState::degraded(DegradedReason::permissionMissing));
  }
  syncShortcutSource();
}

void EngineCoordinator::stop() {
  source_->stop();
  // Dropping the handler first means stop also ends any trigger capture.
  captureHandler_ = nullptr;
  reset(ResetReason::stopped);
  setState(EngineState::stopped());
  syncShortcutSource();
}

void EngineCoordinator::syncShortcutSource() {
  if (!shortcutSource_) return;
  // The active tap is needed only while running and while there is at least one shortcut rule or
  // one switch-on-press key.
  const bool needed = state_ == EngineState::running() && (!shortcutRules_.empty() || !pressKeys_.empty());
  if (needed) {
    if (shortcutStatus_ == ShortcutStatus::running) return;
    try {
      shortcutSource_->start();
      setShortcutStatus(ShortcutStatus::running);
    } catch (const TapFailure&) {
      setShortcutStatus(ShortcutStatus::unavailable);
    }
    return;
  }
  // Only a running tap is stopped, since an unavailable or notNeeded one was never started.
  if (shortcutStatus_ == ShortcutStatus::running) shortcutSource_->stop();
  resetShortcutMatchers();
  setShortcutStatus(ShortcutStatus::notNeeded);
}

void EngineCoordinator::retryShortcutIfNeeded() {
  if (shortcutStatus_ == ShortcutStatus::unavailable) syncShortcutSource();
}

void EngineCoordinator::listenTapDisabled(bool reenabled) {
  if (state_ != EngineState::running()) return;
  // A tap the system re-enabled keeps listening, but its key state may be stale, so it is only
  // reset. A tap left disabled degrades the engine and releases the active tap.
  if (reenabled) {
    reset(ResetReason::tapDisabled);
    return;
  }
  source_->stop();
  reset(ResetReason::tapDisabled);
  setState(EngineState::degraded(DegradedReason::tapDisabled));
  syncShortcutSource();
}

void EngineCoordinator::activeTapDisabled(bool reenabled) {
  resetShortcutMatchers();
  // Matchers are reset either way; only a tap still marked running is stopped and reported
  // unavailable.
  if (!reenabled && shortcutStatus_ == ShortcutStatus::running) {
    shortcutSource_->stop();
    setShortcutStatus(ShortcutStatus::unavailable);
  }
}

// MARK: Configuration

void EngineCoordinator::apply(const Config& config) {
  std::vector<RulePtr> enabled;
  for (const Rule& rule : config.rules) {
    // Each rule is copied into a shared pointer, so a queued or performing rule keeps its copy
    // after a later apply replaces the tables.
    if (rule.enabled) enabled.push_back(std::make_shared<const Rule>(rule));
  }

  std::array<RulePtr, 8> taps{};
  std::array<RulePtr, 8> presses{};
  ModifierSet pressKeys;
  for (const RulePtr& rule : enabled) {
    const ModifierKey* key = rule->trigger.tapKey();
    if (key == nullptr) continue;
    // The first enabled rule of a key wins, across both tables.
    if (taps[slot(*key)] || presses[slot(*key)]) continue;
    if (rule->switchOnPress) {
      presses[slot(*key)] = rule;
      pressKeys.insert(*key);
    } else {
      taps[slot(*key)] = rule;
    }
  }
  rulesByKey_ = std::move(taps);
  pressRules_ = std::move(presses);
  pressKeys_ = pressKeys;

  shortcutRules_.clear();
  std::vector<ShortcutKey> shortcuts;
  for (const RulePtr& rule : enabled) {
    const ShortcutKey* key = rule->trigger.shortcutKey();
    // A duplicate shortcut keeps the first enabled rule, because shortcutRule scans the list built
    // so far.
    if (key == nullptr || shortcutRule(*key) != nullptr) continue;
    shortcutRules_.emplace_back(*key, rule);
    shortcuts.push_back(*key);
  }
  shortcutMatcher_ = ShortcutMatcher(shortcuts);

  enabledRules_ = std::move(enabled);
  // The guest matcher is derived from enabledRules_, so it is rebuilt after that is replaced.
  rebuildGuestShortcutMatcher();

  ModifierSet triggers;
  for (ModifierKey k : allModifierKeys) {
    if (rulesByKey_[slot(k)]) triggers.insert(k);
  }
  // Only keys with a tap rule are given to the rule machine; keys with only a press rule are not.
  machine_ = KeyStateMachine(triggers, tapMax_);
  availableIDs_ = service_->availableSourceIDs();
  // Resetting after the tables change drops key state from the old configuration; the active tap
  // is then started or stopped for the new rules.
  reset(ResetReason::configChanged);
  syncShortcutSource();
}

void EngineCoordinator::refreshSources() { availableIDs_ = service_->availableSourceIDs(); }

// Linear scan. The returned pointer points into shortcutRules_ and is valid until that vector
// changes.
const EngineCoordinator::RulePtr* EngineCoordinator::shortcutRule(const ShortcutKey& key) const {
  for (const auto& [shortcut, rule] : shortcutRules_) {
    if (shortcut == key) return &rule;
  }
  return nullptr;
}

EngineCoordinator::RulePtr EngineCoordinator::guestPrimaryRule() const {
  if (guestPrimaryRuleId_) {
    for (const RulePtr& rule : enabledRules_) {
      if (rule->id == *guestPrimaryRuleId_) return rule;
    }
  }
  // Falls back to the first enabled rule when no id is set or the id names no enabled rule; it is
  // null only when no rule is enabled.
  return enabledRules_.empty() ? nullptr : enabledRules_.front();
}

void EngineCoordinator::rebuildGuestShortcutMatcher() {
  std::vector<ShortcutKey> shortcuts;
  // The guest matcher holds at most one shortcut: the primary rule's, when its trigger is a
  // shortcut.
  if (const RulePtr primary = guestPrimaryRule()) {
    if (const ShortcutKey* key = primary->trigger.shortcutKey()) shortcuts.push_back(*key);
  }
  guestShortcutMatcher_ = ShortcutMatcher(shortcuts);
}

void EngineCoordinator::resetShortcutMatchers() {
  shortcutMatcher_.reset();
  guestShortcutMatcher_.reset();
}

// MARK: Resets and capture

void EngineCoordinator::reset(ResetReason reason) {
  // Raising the counter lets a perform that spans this reset notice it and not store a pending
  // switch.
  ++resetCount_;
  normalizer_.reset();
  machine_.reset();
  captureMachine_.reset();
  resetShortcutMatchers();
  setPressActive({});
  queue_.clear();
  pending_.reset();
  secureAtDown_ = {};
  deliver(EngineEvent{EngineEvent::Reset{reason}});
}

void EngineCoordinator::handle(SystemEvent event) { reset(resetReason(event)); }

void EngineCoordinator::beginTriggerCapture(CaptureHandler handler) {
  beginTriggerCapture(defaultCaptureTimeout, std::move(handler));
}

void EngineCoordinator::beginTriggerCapture(double timeout, CaptureHandler handler) {
  // Replaces any running capture. A fresh capture machine, normalizer and emptied queue mean no
  // earlier input or queued rule carries into it.
  captureHandler_ = std::move(handler);
  captureDeadline_ = clock_() + timeout;
  captureMachine_ = KeyStateMachine(allKeys(), tapMax_);
  normalizer_.reset();
  queue_.clear();
}

void EngineCoordinator::cancelTriggerCapture() {
  if (!captureHandler_) return;
  captureHandler_ = nullptr;
  normalizer_.reset();
  machine_.reset();
}

bool EngineCoordinator::lapseCaptureIfExpired() {
  // Returns true only on the call that finds the deadline passed; it drops the handler and resets
  // the rule machine.
  if (!captureHandler_ || clock_() <= captureDeadline_) return false;
  captureHandler_ = nullptr;
  machine_.reset();
  return true;
}

// MARK: The queue

void EngineCoordinator::enqueue(const RulePtr& rule) {
  queue_.push_back(rule);
  // Only the first rule of a burst schedules a drain. Later ones join the queue that the scheduled
  // or running drain will reach.
  if (isDraining_) return;
  isDraining_ = true;
  schedule_([weak = weak_from_this()] {
    if (auto engine = weak.lock()) engine->drain();
  });
}

void EngineCoordinator::drain() {
  // Emptiness is checked on each pass because perform can spin the run loop, during which taps may
  // enqueue more rules or a reset may clear the queue.
  while (!queue_.empty()) {
    // Held for the whole perform: a reset or a new configuration arriving
    // while the switch is verified must not pull the rule from under it.
    const RulePtr rule = queue_.front();
    queue_.erase(queue_.begin());
    perform(*rule);
  }
  // Cleared only once the queue is empty; an enqueue during perform sees isDraining_ set and
  // relies on this loop to reach its rule.
  isDraining_ = false;
}

}  // namespace pommelbox
