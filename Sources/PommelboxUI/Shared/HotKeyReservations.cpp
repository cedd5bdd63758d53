/*
 * Keeps the holders in a vector in the order taken, each with an id from a counter starting at 1,
 * so 0 means no reservation. A Reservation stores its id and a weak pointer to the registry and
 * asks its questions through that pointer. Each query calls the holders' key functions afresh, and
 * release erases by id.
 */
#include "PommelboxUI/Shared/HotKeyReservations.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "Platform/Foundation/MainThread.h"

namespace pommelbox {

HotKeyReservations::Reservation::Reservation(Reservation&& other) noexcept
    : registry_(std::move(other.registry_)), id_(std::exchange(other.id_, 0)) {}

HotKeyReservations::Reservation& HotKeyReservations::Reservation::operator=(Reservation&& other) noexcept {
  if (this != &other) {
    // Whatever this reservation held is given back before it takes over the other's.
    release();
    registry_ = std::move(other.registry_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

void HotKeyReservations::Reservation::release() {
  if (id_ == 0) return;
  // When the registry is already gone there is nothing to erase, but the id is still cleared.
  if (const auto registry = registry_.lock()) registry->release(id_);
  id_ = 0;
  registry_.reset();
}

std::vector<ShortcutKey> HotKeyReservations::Reservation::othersClaimed() const {
  const auto registry = registry_.lock();
  // A default, released or orphaned reservation has no live registry and answers an empty list.
  return registry ? registry->collect(id_, true) : std::vector<ShortcutKey>{};
}

std::vector<ShortcutKey> HotKeyReservations::Reservation::othersActive() const {
  const auto registry = registry_.lock();
  return registry ? registry->collect(id_, false) : std::vector<ShortcutKey>{};
}

HotKeyReservations::Reservation HotKeyReservations::hold(Keys active, Keys claimed) {
  platform::assertMainThread("HotKeyReservations::hold");
  // An empty function is refused with invalid_argument, since collect calls active() on every
  // holder.
  if (!active) throw std::invalid_argument("HotKeyReservations::hold: no keys");
  // Ids are never reused, so a late release of an old id erases nothing newer.
  const std::uint64_t id = nextId_++;
  holders_.push_back({id, std::move(active), std::move(claimed)});
  return Reservation(weak_from_this(), id);
}

std::vector<ShortcutKey> HotKeyReservations::collect(std::uint64_t except, bool withClaimed) const {
  platform::assertMainThread("HotKeyReservations: asking for keys");
  std::vector<ShortcutKey> keys;
  // A copy: a holder's keys are asked of its feature, which may be on its
  // way out while it answers.
  const std::vector<Holder> holders = holders_;
  for (const Holder& holder : holders) {
    // claimed() and active() pass 0, which matches no holder, so every holder is included.
    if (holder.id == except) continue;
    const std::vector<ShortcutKey> active = holder.active();
    keys.insert(keys.end(), active.begin(), active.end());
    if (withClaimed && holder.claimed) {
      for (const ShortcutKey& key : holder.claimed())
        if (std::find(active.begin(), active.end(), key) == active.end()) keys.push_back(key);
    }
  }
  return keys;
}

void HotKeyReservations::release(std::uint64_t id) {
  platform::assertMainThread("HotKeyReservations: releasing a reservation");
  // An unknown id erases nothing.
  std::erase_if(holders_, [id](const Holder& holder) { return holder.id == id; });
}

}  // namespace pommelbox
