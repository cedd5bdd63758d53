/*
 * Drives EventMonitors through its control object: events sent as if from another application
 * reach only global monitors, which just observe, while events sent to this application pass local
 * monitors in the order they were added, and each local monitor may replace or swallow the event
 * before the survivor goes back to the sender. Masks pick the event types a monitor gets. Tokens
 * from the add calls remove monitors, and the control can refuse adds for each scope and list what
 * is installed. Every sent event also moves the pointer and sets the pressed buttons that the
 * monitors read.
 */
#include "Platform/Events/EventMonitors.h"
#include "Platform/Events/EventMonitorsControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// Left-button down and up; most monitors below use this mask, so events of any other type pass
// them by.
const EventMask kDownUp = maskBit(EventType::leftMouseDown) | maskBit(EventType::leftMouseUp);

// Other fields are zero; the expected values in the equality checks below are built with this same
// helper, so whole events can be compared.
AppEvent event(EventType type, ScreenPoint at = {10, 20}) { return AppEvent{type, at, 0, 0}; }

TEST(EventMonitors, GlobalMonitorsSeeOtherApplicationsEventsOnlyAndLocalOnesThisApplications) {
  EventMonitors monitors;
  std::vector<std::string> seen;
  ASSERT_TRUE(monitors.addGlobalMonitor(kDownUp, [&](const AppEvent&) { seen.push_back("global"); }));
  ASSERT_TRUE(monitors.addLocalMonitor(kDownUp, [&](const AppEvent& e) -> std::optional<AppEvent> {
    seen.push_back("local");
    return e;
  }));
  // A down from another application reaches only the global monitor, and the local one is not
  // called.
  controlOf(monitors).sendToOtherApplication(event(EventType::leftMouseDown));
  EXPECT_EQ(seen, std::vector<std::string>{"global"});
  seen.clear();
  // The local monitor returns the event unchanged, so the sender gets back the event it sent, and
  // the global monitor is not called.
  EXPECT_EQ(controlOf(monitors).sendToThisApplication(event(EventType::leftMouseUp)), event(EventType::leftMouseUp));
  EXPECT_EQ(seen, std::vector<std::string>{"local"});
}

TEST(EventMonitors, MasksSelectTheEventTypes) {
  EventMonitors monitors;
  std::vector<EventType> seen;
  auto token = monitors.addGlobalMonitor(maskBit(EventType::mouseMoved) | maskBit(EventType::leftMouseDragged),
                                         [&](const AppEvent& e) { seen.push_back(e.type); });
  ASSERT_TRUE(token);
  // Of the five types sent, only the two in the mask reach the callback, and they arrive in
  // sending order.
  for (EventType t : {EventType::mouseMoved, EventType::leftMouseDown, EventType::leftMouseDragged,
                      EventType::rightMouseDown, EventType::keyDown}) {
    controlOf(monitors).sendToOtherApplication(event(t));
  }
  EXPECT_EQ(seen, (std::vector<EventType>{EventType::mouseMoved, EventType::leftMouseDragged}));
}

TEST(EventMonitors, LocalMonitorsRunInOrderAndMayChangeOrSwallowTheEvent) {
  EventMonitors monitors;
  std::vector<ScreenPoint> seenBySecond;
  // First in the chain: it shifts x by one, so later monitors and the caller see {5, 5} as {6, 5}.
  monitors.addLocalMonitor(kDownUp, [](const AppEvent& e) -> std::optional<AppEvent> {
    AppEvent changed = e;
    changed.location.x += 1;
    return changed;
  });
  monitors.addLocalMonitor(kDownUp, [&](const AppEvent& e) -> std::optional<AppEvent> {
    seenBySecond.push_back(e.location);
    // Returning nullopt swallows the event and ends the chain, so no later monitor runs.
    if (e.type == EventType::leftMouseUp) return std::nullopt;
    return e;
  });
  bool thirdSaw = false;
  monitors.addLocalMonitor(kDownUp, [&](const AppEvent& e) -> std::optional<AppEvent> {
    thirdSaw = true;
    return e;
  });
  auto& control = controlOf(monitors);
  EXPECT_EQ(control.sendToThisApplication(event(EventType::leftMouseDown, {5, 5})),
            event(EventType::leftMouseDown, {6, 5}));
  EXPECT_TRUE(thirdSaw);
  thirdSaw = false;
  // The up is swallowed by the second monitor, so the caller gets nullopt and the third monitor is
  // skipped.
  EXPECT_EQ(control.sendToThisApplication(event(EventType::leftMouseUp, {5, 5})), std::nullopt);
  EXPECT_FALSE(thirdSaw);
  // The second monitor saw the shifted point both times, which shows the first monitor ran before
  // it each time.
  EXPECT_EQ(seenBySecond, (std::vector<ScreenPoint>{{6, 5}, {6, 5}}));
}

TEST(EventMonitors, RemovedAndRefusedMonitors) {
  EventMonitors monitors;
  int calls = 0;
  const auto token = monitors.addGlobalMonitor(kDownUp, [&](const AppEvent&) { ++calls; });
  ASSERT_TRUE(token);
  // Removing by token makes the monitor stop getting events.
  monitors.removeMonitor(*token);
  monitors.removeMonitor(*token);  // again: ignored
  controlOf(monitors).sendToOtherApplication(event(EventType::leftMouseDown));
  EXPECT_EQ(calls, 0);
  // After the removal, installed() lists nothing.
  EXPECT_TRUE(controlOf(monitors).installed().empty());

  // Refusal is set per scope: with globals refused, a global add yields an empty token, yet a
  // local add still succeeds.
  controlOf(monitors).setGlobalMonitorsRefused(true);
  EXPECT_FALSE(monitors.addGlobalMonitor(kDownUp, [](const AppEvent&) {}));
  EXPECT_TRUE(monitors.addLocalMonitor(kDownUp, [](const AppEvent& e) { return std::optional(e); }));
  controlOf(monitors).setLocalMonitorsRefused(true);
  EXPECT_FALSE(monitors.addLocalMonitor(kDownUp, [](const AppEvent& e) { return std::optional(e); }));
  controlOf(monitors).setGlobalMonitorsRefused(false);
  const auto again = monitors.addGlobalMonitor(kDownUp, [](const AppEvent&) {});
  ASSERT_TRUE(again);
  EXPECT_NE(*again, *token);  // tokens are never reused
  // installed() keeps the order of adding and records scope and mask: first the local monitor
  // added while globals were refused, then the new global. The refused adds left no entry.
  EXPECT_EQ(controlOf(monitors).installed(),
            (std::vector<EventMonitors::Control::Installed>{{EventMonitorScope::local, kDownUp},
                                                            {EventMonitorScope::global, kDownUp}}));
}

TEST(EventMonitors, MonitorsAddedOrRemovedDuringADelivery) {
  EventMonitors monitors;
  std::vector<std::string> seen;
  std::optional<EventMonitorToken> second;
  // first is declared before it is assigned, so its callback can read the token. When the callback
  // runs, it removes itself and the second monitor, then adds a new one.
  std::optional<EventMonitorToken> first = monitors.addGlobalMonitor(kDownUp, [&](const AppEvent&) {
    seen.push_back("first");
    monitors.removeMonitor(*first);  // removes itself while running
    monitors.removeMonitor(*second);
    monitors.addGlobalMonitor(kDownUp, [&](const AppEvent&) { seen.push_back("added"); });
  });
  second = monitors.addGlobalMonitor(kDownUp, [&](const AppEvent&) { seen.push_back("second"); });
  controlOf(monitors).sendToOtherApplication(event(EventType::leftMouseDown));
  // The second monitor was removed during the delivery, so it misses this event, and the monitor
  // added during the delivery misses it too.
  EXPECT_EQ(seen, std::vector<std::string>{"first"});
  controlOf(monitors).sendToOtherApplication(event(EventType::leftMouseUp));
  // On the next event only the added monitor is left.
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "added"}));
}

TEST(EventMonitors, SendingAnEventMovesThePointerAndPressesItsButton) {
  EventMonitors monitors;
  auto& control = controlOf(monitors);
  // Before any event the pointer is at the origin and no button is pressed.
  EXPECT_EQ(monitors.mouseLocation(), (ScreenPoint{0, 0}));
  EXPECT_EQ(monitors.pressedMouseButtons(), 0u);

  // The monitors already see the state the event brings.
  ScreenPoint seenAt;
  std::uint32_t seenButtons = 0;
  // Reads the state from inside the callback, to show that it already reflects the event being
  // delivered.
  monitors.addGlobalMonitor(maskBit(EventType::leftMouseDown), [&](const AppEvent&) {
    seenAt = monitors.mouseLocation();
    seenButtons = monitors.pressedMouseButtons();
  });

  struct Step {
    EventType type;
    bool toThisApp;
    std::uint32_t buttonsAfter;
  };
  // Downs add their button to the mask, ups clear it, and a move leaves it as it was, whichever
  // application the event is sent to.
  const Step steps[] = {
      {EventType::leftMouseDown, false, mouse_buttons::left},
      {EventType::rightMouseDown, true, mouse_buttons::left | mouse_buttons::right},
      {EventType::mouseMoved, false, mouse_buttons::left | mouse_buttons::right},
      {EventType::leftMouseUp, true, mouse_buttons::right},
      {EventType::rightMouseUp, false, 0},
  };
  double x = 0;
  for (const Step& s : steps) {
    // x runs 100, 200, …, 500, so each step's event lands at a new point.
    x += 100;
    if (s.toThisApp) {
      control.sendToThisApplication(event(s.type, {x, 7}));
    } else {
      control.sendToOtherApplication(event(s.type, {x, 7}));
    }
    EXPECT_EQ(monitors.mouseLocation(), (ScreenPoint{x, 7})) << static_cast<int>(s.type);
    EXPECT_EQ(monitors.pressedMouseButtons(), s.buttonsAfter) << static_cast<int>(s.type);
  }
  // The only left-down is the first step, at x = 100, with just the left button pressed.
  EXPECT_EQ(seenAt, (ScreenPoint{100, 7}));
  EXPECT_EQ(seenButtons, mouse_buttons::left);

  // The control can also set the state directly, with values that no event brought.
  control.setMouseLocation({-3, 2000});
  control.setPressedMouseButtons(mouse_buttons::right);
  EXPECT_EQ(monitors.mouseLocation(), (ScreenPoint{-3, 2000}));
  EXPECT_EQ(monitors.pressedMouseButtons(), mouse_buttons::right);
}

TEST(EventMonitors, KeyDownsReachTheLocalKeyMonitorsWithTheirCodeAndRepeatFlag) {
  EventMonitors monitors;
  auto& control = controlOf(monitors);
  std::vector<AppEvent> seen;
  monitors.addLocalMonitor(maskBit(EventType::keyDown), [&](const AppEvent& e) -> std::optional<AppEvent> {
    seen.push_back(e);
    if (e.keyCode == 53) return std::nullopt;  // swallows Escape
    return e;
  });
  // The arguments are key code, modifier flags and the repeat flag; the monitor passed the event
  // unchanged, so all three come back.
  const auto passed = control.sendKeyDown(36, 0x100010, true);
  ASSERT_TRUE(passed);
  EXPECT_EQ(passed->type, EventType::keyDown);
  EXPECT_EQ(passed->keyCode, 36);
  EXPECT_EQ(passed->modifierFlags, 0x100010u);
  EXPECT_TRUE(passed->isARepeat);
  // This key is swallowed, so the result is empty; the monitor still recorded it.
  EXPECT_FALSE(control.sendKeyDown(53));
  ASSERT_EQ(seen.size(), 2u);
  // Without a repeat argument, sendKeyDown sends isARepeat as false.
  EXPECT_FALSE(seen[1].isARepeat);
  // A flags change is no key-down: the key monitor never sees it.
  EXPECT_TRUE(control.sendToThisApplication(AppEvent{EventType::flagsChanged, {}, 0x100010, 0}));
  EXPECT_EQ(seen.size(), 2u);
}

}  // namespace
}  // namespace platform
