#pragma once
// The listen-only session tap: turns modifier changes, key presses and mouse
// presses into raw events for modifier-tap detection. It cannot delay or
// change any event.

#include <functional>
#include <memory>

#include "Platform/Events/Event.h"
#include "PommelboxCore/Taps/EventSource.h"
#include "PommelboxCore/Taps/TapInstallation.h"

namespace platform {
class EventSystem;
enum class TapResult : std::uint8_t;
}  // namespace platform

namespace pommelbox {

class ListenTap final : public EventSource {
 public:
  struct Failure : TapFailure {
    enum class Case : std::uint8_t { creationFailed };
    explicit Failure(Case c) : value(c) {}
    const char* what() const noexcept override { return "the listen-only event tap could not be created"; }
    bool operator==(const Failure& o) const { return value == o.value; }
    Case value;
  };

  static constexpr platform::EventMask eventMask =
      platform::maskBit(platform::EventType::flagsChanged) | platform::maskBit(platform::EventType::keyDown) |
      platform::maskBit(platform::EventType::keyUp) | platform::maskBit(platform::EventType::leftMouseDown) |
      platform::maskBit(platform::EventType::rightMouseDown) | platform::maskBit(platform::EventType::otherMouseDown);

  // The tap's callbacks run on the event system's run loop (the main one).
  explicit ListenTap(std::shared_ptr<platform::EventSystem> system, std::function<void(const RawEvent&)> callback = {});
  ~ListenTap() override;
  ListenTap(const ListenTap&) = delete;
  ListenTap& operator=(const ListenTap&) = delete;

  // Installs the tap at the head of the session's taps; throws Failure.
  void start() override;
  // Harmless when not running.
  void stop() override;
  bool isRunning() const { return tap_.isInstalled(); }

 private:
  platform::TapResult receive(platform::EventType type, platform::Event& event);

  TapInstallation tap_;
};

}  // namespace pommelbox
