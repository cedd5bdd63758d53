#pragma once
// Posts a key combination into whatever is in front (a virtual machine's
// guest system, or the Windows-keys outputs) as marked key events at the HID
// level, 10 ms apart, so that every session tap sees them, the program's own
// included, and recognises them as its own.

#include <functional>
#include <memory>

#include "PommelboxCore/Taps/GuestKeySending.h"

namespace platform {
class Accessibility;
class EventSystem;
}  // namespace platform

namespace pommelbox {

class LiveGuestKeySender final : public GuestKeySending {
 public:
  static constexpr double interval = 0.010;

  // `pause` blocks the calling thread for the given seconds; by default it
  // sleeps for real.
  LiveGuestKeySender(std::shared_ptr<platform::EventSystem> system,
                     std::shared_ptr<platform::Accessibility> accessibility,
                     std::function<void(double seconds)> pause = {});

  // False without Accessibility trust (nothing posted) or when an event
  // cannot be made. A sequence that stops half-way is not left with keys
  // held: the keys already pressed are released, in reverse order.
  [[nodiscard]] bool send(const ShortcutKey& key) override;

 private:
  std::shared_ptr<platform::EventSystem> system_;
  std::shared_ptr<platform::Accessibility> accessibility_;
  std::function<void(double)> pause_;
};

}  // namespace pommelbox
