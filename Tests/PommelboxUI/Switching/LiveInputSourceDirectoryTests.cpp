/*
 * Checks that the live directory reads the registry afresh on each query and that its change
 * observation is registered once, delivered later on the main queue and ended with the directory.
 * The fixture adds a Korean input mode and a Russian layout to a registry that already holds ABC;
 * only Korean is enabled at first. The registry is driven through its control interface, and
 * settle drains the main run loop so posted callbacks run.
 */
#include "PommelboxUI/Switching/LiveInputSourceDirectory.h"

#include <gtest/gtest.h>

#include "Platform/Foundation/RunLoop.h"
#include "Platform/InputSources/InputSourceRegistry.h"
#include "Platform/InputSources/InputSourceRegistryControl.h"
#include "Platform/Services/PlatformServices.h"

namespace pommelbox {
namespace {

class LiveInputSourceDirectoryTest : public ::testing::Test {
 protected:
  LiveInputSourceDirectoryTest() {
    services.bindMainThread();
    registry.installKeyboard("com.apple.inputmethod.Korean.2SetKorean", "2-Set Korean",
                             platform::InputSourceRegistry::typeKeyboardInputMode, {"ko"});
    registry.installKeyboard("com.apple.keylayout.Russian", "Russian",
                             platform::InputSourceRegistry::typeKeyboardLayout, {"ru"}, true, false);
  }
  // The clock is manual and never moves by itself, so this runs only the work already due at its
  // current time.
  void settle() { services.mainRunLoop().runUntil(clock.now()); }

  platform::ManualClock clock{100};
  // Takes the clock's address; members are built in declaration order, so the clock must stay
  // declared above the services.
  platform::PlatformServices services{{.clock = &clock, .ephemeralDefaults = true}};
  platform::InputSourceRegistry::Control& registry = controlOf(*services.inputSources());
  // Built after the services it reads from, over their input sources and main queue.
  std::shared_ptr<LiveInputSourceDirectory> directory =
      std::make_shared<LiveInputSourceDirectory>(services.inputSources(), services.mainQueue());
};

TEST_F(LiveInputSourceDirectoryTest, ListsTheEnabledKeyboardSourcesAndTheCurrentOne) {
  std::vector<std::string> ids;
  for (const auto& source : directory->enabledSources()) ids.push_back(source.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"com.apple.keylayout.ABC", "com.apple.inputmethod.Korean.2SetKorean"}));
  EXPECT_EQ(directory->currentID(), "com.apple.keylayout.ABC");

  // Nothing is kept: the next call sees the system as it is then.
  registry.userSelect("com.apple.inputmethod.Korean.2SetKorean");
  registry.setEnabled("com.apple.keylayout.Russian", true);
  EXPECT_EQ(directory->currentID(), "com.apple.inputmethod.Korean.2SetKorean");
  // Enabling Russian in the registry shows up at once: ABC, Korean and Russian make 3.
  EXPECT_EQ(directory->enabledSources().size(), 3u);
  registry.clearCurrent();
  EXPECT_EQ(directory->currentID(), std::nullopt);
}

TEST_F(LiveInputSourceDirectoryTest, ObservingTwiceRegistersAndReportsOnce) {
  int changes = 0;
  // No callback yet, so the change right after it is heard and dropped; the second call below must
  // not register a second observer, or changes would reach 2.
  directory->startObserving();  // before the callback is set: a change then is dropped
  registry.userSelect("com.apple.inputmethod.Korean.2SetKorean");
  settle();
  directory->onSelectedChanged = [&changes] { ++changes; };
  directory->startObserving();
  registry.userSelect("com.apple.keylayout.ABC");
  EXPECT_EQ(changes, 0);  // delivered on the main queue
  settle();
  EXPECT_EQ(changes, 1);

  // Gone with the directory.
  directory.reset();
  registry.userSelect("com.apple.inputmethod.Korean.2SetKorean");
  settle();
  EXPECT_EQ(changes, 1);
}

}  // namespace
}  // namespace pommelbox
