#pragma once
// A simulated window server on a manual clock, with a run loop, a main
// queue and a notification centre of its own, for the tests of a window
// controller: the controller is made over `windows`, `notifications` and
// `mainQueue`, and settle() runs what its windows post to the main queue.

#include <memory>

#include "Platform/AppKit/Screens.h"
#include "Platform/AppKit/Window.h"
#include "Platform/AppKit/WindowControl.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"

namespace testing_support {

class WindowServerFixture {
 public:
  platform::WindowServer::Control& control() { return platform::controlOf(*windows); }
  // Runs what waits on the main queue, such as a will-close handler.
  void settle() { loop.runPending(); }

  platform::ManualClock clock{1000};
  platform::RunLoop loop{clock};
  platform::DispatchQueue mainQueue{"main", loop};
  const std::shared_ptr<platform::NotificationCenter> notifications = std::make_shared<platform::NotificationCenter>();
  std::shared_ptr<platform::WindowServer> windows =
      std::make_shared<platform::WindowServer>(loop, notifications, std::make_shared<platform::Screens>());
};

}  // namespace testing_support
