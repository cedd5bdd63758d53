#pragma once
// The side mouse buttons as Back and Forward: an active session tap swallows
// the presses and releases of the fourth and fifth buttons and, for each
// press, posts Command+[ or Command+] to the frontmost application. The
// mouse-buttons setting starts it while its switch is on; NoMouseButtonTap
// stands in where nothing may be tapped.

#include <cstdint>
#include <memory>
#include <optional>

#include "Platform/Foundation/DispatchQueue.h"
#include "PommelboxCore/Taps/TapInstallation.h"

namespace platform {
class Accessibility;
class Event;
class EventSystem;
enum class EventType : std::uint32_t;
enum class TapResult : std::uint8_t;
}  // namespace platform

namespace pommelbox {

enum class MouseButtonAction : std::uint8_t { back, forward };

// The left-bracket key (33) for back, the right-bracket key (30) for forward.
constexpr std::uint16_t keyCode(MouseButtonAction action) { return action == MouseButtonAction::back ? 33 : 30; }

namespace MouseButtonMap {

// Buttons count from 0 for the primary one: 3 is back, 4 is forward, every
// other button has no action.
constexpr std::optional<MouseButtonAction> action(std::int64_t buttonNumber) {
  if (buttonNumber == 3) return MouseButtonAction::back;
  if (buttonNumber == 4) return MouseButtonAction::forward;
  return std::nullopt;
}

}  // namespace MouseButtonMap

class MouseButtonTapControlling {
 public:
  virtual ~MouseButtonTapControlling() = default;
  virtual bool isRunning() const = 0;
  // Starts the tap unless it runs; true when it runs afterwards.
  virtual bool start() = 0;
  // Harmless when not running.
  virtual void stop() = 0;
};

class MouseButtonTap final : public MouseButtonTapControlling {
 public:
  // The key combination goes out on `mainQueue`, after the callback has
  // swallowed the button.
  MouseButtonTap(std::shared_ptr<platform::EventSystem> system, std::shared_ptr<platform::Accessibility> accessibility,
                 platform::WeakDispatchQueue mainQueue);
  ~MouseButtonTap() override;
  MouseButtonTap(const MouseButtonTap&) = delete;
  MouseButtonTap& operator=(const MouseButtonTap&) = delete;

  bool isRunning() const override { return tap_.isInstalled(); }
  bool start() override;
  void stop() override;

  // Posts the action's key down and key up at the session level with
  // exactly the Command flag (whatever the user holds) and no marker of the
  // program's own events, from a source with the HID system's state. A key
  // event that cannot be made is skipped; the other still goes out.
  static void send(platform::EventSystem& system, MouseButtonAction action);

 private:
  platform::TapResult receive(platform::EventType type, platform::Event& event);

  std::weak_ptr<platform::EventSystem> system_;
  std::shared_ptr<platform::Accessibility> accessibility_;
  platform::WeakDispatchQueue mainQueue_;
  TapInstallation tap_;
};

class NoMouseButtonTap final : public MouseButtonTapControlling {
 public:
  bool isRunning() const override { return false; }
  bool start() override { return false; }
  void stop() override {}
};

}  // namespace pommelbox
