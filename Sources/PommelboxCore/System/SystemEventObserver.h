#pragma once
// Turns the session's notifications (sleep, wake, screen lock, fast user
// switching) and changes to the set of enabled keyboard input sources into
// two callbacks, delivered on the main queue. Made with std::make_shared: the
// registrations hold it weakly and deliver nothing once it is gone.

#include <functional>
#include <memory>
#include <vector>

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Subscription.h"
#include "PommelboxCore/System/SystemEvent.h"

namespace platform {
class InputSourceRegistry;
class NotificationCenter;
class Workspace;
}  // namespace platform

namespace pommelbox {

class SystemEventObserver : public std::enable_shared_from_this<SystemEventObserver> {
 public:
  SystemEventObserver(std::shared_ptr<platform::Workspace> workspace,
                      std::shared_ptr<platform::InputSourceRegistry> inputSources,
                      platform::WeakDispatchQueue mainQueue);
  // Over the process's workspace, input sources and main queue.
  ~SystemEventObserver();
  SystemEventObserver(const SystemEventObserver&) = delete;
  SystemEventObserver& operator=(const SystemEventObserver&) = delete;

  // Called once per notification; settable at any time.
  std::function<void(SystemEvent)> onEvent;
  std::function<void()> onInputSourcesChanged;

  // Registers seven observers; repeated calls register once.
  void start();
  // Removes them; start() may follow.
  void stop();
  std::size_t registrationCount() const { return registrations_.size(); }

 private:
  void observe(platform::NotificationCenter& center, const char* name, std::function<void(SystemEventObserver&)> call);

  std::shared_ptr<platform::Workspace> workspace_;
  std::shared_ptr<platform::InputSourceRegistry> inputSources_;
  platform::WeakDispatchQueue mainQueue_;
  std::vector<platform::Subscription> registrations_;
};

}  // namespace pommelbox
