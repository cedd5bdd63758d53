#pragma once
// The global hot keys the app's features hold, in one place, so that a key
// recorded for one feature is refused when another one has it, whichever
// feature was made or started first. Each feature takes a reservation
// naming its keys, asked anew at each use:
//
//   active   what it has registered with the system now (the audio output's
//            key while its switch is on)
//   claimed  what it keeps for itself besides (the drawer's key also while
//            the drawer opens from the notch); none: just the active ones
//
// The reservation is a handle: its keys are free again once it is released
// or destroyed. Questions are asked through one's own reservation, about
// every other holder, in the order the reservations were taken:
//
//   auto reservation = registry->hold([weak] { ...keys registered now... });
//   reservation.othersClaimed();   // what a newly recorded key must not be
//   reservation.othersActive();    // what the others have registered now
//
// Main thread only. The keys' callbacks must not take or release
// reservations.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "PommelboxCore/Keys/ShortcutKey.h"

namespace pommelbox {

class HotKeyReservations final : public std::enable_shared_from_this<HotKeyReservations> {
 public:
  using Keys = std::function<std::vector<ShortcutKey>()>;

  class Reservation {
   public:
    // Holds nothing; asks nobody.
    Reservation() = default;
    ~Reservation() { release(); }
    Reservation(Reservation&& other) noexcept;
    Reservation& operator=(Reservation&& other) noexcept;
    Reservation(const Reservation&) = delete;
    Reservation& operator=(const Reservation&) = delete;

    void release();
    // Every other holder's active and claimed keys; a fresh list each time,
    // which may hold duplicates.
    std::vector<ShortcutKey> othersClaimed() const;
    // Every other holder's active keys alone.
    std::vector<ShortcutKey> othersActive() const;

   private:
    friend class HotKeyReservations;
    Reservation(std::weak_ptr<HotKeyReservations> registry, std::uint64_t id)
        : registry_(std::move(registry)), id_(id) {}

    std::weak_ptr<HotKeyReservations> registry_;
    std::uint64_t id_ = 0;
  };

  static std::shared_ptr<HotKeyReservations> create() { return std::make_shared<HotKeyReservations>(); }

  // `active` may not be empty.
  [[nodiscard]] Reservation hold(Keys active, Keys claimed = {});

  // Every holder's, for the diagnostics and tests.
  std::vector<ShortcutKey> claimed() const { return collect(0, true); }
  std::vector<ShortcutKey> active() const { return collect(0, false); }

 private:
  struct Holder {
    std::uint64_t id = 0;
    Keys active;
    Keys claimed;
  };

  std::vector<ShortcutKey> collect(std::uint64_t except, bool withClaimed) const;
  void release(std::uint64_t id);

  std::vector<Holder> holders_;
  std::uint64_t nextId_ = 1;
};

}  // namespace pommelbox
