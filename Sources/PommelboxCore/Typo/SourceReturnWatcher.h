#pragma once
// Started after keys were replayed into another input method: watches the
// user's keys until the composition there is committed (Return, Enter) or
// abandoned (Escape outside a conversion), then returns to the source the
// user came from, 0.12 s later. Gives up silently at its time-out, when
// stopped, or when the system disables its tap. Used on the main thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Foundation/DispatchQueue.h"
#include "PommelboxCore/Taps/TapInstallation.h"

namespace platform {
class WorkItem;
}  // namespace platform

namespace pommelbox {

class InputSourceCatalog;

class SourceReturnWatcher : public std::enable_shared_from_this<SourceReturnWatcher> {
 public:
  static constexpr double returnDelay = 0.12;

  struct Dependencies {
    std::shared_ptr<platform::EventSystem> events;
    std::shared_ptr<InputSourceCatalog> sources;
    platform::WeakDispatchQueue mainQueue;  // required
  };

  static std::shared_ptr<SourceReturnWatcher> create(Dependencies dependencies);
  explicit SourceReturnWatcher(Dependencies dependencies);
  ~SourceReturnWatcher();
  SourceReturnWatcher(const SourceReturnWatcher&) = delete;
  SourceReturnWatcher& operator=(const SourceReturnWatcher&) = delete;

  // Watches until the composition ends, then selects `returnTo`; gives up
  // after `timeout` seconds. While watching, only replaces the source and
  // restarts the time-out. False without Input Monitoring or when the tap
  // cannot be made.
  bool start(const std::string& returnTo, double timeout);
  // Stops watching without returning.
  void stop();

  bool isWatching() const { return tap_.isInstalled(); }

 private:
  platform::TapResult receive(platform::EventType type, platform::Event& event);
  void finish();

  Dependencies deps_;
  TapInstallation tap_;
  std::optional<std::string> returnID_;
  std::shared_ptr<platform::WorkItem> timeout_;
  bool converting_ = false;
};

}  // namespace pommelbox
