#pragma once
// What both session taps do to come and go: make the tap at the head of the
// session's taps, put it on the event system's run loop in the common modes
// and enable it; and, to leave, take it off the loop and invalidate it.

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {
class EventSystem;
class EventTapPort;
class RunLoopSource;
enum class EventType : std::uint32_t;
class Event;
enum class TapOptions : std::uint8_t;
enum class TapResult : std::uint8_t;
}  // namespace platform

namespace pommelbox {

class TapInstallation {
 public:
  enum class [[nodiscard]] Outcome : std::uint8_t{installed, tapRefused, noRunLoopSource};

  explicit TapInstallation(std::shared_ptr<platform::EventSystem> system);
  ~TapInstallation();
  TapInstallation(const TapInstallation&) = delete;
  TapInstallation& operator=(const TapInstallation&) = delete;

  // Nothing is left behind when it fails. The callback runs on the event
  // system's run loop until remove().
  Outcome install(platform::TapOptions options, std::uint64_t mask,
                  std::function<platform::TapResult(platform::EventType, platform::Event&)> callback);
  // Harmless when not installed.
  void remove();
  bool isInstalled() const { return port_ != nullptr; }

  // After the system disabled the tap: whether enabling it again took.
  [[nodiscard]] bool enableAgain();

  platform::EventSystem& system() const { return *system_; }

 private:
  std::shared_ptr<platform::EventSystem> system_;
  std::shared_ptr<platform::EventTapPort> port_;
  std::shared_ptr<platform::RunLoopSource> source_;
};

}  // namespace pommelbox
