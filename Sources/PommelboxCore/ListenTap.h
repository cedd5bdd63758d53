#pragma once
// The listen-only session tap: turns modifier changes, key presses and mouse
// presses into raw events for modifier-tap detection. It cannot delay or
// change any event.

#include <exception>
#include <functional>
#include <memory>

#include "PommelboxCore/EventSource.h"
#include "PommelboxCore/TapInstallation.h"

namespace platform {
class EventSystem;
enum class EventType : std::uint32_t;
class Event;
enum class TapResult : std::uint8_t;
}  // namespace platform

namespace pommelbox {

class ListenTap final : public EventSource {
 public:
  struct Failure : std::exception {
    enum class Case : std::uint8_t { creationFailed };
    explicit Failure(Case c) : value(c) {}
    const char* what() const noexcept override { return "the listen-only event tap could not be created"; }
    bool operator==(const Failure& o) const { return value == o.value; }
    Case value;
  };

  // Types 12, 10, 11, 1, 3 and 25.
  static constexpr std::uint64_t eventMask = 0x02001C0A;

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
