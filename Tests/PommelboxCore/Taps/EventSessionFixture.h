#pragma once
// An event session and an Accessibility service over a run loop driven by a
// manual clock: what the tap and permission tests start from.

#include <gtest/gtest.h>

#include <memory>

#include "Platform/Accessibility/AccessibilityControl.h"
#include "Platform/Events/EventSystemControl.h"
#include "Platform/Foundation/Clock.h"

namespace pommelbox::testing {

class EventSession : public ::testing::Test {
 protected:
  // Lets the run loop deliver what the session has queued.
  void run() { loop.runUntil(clock.now() + 0.001); }

  platform::ManualClock clock{200.0};
  platform::RunLoop loop{clock};
  std::shared_ptr<platform::EventSystem> system = std::make_shared<platform::EventSystem>(loop);
  std::shared_ptr<platform::Accessibility> accessibility = std::make_shared<platform::Accessibility>();
};

}  // namespace pommelbox::testing
