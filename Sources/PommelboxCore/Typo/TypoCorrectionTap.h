#pragma once
// The listen-only session tap of typo correction: every key press goes to
// the corrector (except the program's own synthetic ones), every mouse click
// resets it. When the system disables the tap, it is enabled once more; when
// that fails the tap stops and says so through `onStopped`.

#include <cstdint>
#include <functional>
#include <memory>

#include "PommelboxCore/Taps/TapInstallation.h"

namespace platform {
class Accessibility;
class EventSystem;
}  // namespace platform

namespace pommelbox {

class TypoCorrector;

class TypoCorrectionTapControlling {
 public:
  virtual ~TypoCorrectionTapControlling() = default;
  virtual bool isRunning() const = 0;
  // True when the tap runs afterwards.
  virtual bool start() = 0;
  virtual void stop() = 0;
  // Called when the system disabled the tap and enabling it again failed.
  std::function<void()> onStopped;
};

class TypoCorrectionTap final : public TypoCorrectionTapControlling {
 public:
  // Key down, left, right and other mouse down.
  static constexpr std::uint64_t eventMask = (1u << 10) | (1u << 1) | (1u << 3) | (1u << 25);
  // At most this many UTF-16 units of a key's text are read.
  static constexpr std::size_t maxTextUnits = 4;

  TypoCorrectionTap(std::shared_ptr<TypoCorrector> corrector, std::shared_ptr<platform::EventSystem> events,
                    std::shared_ptr<platform::Accessibility> accessibility);
  ~TypoCorrectionTap() override;
  TypoCorrectionTap(const TypoCorrectionTap&) = delete;
  TypoCorrectionTap& operator=(const TypoCorrectionTap&) = delete;

  bool isRunning() const override { return tap_.isInstalled(); }
  // False without Accessibility trust or Input Monitoring (never prompts),
  // or when the tap cannot be made; nothing is left behind then.
  bool start() override;
  // Also resets the corrector, whether the tap ran or not.
  void stop() override;

  // The tap's callback: what the event system calls with each event it lets
  // the tap see (always passed on unchanged).
  platform::TapResult receive(platform::EventType type, platform::Event& event);

 private:
  std::shared_ptr<TypoCorrector> corrector_;
  std::shared_ptr<platform::Accessibility> accessibility_;
  TapInstallation tap_;
};

// Stands in for the tap where no events may be read, such as in a test.
class NoTypoCorrectionTap final : public TypoCorrectionTapControlling {
 public:
  bool isRunning() const override { return false; }
  bool start() override { return false; }
  void stop() override {}
};

}  // namespace pommelbox
