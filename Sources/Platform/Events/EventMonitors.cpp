/*
 * Keeps the monitors of both scopes in one vector in installation order, and delivers events to
 * them through the Control face. Every delivery first updates the pointer state. It then copies
 * the scope's monitors into a snapshot and checks each entry against the live vector before
 * calling it. Tokens come from a per-instance counter starting at 1.
 */
#include "Platform/Events/EventMonitors.h"
#include "Platform/Events/EventMonitorsControl.h"

#include <algorithm>

#include "Platform/Foundation/MainThread.h"

namespace platform {

EventMonitors::EventMonitors() : control_(std::make_unique<Control>(*this)) {}
EventMonitors::~EventMonitors() = default;

std::optional<EventMonitorToken> EventMonitors::addGlobalMonitor(EventMask mask, GlobalHandler handler) {
  return add(EventMonitorScope::global, mask, std::move(handler), {});
}

std::optional<EventMonitorToken> EventMonitors::addLocalMonitor(EventMask mask, LocalHandler handler) {
  return add(EventMonitorScope::local, mask, {}, std::move(handler));
}

std::optional<EventMonitorToken> EventMonitors::add(EventMonitorScope scope, EventMask mask, GlobalHandler global,
                                                    LocalHandler local) {
  assertMainThread("EventMonitors: adding a monitor");
  // Refusal is checked before a token is drawn, so a refused add uses up no token value.
  const bool refused = scope == EventMonitorScope::global ? globalRefused_ : localRefused_;
  if (refused) return std::nullopt;
  // The counter only grows, so a removed monitor's token never matches a monitor added later.
  const EventMonitorToken token{nextToken_++};
  // Monitors are shared and immutable, so a snapshot and the vector hold the same handler without
  // copying it.
  monitors_.push_back(
      std::make_shared<const Monitor>(Monitor{token, scope, mask, std::move(global), std::move(local)}));
  return token;
}

void EventMonitors::removeMonitor(EventMonitorToken token) {
  assertMainThread("EventMonitors::removeMonitor");
  // Removes every entry with that token; an unknown token removes nothing.
  std::erase_if(monitors_, [&](const auto& m) { return m->token == token; });
}

bool EventMonitors::isInstalled(EventMonitorToken token) const {
  // A linear scan; deliveries call it once per monitor that matches the mask.
  return std::any_of(monitors_.begin(), monitors_.end(), [&](const auto& m) { return m->token == token; });
}

std::vector<std::shared_ptr<const EventMonitors::Monitor>> EventMonitors::snapshot(EventMonitorScope scope) const {
  std::vector<std::shared_ptr<const Monitor>> out;
  for (const auto& m : monitors_) {
    if (m->scope == scope) out.push_back(m);
  }
  return out;
}

// The location is always overwritten. Only left and right downs and ups change the buttons;
// other-button and key events leave them as they are. Example: left down then right down gives 3;
// a following left up gives 2.
void EventMonitors::track(const AppEvent& event) {
  location_ = event.location;
  switch (event.type) {
    case EventType::leftMouseDown: buttons_ |= mouse_buttons::left; break;
    case EventType::leftMouseUp: buttons_ &= ~mouse_buttons::left; break;
    case EventType::rightMouseDown: buttons_ |= mouse_buttons::right; break;
    case EventType::rightMouseUp: buttons_ &= ~mouse_buttons::right; break;
    default: break;
  }
}

// Pointer state is updated before any global monitor runs, so a handler reading `mouseLocation()`
// sees this event's location.
void EventMonitors::Control::sendToOtherApplication(const AppEvent& event) {
  monitors_.track(event);
  // The snapshot keeps each handler alive while it runs, even if it removes
  // its own monitor; the check skips monitors removed by an earlier one.
  for (const auto& m : monitors_.snapshot(EventMonitorScope::global)) {
    if ((m->mask & maskBit(event.type)) != 0 && monitors_.isInstalled(m->token)) m->global(event);
  }
}

std::optional<AppEvent> EventMonitors::Control::sendToThisApplication(const AppEvent& event) {
  monitors_.track(event);
  // The snapshot is taken before the loop, so a monitor added by a handler is absent from this
  // delivery.
  std::optional<AppEvent> passed = event;
  for (const auto& m : monitors_.snapshot(EventMonitorScope::local)) {
    // A monitor may change the event's type, so each mask is tested against
    // what arrives at that monitor.
    if ((m->mask & maskBit(passed->type)) == 0 || !monitors_.isInstalled(m->token)) continue;
    // Each answer replaces `passed`, so the next monitor sees the changed event. An empty answer
    // ends the loop and is what gets returned.
    passed = m->local(*passed);
    if (!passed) break;
  }
  return passed;
}

// Reads the owner's private vector directly; it reports only scope and mask, and never handlers or
// tokens.
std::vector<EventMonitors::Control::Installed> EventMonitors::Control::installed() const {
  std::vector<Installed> out;
  out.reserve(monitors_.monitors_.size());
  for (const auto& m : monitors_.monitors_) out.push_back({m->scope, m->mask});
  return out;
}

}  // namespace platform
