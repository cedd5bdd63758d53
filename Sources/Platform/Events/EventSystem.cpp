/*
 * Plays the session event system. A shared core holds the tap chain, which stays sorted by tap
 * location, together with permission switches, flag states and records for tests. Events enter
 * through `postHardware` or `post` and walk the chain in `advance`. Listen-only taps get queued
 * copies. The first active tap that sees an event holds it in its inbox until its run-loop source
 * calls `service`, which runs the callback and resumes the walk after that tap. Events that pass
 * the last tap reach `deliver`, which records them and feeds the delivery observers. Taps and
 * timers keep only weak pointers to the core.
 */
#include "Platform/Events/EventSystem.h"
#include "Platform/Events/EventSystemControl.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>

namespace platform {

namespace {

// The two disable notices: they carry an empty event and are never held.
bool isPseudo(EventType type) {
  return type == EventType::tapDisabledByTimeout || type == EventType::tapDisabledByUserInput;
}

}  // namespace

struct EventSystemCore : std::enable_shared_from_this<EventSystemCore> {
  WeakRunLoop loop;
  std::vector<std::shared_ptr<EventTapPort>> chain;  // valid taps in the order they see events
  bool listenAccess = true;
  // Whether `requestListenEventAccess` grants access when asked.
  bool grantsOnRequest = true;
  // Counts only requests made while access was missing.
  int requests = 0;
  bool secureInput = false;
  bool tapsRefused = false;
  bool activeTapsRefused = false;
  bool sourcesRefused = false;
  // When set, the number of keyboard-event creations left to succeed.
  std::optional<int> creationBudget;
  // Seconds of run-loop time a tap callback may take before the tap is disabled.
  double callbackTimeout = 1.0;
  // Set from hardware flagsChanged events as they enter the chain.
  std::uint64_t hidFlags = 0;
  // Set only when a flagsChanged event reaches the applications, so one that a tap drops leaves it
  // unchanged.
  std::uint64_t combinedFlags = 0;
  // When the last hardware event of each type came, by its raw type.
  std::unordered_map<std::uint32_t, double> lastSeen;
  // Every event that reached the applications, in order; `posted` keeps posts exactly as given.
  std::vector<Event> delivered;
  std::vector<EventSystem::Control::Posted> posted;

  // Who watches events reach the applications (the simulated front
  // application's text field among them).
  struct DeliveryObserver {
    std::function<void(const Event&)> observe;
    // Observers whose flag is false are skipped without being removed.
    std::atomic<bool> active{true};
  };
  // Only the observer list is locked; `toObserve` and `observing` are used without it.
  std::mutex mutex;  // guards deliveryObservers
  std::vector<std::shared_ptr<DeliveryObserver>> deliveryObservers;
  std::deque<Event> toObserve;
  bool observing = false;

  double now() const { return loop.now(); }

  // Answers `chain.size()` for a tap that is not in the chain, for example one already
  // invalidated; callers compare against the size.
  std::size_t indexOf(const EventTapPort* tap) const {
    for (std::size_t i = 0; i < chain.size(); ++i) {
      if (chain[i].get() == tap) return i;
    }
    return chain.size();
  }

  // Tap locations are compared in enum order, so an event entering at a later location skips the
  // earlier taps. Pseudo-types have no mask bit and never pass here. Secure input hides key downs
  // and ups but not flagsChanged.
  bool sees(const EventTapPort& tap, const Event& event, TapLocation entry) const {
    if (!tap.isEnabled() || tap.location() < entry) return false;
    if ((tap.mask() & maskBit(event.type())) == 0) return false;
    if (secureInput && (event.type() == EventType::keyDown || event.type() == EventType::keyUp)) return false;
    return true;
  }

  static void signal(EventTapPort& tap) {
    if (auto source = tap.source_.lock()) source->signal();
  }

  // Carries the event along the chain from `start`: copies to listen-only
  // taps, a stop at the first active tap that sees it or still holds an
  // earlier event, else on to the applications.
  void advance(Event event, std::size_t start, TapLocation entry) {
    for (std::size_t i = start; i < chain.size(); ++i) {
      EventTapPort& tap = *chain[i];
      const bool seen = sees(tap, event, entry);
      // An event the tap does not see still waits behind the ones it holds:
      // passing them here would reorder what the later taps see.
      const bool behindHeld = tap.holding_ > 0 && tap.location() >= entry;
      // Example: a tap holds one event and a key event outside its mask arrives. That event is
      // queued unseen behind the held one, `holding_` becomes 2, and it moves on only after the
      // first one has been serviced.
      if (!seen && !behindHeld) continue;
      const EventType type = event.type();
      // The copy leaves `event` intact, and `continue` lets later taps see it as well.
      if (tap.options() == TapOptions::listenOnly) {
        tap.inbox_.push_back({event, type, entry, false});
        signal(tap);
        continue;
      }
      // The event is moved into the inbox, and returning stops the walk; `service` resumes it from
      // the next tap. The `seen` flag lets `service` skip the callback for events queued only to
      // keep their order.
      tap.inbox_.push_back({std::move(event), type, entry, true, seen});
      ++tap.holding_;
      signal(tap);
      return;
    }
    deliver(std::move(event));
  }

  void deliver(Event event) {
    if (event.type() == EventType::flagsChanged) combinedFlags = event.flags();
    delivered.push_back(event);
    // What an observer causes waits until every observer has seen the event
    // that caused it, so that all of them see events in the same order.
    toObserve.push_back(std::move(event));
    // An event delivered from inside an observer is appended and drained by the outer loop. This
    // happens only after the current event has reached every observer.
    if (observing) return;
    observing = true;
    while (!toObserve.empty()) {
      const Event next = std::move(toObserve.front());
      toObserve.pop_front();
      std::vector<std::shared_ptr<DeliveryObserver>> observers;
      {
        std::lock_guard lock(mutex);
        // The list is copied under the lock, so observers registered during the loop first see the
        // next event.
        observers = deliveryObservers;
      }
      for (const auto& o : observers) {
        if (o->active) o->observe(next);
      }
    }
    observing = false;
  }

  // An invalidated tap gets no notice. The notice is queued unheld, so nothing waits behind it.
  // When re-enabling is not allowed, later `enable(true)` calls are ignored.
  void disable(EventTapPort& tap, EventType reason, bool allowReenable) {
    if (!tap.valid_) return;
    tap.enabled_ = false;
    tap.reenableRefused_ = !allowReenable;
    tap.inbox_.push_back({Event(), reason, TapLocation::hid, false});
    signal(tap);
  }

  void postHardware(Event event) {
    // A zero timestamp is replaced with the loop's time before it is recorded as the type's last
    // sighting.
    if (event.timestamp() == 0) event.setTimestamp(now());
    lastSeen[static_cast<std::uint32_t>(event.type())] = event.timestamp();
    if (event.type() == EventType::flagsChanged) hidFlags = event.flags();
    advance(std::move(event), 0, TapLocation::hid);
  }
};

// MARK: EventTapPort

EventTapPort::EventTapPort(PrivateTag, std::weak_ptr<EventSystemCore> core, TapLocation location, TapOptions options,
                           EventMask mask, TapCallback callback)
    : core_(std::move(core)), location_(location), options_(options), mask_(mask), callback_(std::move(callback)) {}

EventTapPort::~EventTapPort() = default;

// Runs only once, guarded by `valid_`. `self` keeps the tap alive after the chain drops its
// reference.
void EventTapPort::invalidate() {
  if (!valid_) return;
  valid_ = false;
  enabled_ = false;
  if (auto source = source_.lock()) source->invalidate();
  auto core = core_.lock();
  if (!core) return;
  auto self = shared_from_this();
  const std::size_t index = core->indexOf(this);
  // After the erase, `index` names the tap that followed, so held events resume there. Queued
  // copies and notices are discarded.
  if (index < core->chain.size()) core->chain.erase(core->chain.begin() + static_cast<std::ptrdiff_t>(index));
  // What the tap still held goes on as if it had passed it.
  std::deque<Pending> held;
  held.swap(inbox_);
  holding_ = 0;
  // Events are resumed in their inbox order: if the first one stops at a later active tap, the
  // next one queues behind it there, so order is kept.
  for (Pending& p : held) {
    if (p.held) core->advance(std::move(p.event), index, p.entry);
  }
}

void EventTapPort::enable(bool on) {
  if (!valid_) return;
  // Once re-enabling is refused, only disabling still works.
  if (on && reenableRefused_) return;
  enabled_ = on;
}

std::shared_ptr<RunLoopSource> EventTapPort::addToRunLoop(WeakRunLoop loop, const RunLoopMode& mode) {
  auto core = core_.lock();
  if (!core || core->sourcesRefused || !valid_) return nullptr;
  // The source holds the tap weakly, so it does not keep the tap alive.
  auto source = loop.addSource(
      [weak = weak_from_this()] {
        if (auto tap = weak.lock()) tap->service();
      },
      mode);
  source_ = source;
  // Events queued before the source existed are announced at once.
  if (!inbox_.empty()) source->signal();
  return source;
}

void EventTapPort::service() {
  auto core = core_.lock();
  if (!core) return;
  // Keeps the tap alive through callbacks that may drop the last outside reference.
  auto self = shared_from_this();
  // Events queued by a callback are drained in the same call.
  while (!inbox_.empty()) {
    Pending p = std::move(inbox_.front());
    inbox_.pop_front();
    if (isPseudo(p.type)) {
      if (callback_) callback_(p.type, p.event);
      continue;
    }
    // Copies and notices ignore the callback's result. Copies stop reaching the callback once the
    // tap is invalidated.
    if (!p.held) {
      if (valid_ && callback_) callback_(p.type, p.event);
      continue;
    }
    TapResult result = TapResult::pass;
    const std::size_t before = core->indexOf(this);
    // An unseen or disabled event passes without a callback. A slow callback still has its result
    // applied; the tap is disabled only afterwards.
    if (p.seen && isEnabled() && callback_) {
      const double started = core->now();
      result = callback_(p.type, p.event);
      if (core->now() - started > core->callbackTimeout) {
        core->disable(*this, EventType::tapDisabledByTimeout, true);
      }
    }
    // Counted through its callback, so that nothing overtakes the event while
    // the callback runs; an invalidation in the callback cleared the count.
    if (holding_ > 0) --holding_;
    if (result == TapResult::drop) continue;
    const std::size_t after = core->indexOf(this);
    // If the tap is still in the chain, the walk resumes after it. If a callback removed it, the
    // walk resumes at its old index, clamped to the chain's size. Example: the tap at index 2
    // invalidates itself, so `after` is the size, and the walk resumes at index 2, which now holds
    // the tap that followed it.
    const std::size_t next = after < core->chain.size() ? after + 1 : std::min(before, core->chain.size());
    core->advance(std::move(p.event), next, p.entry);
  }
}

// MARK: EventSystem

EventSystem::EventSystem(WeakRunLoop loop) : EventSystem(loop, Options{}) {}

EventSystem::EventSystem(WeakRunLoop loop, Options options)
    : core_(std::make_shared<EventSystemCore>()), control_(std::make_unique<Control>(core_)) {
  core_->loop = loop;
  core_->tapsRefused = options.tapsRefused;
  core_->activeTapsRefused = options.activeTapsRefused;
}

EventSystem::~EventSystem() {
  // Iterates over a copy, because each `invalidate` erases the tap from the chain.
  for (const auto& tap : std::vector(core_->chain)) tap->invalidate();
}

double EventSystem::uptime() const { return core_->now(); }

WeakRunLoop EventSystem::runLoop() const { return core_->loop; }

std::shared_ptr<EventTapPort> EventSystem::createTap(TapLocation location, TapPlacement placement, TapOptions options,
                                                     EventMask mask, TapCallback callback) {
  // Every tap needs listen access; active taps also respect their own refusal switch.
  if (core_->tapsRefused || !core_->listenAccess) return nullptr;
  if (options == TapOptions::active && core_->activeTapsRefused) return nullptr;
  auto tap =
      std::make_shared<EventTapPort>(EventTapPort::PrivateTag{}, core_, location, options, mask, std::move(callback));
  auto& chain = core_->chain;
  auto it = chain.begin();
  // Keeps the chain sorted by location. Example: with locations [hid, session], a new session tap
  // goes to index 1 with headInsert and to index 2 otherwise.
  if (placement == TapPlacement::headInsert) {
    while (it != chain.end() && (*it)->location() < location) ++it;
  } else {
    while (it != chain.end() && (*it)->location() <= location) ++it;
  }
  chain.insert(it, tap);
  return tap;
}

std::optional<Event> EventSystem::createKeyboardEvent(const EventSourceHandle* source, std::uint16_t keyCode,
                                                      bool down) {
  // Example: a budget of 2 lets two creations succeed. The third fails and clears the budget, and
  // the creations after it succeed again.
  if (core_->creationBudget) {
    if (*core_->creationBudget <= 0) {
      core_->creationBudget.reset();
      return std::nullopt;
    }
    --*core_->creationBudget;
  }
  // With no source, the private state answers flags 0.
  const EventSourceStateID state = source != nullptr ? source->state : EventSourceStateID::privateState;
  Event event = Event::keyboard(keyCode, down, flagsState(state), core_->now());
  // A user data of 0 is not written; an absent field reads 0 anyway.
  if (source != nullptr && source->userData != 0)
    event.setIntegerField(EventField::eventSourceUserData, source->userData);
  return event;
}

// Recorded before the timestamp is filled in. Only taps at or after `location` see the event, and
// neither `lastSeen` nor `hidFlags` changes.
void EventSystem::post(TapLocation location, const Event& event) {
  core_->posted.push_back({location, event});
  Event copy = event;
  if (copy.timestamp() == 0) copy.setTimestamp(core_->now());
  core_->advance(std::move(copy), 0, location);
}

std::uint64_t EventSystem::flagsState(EventSourceStateID state) const {
  switch (state) {
    case EventSourceStateID::hidSystem: return core_->hidFlags;
    case EventSourceStateID::combinedSession: return core_->combinedFlags;
    case EventSourceStateID::privateState: break;
  }
  return 0;
}

bool EventSystem::preflightListenEventAccess() const { return core_->listenAccess; }

// Requests are counted only while access is missing.
bool EventSystem::requestListenEventAccess() {
  if (!core_->listenAccess) {
    ++core_->requests;
    if (core_->grantsOnRequest) core_->listenAccess = true;
  }
  return core_->listenAccess;
}

bool EventSystem::isSecureEventInputEnabled() const { return core_->secureInput; }

// The state is ignored. Types never seen answer `neverSeen`, and recorded times in the future
// clamp to age 0.
double EventSystem::secondsSinceLastEvent(EventSourceStateID /*state*/, EventType type) const {
  const auto it = core_->lastSeen.find(static_cast<std::uint32_t>(type));
  if (it == core_->lastSeen.end()) return neverSeen;
  return std::max(0.0, core_->now() - it->second);
}

// MARK: Control

void EventSystem::Control::postHardware(Event event) { core_->postHardware(std::move(event)); }

void EventSystem::Control::keyDown(std::uint16_t keyCode, std::uint64_t flags, std::u16string text, bool autorepeat) {
  Event event = Event::keyboard(keyCode, true, flags);
  if (autorepeat) event.setIntegerField(EventField::keyboardAutorepeat, 1);
  event.setUnicodeString(std::move(text));
  postHardware(std::move(event));
}

void EventSystem::Control::keyUp(std::uint16_t keyCode, std::uint64_t flags) {
  postHardware(Event::keyboard(keyCode, false, flags));
}

void EventSystem::Control::flagsChanged(std::uint16_t keyCode, std::uint64_t flags) {
  Event event(EventType::flagsChanged, flags);
  event.setIntegerField(EventField::keyboardKeycode, keyCode);
  postHardware(std::move(event));
}

void EventSystem::Control::mouseDown(std::int64_t button, std::uint64_t flags) {
  // Button 0 gives a left down and 1 a right down; any other number gives otherMouseDown, and the
  // field keeps the number.
  const EventType type = button == 0   ? EventType::leftMouseDown
                         : button == 1 ? EventType::rightMouseDown
                                       : EventType::otherMouseDown;
  Event event(type, flags);
  event.setIntegerField(EventField::mouseButtonNumber, button);
  postHardware(std::move(event));
}

// A time in the past fires at once. The core is held weakly, so a timer that outlives the system
// posts nothing, and a zero timestamp is filled in when the timer fires.
void EventSystem::Control::scheduleHardware(double at, Event event) {
  std::weak_ptr<EventSystemCore> weak = core_;
  core_->loop.addTimer(
      std::max(0.0, at - core_->now()), false,
      [weak, event] {
        if (auto core = weak.lock()) core->postHardware(event);
      },
      RunLoop::commonModes);
}

void EventSystem::Control::disableTap(EventTapPort& tap, EventType reason, bool allowReenable) {
  core_->disable(tap, reason, allowReenable);
}

void EventSystem::Control::setCallbackTimeout(double seconds) { core_->callbackTimeout = seconds; }
// An age is stored as now minus the given seconds; no age makes the type never seen.
void EventSystem::Control::setEventAge(EventType type, std::optional<double> seconds) {
  const auto key = static_cast<std::uint32_t>(type);
  if (seconds)
    core_->lastSeen[key] = core_->now() - *seconds;
  else
    core_->lastSeen.erase(key);
}
void EventSystem::Control::setListenEventAccess(bool granted) { core_->listenAccess = granted; }
void EventSystem::Control::setGrantsOnRequest(bool grants) { core_->grantsOnRequest = grants; }
int EventSystem::Control::listenAccessRequests() const { return core_->requests; }
void EventSystem::Control::setSecureEventInput(bool on) { core_->secureInput = on; }
void EventSystem::Control::setTapCreationRefused(bool refused) { core_->tapsRefused = refused; }
void EventSystem::Control::setRunLoopSourceRefused(bool refused) { core_->sourcesRefused = refused; }
void EventSystem::Control::failEventCreation(std::optional<int> successes) { core_->creationBudget = successes; }
const std::vector<Event>& EventSystem::Control::delivered() const { return core_->delivered; }
void EventSystem::Control::clearDelivered() { core_->delivered.clear(); }

Subscription EventSystem::Control::observeDelivered(std::function<void(const Event&)> observer) {
  auto entry = std::make_shared<EventSystemCore::DeliveryObserver>();
  entry->observe = std::move(observer);
  {
    std::lock_guard lock(core_->mutex);
    core_->deliveryObservers.push_back(entry);
  }
  return observerRemoval(core_, &EventSystemCore::deliveryObservers, entry);
}
const std::vector<EventSystem::Control::Posted>& EventSystem::Control::posted() const { return core_->posted; }
// Answers a copy, so tests may invalidate taps while iterating over it.
std::vector<std::shared_ptr<EventTapPort>> EventSystem::Control::taps() const { return core_->chain; }

}  // namespace platform
