#pragma once
// The scroll direction tap: an active session tap on scroll-wheel events
// that flips the deltas of a mouse wheel or of a gesture device when the
// direction the user wants for that kind of device differs from the
// system's natural-scrolling setting. The tool features start it while one
// of the two directions is not `system`; NoScrollTap stands in where
// nothing may be tapped.
//
// The system's setting is read from the global preferences domain at most
// once a second, on the system's uptime, so a clock set back cannot keep
// the setting from being read again. Scroll events are never dropped: every
// failure or undecided case passes the event on unchanged.

#include <memory>
#include <optional>

#include "PommelboxCore/Pro/ScrollDirection.h"
#include "PommelboxCore/Taps/TapInstallation.h"

namespace platform {
class Accessibility;
class DefaultsDomain;
class Event;
class EventSystem;
enum class EventType : std::uint32_t;
enum class TapResult : std::uint8_t;
}  // namespace platform

namespace pommelbox {

class ScrollTapControlling {
 public:
  virtual ~ScrollTapControlling() = default;
  virtual bool isRunning() const = 0;
  // Stores both directions, then starts the tap unless it runs; true when
  // it runs afterwards.
  virtual bool start(ScrollDirection mouse, ScrollDirection trackpad) = 0;
  // Stores both directions for the next event; starts and stops nothing.
  virtual void update(ScrollDirection mouse, ScrollDirection trackpad) = 0;
  // Harmless when not running.
  virtual void stop() = 0;
};

class ScrollTap final : public ScrollTapControlling {
 public:
  // The system's natural-scrolling switch, in the global preferences domain.
  static constexpr const char* naturalScrollingKey = "com.apple.swipescrolldirection";
  // Seconds that must pass (strictly) before the setting is read again.
  static constexpr double preferenceReadInterval = 1.0;

  // `globalPreferences` is the domain every application reads the system's
  // own settings from.
  ScrollTap(std::shared_ptr<platform::EventSystem> system, std::shared_ptr<platform::Accessibility> accessibility,
            std::shared_ptr<platform::DefaultsDomain> globalPreferences);
  ~ScrollTap() override;
  ScrollTap(const ScrollTap&) = delete;
  ScrollTap& operator=(const ScrollTap&) = delete;

  bool isRunning() const override { return tap_.isInstalled(); }
  bool start(ScrollDirection mouse, ScrollDirection trackpad) override;
  void update(ScrollDirection mouse, ScrollDirection trackpad) override;
  void stop() override;

  ScrollDirection mouse() const { return mouse_; }
  ScrollDirection trackpad() const { return trackpad_; }

  // What the tap's callback does with one event: flips its deltas in place
  // when they go the wrong way; never swallows. Main thread.
  platform::TapResult receive(platform::EventType type, platform::Event& event);

 private:
  bool readSystemNatural();

  std::shared_ptr<platform::Accessibility> accessibility_;
  std::shared_ptr<platform::DefaultsDomain> globalPreferences_;
  TapInstallation tap_;
  ScrollDirection mouse_ = ScrollDirection::system;
  ScrollDirection trackpad_ = ScrollDirection::system;
  bool systemNatural_ = true;
  // Uptime of the last read; none before the first, which always reads.
  std::optional<double> lastSystemRead_;
};

class NoScrollTap final : public ScrollTapControlling {
 public:
  bool isRunning() const override { return false; }
  bool start(ScrollDirection, ScrollDirection) override { return false; }
  void update(ScrollDirection, ScrollDirection) override {}
  void stop() override {}
};

}  // namespace pommelbox
