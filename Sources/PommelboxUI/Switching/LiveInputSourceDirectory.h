#pragma once
// The system's keyboard input sources through the core's catalogue, and a
// callback when the user selects another one. Made with std::make_shared:
// the registration holds the directory weakly.

#include <functional>
#include <memory>

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Subscription.h"
#include "PommelboxCore/InputSources/InputSourceCatalog.h"
#include "PommelboxUI/Switching/InputSourceDirectory.h"

namespace platform {
class InputSourceRegistry;
}  // namespace platform

namespace pommelbox {

class LiveInputSourceDirectory final : public InputSourceDirectory,
                                       public std::enable_shared_from_this<LiveInputSourceDirectory> {
 public:
  LiveInputSourceDirectory(std::shared_ptr<platform::InputSourceRegistry> registry,
                           platform::WeakDispatchQueue mainQueue);
  LiveInputSourceDirectory(const LiveInputSourceDirectory&) = delete;
  LiveInputSourceDirectory& operator=(const LiveInputSourceDirectory&) = delete;

  std::vector<InputSourceInfo> enabledSources() const override;
  std::optional<std::string> currentID() const override;

  // Called on the main queue after each change of the selected keyboard
  // source; set it before observing starts.
  std::function<void()> onSelectedChanged;
  // Registers once; later calls do nothing. The registration ends with the
  // directory.
  void startObserving();

 private:
  InputSourceCatalog catalog_;
  platform::WeakDispatchQueue mainQueue_;
  platform::Subscription token_;
};

}  // namespace pommelbox
