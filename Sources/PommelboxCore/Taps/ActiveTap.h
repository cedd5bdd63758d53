#pragma once
// The active session tap: offers every key-down and key-up to the shortcut
// logic, drops the ones it claims, and takes chosen modifier bits out of the
// key events that pass.

#include <memory>
#include <optional>
#include <string>

#include "Platform/Events/Event.h"
#include "PommelboxCore/Taps/EventSource.h"
#include "PommelboxCore/Taps/TapInstallation.h"

namespace platform {
class Accessibility;
class EventSystem;
enum class TapResult : std::uint8_t;
}  // namespace platform

namespace pommelbox {

class ActiveTap final : public ShortcutSource, public ModifierStripping {
 public:
  struct Failure : TapFailure {
    enum class Case : std::uint8_t { accessibilityMissing, creationFailed };
    explicit Failure(Case c) : value(c) {}
    const char* what() const noexcept override;
    bool operator==(const Failure& o) const { return value == o.value; }
    Case value;
  };

  static constexpr platform::EventMask eventMask =
      platform::maskBit(platform::EventType::keyDown) | platform::maskBit(platform::EventType::keyUp);

  ActiveTap(std::shared_ptr<platform::EventSystem> system, std::shared_ptr<platform::Accessibility> accessibility);
  ~ActiveTap() override;
  ActiveTap(const ActiveTap&) = delete;
  ActiveTap& operator=(const ActiveTap&) = delete;

  // Throws Failure; a reason that repeats at every retry is logged once.
  void start() override;
  void stop() override;
  bool isRunning() const { return tap_.isInstalled(); }

  ModifierSet strippedModifiers() const override { return stripped_; }
  void setStrippedModifiers(ModifierSet keys) override { stripped_ = keys; }

  // The reason of the last logged start failure; none after a start.
  const std::optional<std::string>& lastFailureReason() const { return lastFailureReason_; }

 private:
  platform::TapResult receive(platform::EventType type, platform::Event& event);
  void logFailure(const std::string& reason);

  std::shared_ptr<platform::Accessibility> accessibility_;
  TapInstallation tap_;
  ModifierSet stripped_;
  std::optional<std::string> lastFailureReason_;
};

}  // namespace pommelbox
