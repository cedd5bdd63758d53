/*
 * Tests the tap that turns the side mouse buttons into Command-key presses. The fixture posts
 * hardware events through the simulated event system, runs the loop, and then reads back two
 * things: what applications received, split into key events and mouse-button numbers, and what the
 * tap itself posted. Key events go out through the main queue after the tap's callback has
 * returned. The tests also cover the button-to-action map, a key event that cannot be created,
 * start and stop under accessibility permission, and recovery after the system disables the tap.
 */
#include <gtest/gtest.h>

#include "Platform/Events/KeyCodes.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "PommelboxCore/Pro/MouseButtonTap.h"
#include "PommelboxCore/Taps/EventSessionFixture.h"

namespace pommelbox {
namespace {

using platform::Event;
using platform::EventField;
using platform::EventType;

class MouseButtonTapTest : public testing::EventSession {
 protected:
  // Posts one hardware mouse event of the given type carrying the given button number.
  void button(EventType type, std::int64_t number) {
    Event e(type);
    e.setIntegerField(EventField::mouseButtonNumber, number);
    controlOf(*system).postHardware(e);
  }
  // A full click is the down and then the up for one button.
  void click(std::int64_t number) {
    button(EventType::otherMouseDown, number);
    button(EventType::otherMouseUp, number);
  }
  struct Key {
    EventType type;
    std::int64_t keyCode;
    std::uint64_t flags;
    bool operator==(const Key&) const = default;
  };
  // The key events the applications received, and the buttons.
  std::vector<Key> keys() const {
    std::vector<Key> out;
    for (const Event& e : controlOf(*system).delivered()) {
      if (e.type() == EventType::keyDown || e.type() == EventType::keyUp) {
        out.push_back({e.type(), e.integerField(EventField::keyboardKeycode), e.flags()});
      }
    }
    return out;
  }
  // Everything delivered that is neither a key event nor a modifier-flags event counts as a mouse
  // event and is reduced to its button number.
  std::vector<std::int64_t> buttons() const {
    std::vector<std::int64_t> out;
    for (const Event& e : controlOf(*system).delivered()) {
      if (e.type() != EventType::keyDown && e.type() != EventType::keyUp && e.type() != EventType::flagsChanged) {
        out.push_back(e.integerField(EventField::mouseButtonNumber));
      }
    }
    return out;
  }

  // The queue the tap defers its key posting to. It is bound to the fixture's loop, so run()
  // drains it.
  platform::DispatchQueue mainQueue{"main", loop};
};

TEST(MouseButtonMapTest, OnlyTheSideButtonsHaveActions) {
  // Only buttons 3 and 4 have actions. Button 3 is back with key code 33, and button 4 is forward
  // with key code 30. Negative numbers and every other listed number map to nothing.
  EXPECT_EQ(MouseButtonMap::action(3), MouseButtonAction::back);
  EXPECT_EQ(MouseButtonMap::action(4), MouseButtonAction::forward);
  for (std::int64_t n : {-1, 0, 1, 2, 5, 31}) EXPECT_FALSE(MouseButtonMap::action(n)) << n;
  EXPECT_EQ(keyCode(MouseButtonAction::back), 33);
  EXPECT_EQ(keyCode(MouseButtonAction::forward), 30);
}

TEST_F(MouseButtonTapTest, SideButtonsBecomeOneCommandBracketPressEach) {
  MouseButtonTap tap(system, accessibility, mainQueue);
  ASSERT_TRUE(tap.start());
  // Shift is reported as held before the clicks, yet the expected key events below carry Command
  // alone.
  controlOf(*system).flagsChanged(56, 0x20002);  // Shift held: not carried over
  for (std::int64_t n : {0, 1, 2, 3, 4, 5}) click(n);
  run();
  Event drag(EventType::otherMouseDragged);
  drag.setIntegerField(EventField::mouseButtonNumber, 3);
  controlOf(*system).postHardware(drag);
  run();

  // The downs and ups of buttons 3 and 4 are swallowed and the other buttons pass through. A drag
  // of button 3 is not swallowed. Each side click yields one key down and one key up, giving four
  // posted events, all at the session location with zero source user data.
  EXPECT_EQ(buttons(), (std::vector<std::int64_t>{0, 0, 1, 1, 2, 2, 5, 5, 3}));
  EXPECT_EQ(keys(), (std::vector<Key>{{EventType::keyDown, 33, platform::keys::commandFlag},
                                      {EventType::keyUp, 33, platform::keys::commandFlag},
                                      {EventType::keyDown, 30, platform::keys::commandFlag},
                                      {EventType::keyUp, 30, platform::keys::commandFlag}}));
  const auto& posted = controlOf(*system).posted();
  ASSERT_EQ(posted.size(), 4u);
  for (const auto& p : posted) {
    EXPECT_EQ(p.location, platform::TapLocation::session);
    EXPECT_EQ(p.event.integerField(EventField::eventSourceUserData), 0);
  }
}

TEST_F(MouseButtonTapTest, KeysGoOutOnlyAfterTheCallback) {
  MouseButtonTap tap(system, accessibility, mainQueue);
  ASSERT_TRUE(tap.start());
  button(EventType::otherMouseDown, 4);
  // Running only the event-tracking mode runs the tap callback but not the main queue, so nothing
  // is posted yet. The full run then posts both the key down and the key up for the single
  // button-down.
  loop.runPending(platform::RunLoop::eventTrackingMode);  // the tap, not the main queue
  EXPECT_TRUE(controlOf(*system).posted().empty());
  run();
  EXPECT_EQ(controlOf(*system).posted().size(), 2u);
}

TEST_F(MouseButtonTapTest, AKeyEventThatCannotBeMadeIsSkipped) {
  MouseButtonTap tap(system, accessibility, mainQueue);
  ASSERT_TRUE(tap.start());
  // Failing the first key-event creation drops only the key down; the key up is still made and
  // delivered.
  controlOf(*system).failEventCreation(0);
  click(3);
  run();
  EXPECT_EQ(keys(), (std::vector<Key>{{EventType::keyUp, 33, platform::keys::commandFlag}}));
}

TEST_F(MouseButtonTapTest, StartStopAndDisablement) {
  MouseButtonTap tap(system, accessibility, mainQueue);
  // Stopping before any start is harmless. With accessibility revoked, start fails and the tap
  // stays stopped.
  tap.stop();
  controlOf(*accessibility).revoke();
  EXPECT_FALSE(tap.start());
  EXPECT_FALSE(tap.isRunning());
  controlOf(*accessibility).grant();
  ASSERT_TRUE(tap.start());
  // A second start while running keeps a single tap.
  ASSERT_TRUE(tap.start());
  EXPECT_EQ(controlOf(*system).taps().size(), 1u);

  // After the system disables the tap for user input, running the loop leaves it running, and it
  // again swallows side buttons and posts their keys.
  controlOf(*system).disableTap(*controlOf(*system).taps().front(), EventType::tapDisabledByUserInput);
  run();
  EXPECT_TRUE(tap.isRunning());
  click(3);
  run();
  EXPECT_EQ(keys().size(), 2u);
  EXPECT_TRUE(buttons().empty());

  // Once stopped, the tap is removed and side buttons reach applications untouched.
  tap.stop();
  EXPECT_TRUE(controlOf(*system).taps().empty());
  click(3);
  run();
  EXPECT_EQ(buttons(), (std::vector<std::int64_t>{3, 3}));

  // The no-op variant never starts and never reports running.
  NoMouseButtonTap none;
  EXPECT_FALSE(none.start());
  EXPECT_FALSE(none.isRunning());
}

}  // namespace
}  // namespace pommelbox
