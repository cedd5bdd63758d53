/*
 * Tests for SystemEventObserver and SystemSecureInput, using platform objects driven through their
 * controlOf handles. A manual clock runs a run loop, and the main DispatchQueue is built on that
 * loop. Notifications posted through the controls reach the observer's callbacks only when run()
 * turns the loop. So the tests can show that nothing arrives before the queue runs, nothing
 * arrives after stop(), and nothing arrives after the observer is destroyed.
 */
#include <gtest/gtest.h>

#include "Platform/AppKit/Workspace.h"
#include "Platform/AppKit/WorkspaceControl.h"
#include "Platform/Events/EventSystem.h"
#include "Platform/Events/EventSystemControl.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/InputSources/InputSourceRegistry.h"
#include "Platform/InputSources/InputSourceRegistryControl.h"
#include "PommelboxCore/System/SecureInput.h"
#include "PommelboxCore/System/SystemEventObserver.h"

namespace pommelbox {
namespace {

class Observer : public ::testing::Test {
 protected:
  // Runs the loop 1 ms past the current time so queued deliveries execute.
  void run() { loop.runUntil(clock.now() + 0.001); }
  platform::ManualClock clock;
  platform::RunLoop loop{clock};
  platform::DispatchQueue mainQueue{"main", loop};
  std::shared_ptr<platform::Workspace> workspace = std::make_shared<platform::Workspace>();
  std::shared_ptr<platform::InputSourceRegistry> sources = std::make_shared<platform::InputSourceRegistry>(loop);
  // Listens to the workspace and input sources and delivers its callbacks on mainQueue.
  std::shared_ptr<SystemEventObserver> observer = std::make_shared<SystemEventObserver>(workspace, sources, mainQueue);
  std::vector<SystemEvent> seen;
  int sourceChanges = 0;
};

TEST_F(Observer, EveryNotificationGivesOneCallOnTheMainQueue) {
  observer->onEvent = [&](SystemEvent e) { seen.push_back(e); };
  observer->onInputSourcesChanged = [&] { ++sourceChanges; };
  observer->start();
  // A second start() adds no registrations; the count stays 7.
  observer->start();
  EXPECT_EQ(observer->registrationCount(), 7u);

  auto& session = controlOf(*workspace);
  session.willSleep();
  // Repeated notifications are each delivered, not merged.
  session.willSleep();
  session.didWake();
  session.lockScreen();
  session.unlockScreen();
  session.sessionResignActive();
  session.sessionBecomeActive();
  EXPECT_TRUE(seen.empty());  // not before the main queue runs
  run();
  EXPECT_EQ(seen, (std::vector{SystemEvent::willSleep, SystemEvent::willSleep, SystemEvent::didWake,
                               SystemEvent::screenLocked, SystemEvent::screenUnlocked, SystemEvent::sessionResigned,
                               SystemEvent::sessionBecameActive}));

  controlOf(*sources).installKeyboard("abc", "ABC");
  controlOf(*sources).installKeyboard("ko", "Korean");
  controlOf(*sources).userSelect("ko");  // a selection is not a change of the enabled set
  controlOf(*sources).setEnabled("ko", false);
  run();
  // Two installs and one disable count as changes; the selection does not.
  EXPECT_EQ(sourceChanges, 3);
}

TEST_F(Observer, StopAndDestructionEndTheRegistrations) {
  observer->onEvent = [&](SystemEvent e) { seen.push_back(e); };
  observer->start();
  observer->stop();
  // stop() removes every registration, so the wake below is never seen.
  EXPECT_EQ(observer->registrationCount(), 0u);
  controlOf(*workspace).didWake();
  run();
  EXPECT_TRUE(seen.empty());
  observer->start();
  EXPECT_EQ(observer->registrationCount(), 7u);
  controlOf(*workspace).didWake();
  // Destroyed after the wake is posted but before delivery, so the queued call is dropped.
  observer.reset();  // gone before the delivery runs
  run();
  EXPECT_TRUE(seen.empty());
}

// isEnabled reads the event system's state on each call, so each toggle shows up at once.
TEST(SecureInputState, IsReadAfreshEveryTime) {
  platform::ManualClock clock;
  platform::RunLoop loop{clock};
  auto system = std::make_shared<platform::EventSystem>(loop);
  SystemSecureInput secure(system);
  EXPECT_FALSE(secure.isEnabled());
  controlOf(*system).setSecureEventInput(true);
  EXPECT_TRUE(secure.isEnabled());
  controlOf(*system).setSecureEventInput(false);
  EXPECT_FALSE(secure.isEnabled());
}

}  // namespace
}  // namespace pommelbox
