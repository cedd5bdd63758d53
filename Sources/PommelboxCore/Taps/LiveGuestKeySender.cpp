#include "PommelboxCore/Taps/LiveGuestKeySender.h"

#include <chrono>
#include <thread>
#include <vector>

#include "Platform/Accessibility/Accessibility.h"
#include "Platform/Events/EventSystem.h"
#include "PommelboxCore/Keys/GuestKeySequence.h"
#include "PommelboxCore/Taps/SyntheticEvents.h"

namespace pommelbox {

LiveGuestKeySender::LiveGuestKeySender(std::shared_ptr<platform::EventSystem> system,
                                       std::shared_ptr<platform::Accessibility> accessibility,
                                       std::function<void(double)> pause)
    : system_(std::move(system)), accessibility_(std::move(accessibility)), pause_(std::move(pause)) {
  if (!pause_) {
    pause_ = [](double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); };
  }
}

bool LiveGuestKeySender::send(const ShortcutKey& key) {
  if (!accessibility_->isProcessTrusted()) return false;
  const platform::EventSourceHandle source = system_->createSource(platform::EventSourceStateID::combinedSession);
  const std::vector<SyntheticKeyEvent> sequence = GuestKeySequence::events(key);

  const auto post = [&](const SyntheticKeyEvent& e) {
    auto event = system_->createKeyboardEvent(&source, e.keyCode, e.isDown);
    if (!event) return false;
    event->setFlags(e.flags);
    event->setIntegerField(platform::EventField::eventSourceUserData, SyntheticEvents::marker());
    system_->post(platform::TapLocation::hid, *event);
    pause_(interval);
    return true;
  };

  // Keys pressed and not yet released, in the order pressed, with the flags
  // word as it stands.
  std::vector<SyntheticKeyEvent> down;
  std::uint64_t flags = 0;
  for (const SyntheticKeyEvent& e : sequence) {
    if (!post(e)) {
      // A guest left with Control held would type control characters until
      // the user presses and releases it; release what we pressed.
      for (auto it = down.rbegin(); it != down.rend(); ++it) {
        if (const auto m = modifierKey(it->keyCode); m && it->isModifier) flags = strippedFlags(flags, {*m});
        post({it->keyCode, false, flags, it->isModifier});
      }
      return false;
    }
    flags = e.flags;
    if (e.isDown) {
      down.push_back(e);
    } else {
      // By kind too: a key whose code is also one of its own modifiers' must
      // not take that modifier off the list when it goes up.
      std::erase_if(down,
                    [&](const SyntheticKeyEvent& d) { return d.keyCode == e.keyCode && d.isModifier == e.isModifier; });
    }
  }
  return !sequence.empty();
}

}  // namespace pommelbox
