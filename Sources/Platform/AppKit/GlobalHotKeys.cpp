/*
 * Keeps the hot keys' registrations and handler chain in a State shared between the object and its
 * pending deliveries. registerHotKey masks the modifiers and refuses a combination that is
 * registered here or marked as held elsewhere. Control::press finds the registration and posts a
 * delivery to the loop that holds only a weak link to the State, so a delivery runs nothing once
 * the hot keys are destroyed. deliver walks a copy of the handler chain from the last installed
 * handler to the first. The Control members read and set State for tests.
 */
#include "Platform/AppKit/GlobalHotKeys.h"
#include "Platform/AppKit/GlobalHotKeysControl.h"

#include <algorithm>
#include <utility>

namespace platform {

struct GlobalHotKeys::State {
  std::vector<HotKey> hotKeys;    // registration order
  std::vector<Handler> handlers;  // installation order
  std::vector<Combination> heldElsewhere;
  // One counter numbers both hot keys and handlers, so no reference is reused, and it starts at 1
  // because a zero reference means none.
  std::uint64_t nextRef = 1;
  std::optional<EventStatus> installFailure;
  // When set, every event delivered afterwards fails reads of its hot-key id with this status.
  std::optional<EventStatus> readFailure;
  std::optional<Control::Delivery> lastDelivery;

  // A combination counts as held when a registration here or the held-elsewhere list has it.
  bool isHeld(Combination combination) const {
    const bool here =
        std::any_of(hotKeys.begin(), hotKeys.end(), [&](const HotKey& k) { return k.combination == combination; });
    return here || std::find(heldElsewhere.begin(), heldElsewhere.end(), combination) != heldElsewhere.end();
  }
  bool remove(EventHandlerRef ref) {
    return std::erase_if(handlers, [&](const Handler& h) { return h.ref == ref; }) != 0;
  }
  const Handler* handler(EventHandlerRef ref) const {
    const auto it = std::find_if(handlers.begin(), handlers.end(), [&](const Handler& h) { return h.ref == ref; });
    return it == handlers.end() ? nullptr : &*it;
  }
};

namespace {

// Drops bits outside the four masks so they cannot split one combination in two: command | 0x0001
// gives 0x0100.
constexpr std::uint32_t masked(std::uint32_t modifiers) { return modifiers & hot_key_modifiers::all; }

}  // namespace

EventStatus HotKeyEvent::getParameter(FourCharCode name, FourCharCode type, HotKeyID& out) const {
  // The name and type are checked before the read failure, so a wrong name answers
  // parameterNotFound even when reads are set to fail.
  if (name != directObjectParameter || type != hotKeyIDType) return event_status::parameterNotFound;
  if (readStatus_ != event_status::noError) return readStatus_;
  out = hotKeyID_;
  return event_status::noError;
}

GlobalHotKeys::GlobalHotKeys(WeakRunLoop mainLoop)
    : loop_(mainLoop), state_(std::make_shared<State>()), control_(std::make_unique<Control>(*this)) {}
GlobalHotKeys::~GlobalHotKeys() = default;

GlobalHotKeys::Registration GlobalHotKeys::registerHotKey(std::uint16_t keyCode, std::uint32_t modifiers, HotKeyID id,
                                                          EventTargetRef target) {
  if (target != applicationEventTarget()) return {event_status::parameterError, {}};
  const Combination combination{keyCode, masked(modifiers)};
  if (state_->isHeld(combination)) return {event_status::hotKeyExists, {}};
  // The counter only moves on success, so a refused registration uses up no reference.
  const HotKeyRef ref{state_->nextRef++};
  state_->hotKeys.push_back({ref, combination, id});
  return {event_status::noError, ref};
}

EventStatus GlobalHotKeys::unregisterHotKey(HotKeyRef ref) {
  const auto removed = std::erase_if(state_->hotKeys, [&](const HotKey& k) { return k.ref == ref; });
  return removed == 0 ? event_status::hotKeyInvalid : event_status::noError;
}

GlobalHotKeys::Installation GlobalHotKeys::installEventHandler(EventTargetRef target, EventHandler handler,
                                                               std::vector<EventTypeSpec> types) {
  // A bad target or empty handler answers parameterError even while an install failure is set.
  if (target != applicationEventTarget() || !handler) return {event_status::parameterError, {}, {}};
  if (state_->installFailure) return {*state_->installFailure, {}, {}};
  const EventHandlerRef ref{state_->nextRef++};
  state_->handlers.push_back({ref, std::move(handler), std::move(types)});
  // The token holds a weak link, so it may outlive the hot keys; dropping it after
  // removeEventHandler finds nothing and does nothing.
  return {event_status::noError, ref, Subscription([weak = std::weak_ptr(state_), ref] {
            if (const auto state = weak.lock()) state->remove(ref);
          })};
}

EventStatus GlobalHotKeys::removeEventHandler(EventHandlerRef ref) {
  return state_->remove(ref) ? event_status::noError : event_status::parameterError;
}

void GlobalHotKeys::deliver(State& state, HotKeyID id) {
  // The read failure is taken when the delivery runs, not when the key was pressed.
  const HotKeyEvent event(hotKeyPressedEvent, id, state.readFailure.value_or(event_status::noError));
  // Handlers may install and remove handlers (their own included) while
  // they run: walk a copy of the chain as it stood, and skip whatever has
  // been removed since.
  const std::vector<Handler> chain = state.handlers;
  Control::Delivery delivery{id, {}};
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    // Checked against the live chain, so a handler removed by an earlier one in this delivery is
    // skipped; one installed meanwhile is not in the copy.
    if (state.handler(it->ref) == nullptr) continue;
    if (std::find(it->types.begin(), it->types.end(), event.type()) == it->types.end()) continue;
    const EventStatus status = it->handler(event);
    delivery.answers.push_back({it->ref, status});
    // Any status other than notHandled, errors included, ends the delivery.
    if (status != event_status::notHandled) break;
  }
  // Replaced on each delivery, even one that no handler answered (empty answers).
  state.lastDelivery = std::move(delivery);
}

bool GlobalHotKeys::Control::press(std::uint16_t keyCode, std::uint32_t modifiers) {
  const Combination combination{keyCode, masked(modifiers)};
  // Only this process's registrations answer a press; held-elsewhere combinations return false.
  const auto& hotKeys = hotKeys_.state_->hotKeys;
  const auto it =
      std::find_if(hotKeys.begin(), hotKeys.end(), [&](const HotKey& k) { return k.combination == combination; });
  if (it == hotKeys.end()) return false;
  // The id is captured now, so unregistering before the loop runs still delivers this press.
  hotKeys_.loop_.post([weak = std::weak_ptr(hotKeys_.state_), id = it->id] {
    if (const auto state = weak.lock()) deliver(*state, id);
  });
  return true;
}

void GlobalHotKeys::Control::setHeldElsewhere(std::uint16_t keyCode, std::uint32_t modifiers, bool held) {
  const Combination combination{keyCode, masked(modifiers)};
  auto& elsewhere = hotKeys_.state_->heldElsewhere;
  // Erasing first keeps the list free of duplicates when the same combination is marked twice.
  std::erase(elsewhere, combination);
  if (held) elsewhere.push_back(combination);
}

void GlobalHotKeys::Control::setInstallFailure(std::optional<EventStatus> status) {
  hotKeys_.state_->installFailure = status;
}

void GlobalHotKeys::Control::setReadFailure(std::optional<EventStatus> status) {
  hotKeys_.state_->readFailure = status;
}

std::vector<GlobalHotKeys::Control::Registered> GlobalHotKeys::Control::registered() const {
  std::vector<Registered> out;
  out.reserve(hotKeys_.state_->hotKeys.size());
  for (const auto& k : hotKeys_.state_->hotKeys) out.push_back({k.combination.keyCode, k.combination.modifiers, k.id});
  return out;
}

std::vector<EventHandlerRef> GlobalHotKeys::Control::handlers() const {
  std::vector<EventHandlerRef> out;
  const auto& handlers = hotKeys_.state_->handlers;
  out.reserve(handlers.size());
  // Listed in delivery order, the last installed first.
  for (auto it = handlers.rbegin(); it != handlers.rend(); ++it) out.push_back(it->ref);
  return out;
}

std::optional<GlobalHotKeys::Control::Delivery> GlobalHotKeys::Control::lastDelivery() const {
  return hotKeys_.state_->lastDelivery;
}

}  // namespace platform
