/*
 * Tests PointerWatcher against a simulated EventMonitors and drag pasteboard. Each event group
 * gets a global monitor, for other applications, and a local one, for this application, installed
 * as moves, then up, then down. The fixture records each handler call by name in `calls`, and
 * `controlOf` drives the simulation and reports what is installed. The tests cover which events
 * call which handlers, that events pass through unchanged, removal on stop and on destruction,
 * refused global monitors, a handler stopping the watcher, and when a file drag counts.
 */
#include "Platform/AppKit/PasteboardControl.h"
#include "Platform/Events/EventMonitorsControl.h"
#include "PommelboxUI/Drawer/PointerWatcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace pommelbox {
namespace {

using platform::AppEvent;
using platform::EventMonitors;
using platform::EventMonitorScope;
using platform::EventType;
using platform::maskBit;
using Installed = EventMonitors::Control::Installed;

// One monitor pair serves both plain moves and left-button drags, so each of these two events
// calls the move handler once per delivery.
const platform::EventMask kMoves = maskBit(EventType::mouseMoved) | maskBit(EventType::leftMouseDragged);
const platform::EventMask kUp = maskBit(EventType::leftMouseUp);
const platform::EventMask kDown = maskBit(EventType::leftMouseDown);

class PointerWatcherTest : public ::testing::Test {
 protected:
  // Shared with each watcher through `create`, so the test can still inspect and drive the
  // monitors the watcher installed.
  std::shared_ptr<EventMonitors> events = std::make_shared<EventMonitors>();
  std::vector<std::string> calls;

  // Each handler only appends its own name, so `calls` shows both which handlers ran and in what
  // order.
  void start(PointerWatcher& watcher, bool trackMoves) {
    watcher.start(
        trackMoves, [this] { calls.push_back("move"); }, [this] { calls.push_back("down"); },
        [this] { calls.push_back("up"); });
  }
  // Sends the event to another application and to this one; answers what
  // this application's windows receive.
  std::optional<AppEvent> sendBoth(EventType type) {
    // The same fixed event is compared field by field after delivery, so any change made on the
    // way to this application would fail the test.
    const AppEvent event{type, {40, 50}, 0x00040000, 12.5};
    controlOf(*events).sendToOtherApplication(event);
    return controlOf(*events).sendToThisApplication(event);
  }
};

TEST_F(PointerWatcherTest, InstallsGlobalAndLocalMonitorsInOrder) {
  auto watcher = PointerWatcher::create(events);
  start(*watcher, false);
  EXPECT_EQ(controlOf(*events).installed(), (std::vector<Installed>{{EventMonitorScope::global, kUp},
                                                                    {EventMonitorScope::local, kUp},
                                                                    {EventMonitorScope::global, kDown},
                                                                    {EventMonitorScope::local, kDown}}));
  EXPECT_EQ(watcher->monitors().size(), 4u);

  // Six entries rather than ten: the monitors from the first start are removed before the new set
  // is installed.
  start(*watcher, true);  // replaces the first set
  EXPECT_EQ(controlOf(*events).installed(), (std::vector<Installed>{{EventMonitorScope::global, kMoves},
                                                                    {EventMonitorScope::local, kMoves},
                                                                    {EventMonitorScope::global, kUp},
                                                                    {EventMonitorScope::local, kUp},
                                                                    {EventMonitorScope::global, kDown},
                                                                    {EventMonitorScope::local, kDown}}));
  EXPECT_EQ(watcher->monitors().size(), 6u);
}

// `sendBoth` delivers once through the global monitor and once through the local one, so the
// expected calls are the per-delivery list twice.
TEST_F(PointerWatcherTest, WhatEachEventCalls) {
  struct Case {
    bool trackMoves;
    EventType type;
    std::vector<std::string> perDelivery;  // for one delivery, global or local
  };
  // With moves tracked, a left-button up calls the up handler and then the move handler.
  // Right-button events never call anything.
  const std::vector<Case> cases = {
      {true, EventType::mouseMoved, {"move"}},     {true, EventType::leftMouseDragged, {"move"}},
      {true, EventType::leftMouseDown, {"down"}},  {true, EventType::leftMouseUp, {"up", "move"}},
      {true, EventType::rightMouseDown, {}},       {true, EventType::rightMouseUp, {}},
      {false, EventType::mouseMoved, {}},          {false, EventType::leftMouseDragged, {}},
      {false, EventType::leftMouseDown, {"down"}}, {false, EventType::leftMouseUp, {"up"}},
      {false, EventType::rightMouseDown, {}},      {false, EventType::rightMouseUp, {}},
  };
  for (const Case& c : cases) {
    auto watcher = PointerWatcher::create(events);
    start(*watcher, c.trackMoves);
    calls.clear();
    const std::optional<AppEvent> received = sendBoth(c.type);
    std::vector<std::string> expected = c.perDelivery;
    // For example, leftMouseUp with moves tracked expects up, move, up, move.
    expected.insert(expected.end(), c.perDelivery.begin(), c.perDelivery.end());
    EXPECT_EQ(calls, expected) << "trackMoves " << c.trackMoves << ", type " << static_cast<int>(c.type);
    // Nothing is swallowed or changed on its way to this application.
    EXPECT_EQ(received, (AppEvent{c.type, {40, 50}, 0x00040000, 12.5}));
  }
}

// Stopping an idle watcher has no effect. After a real stop, no handler runs. Destroying a running
// watcher also removes its monitors.
TEST_F(PointerWatcherTest, StopAndDestructionRemoveEveryMonitor) {
  {
    auto watcher = PointerWatcher::create(events);
    watcher->stop();  // nothing running: nothing happens
    start(*watcher, true);
    watcher->stop();
    EXPECT_TRUE(controlOf(*events).installed().empty());
    EXPECT_TRUE(watcher->monitors().empty());
    calls.clear();
    sendBoth(EventType::leftMouseUp);
    EXPECT_TRUE(calls.empty());
    // Started again so that the end of the scope, not `stop`, must do the removal.
    start(*watcher, false);
  }
  EXPECT_TRUE(controlOf(*events).installed().empty());
}

// When global monitors are refused, only the three local ones are kept, and events sent to other
// applications reach no handler.
TEST_F(PointerWatcherTest, RefusedMonitorsAreSkipped) {
  controlOf(*events).setGlobalMonitorsRefused(true);
  auto watcher = PointerWatcher::create(events);
  start(*watcher, true);
  EXPECT_EQ(watcher->monitors().size(), 3u);
  calls.clear();
  controlOf(*events).sendToOtherApplication({EventType::leftMouseDown, {}, 0, 0});
  EXPECT_TRUE(calls.empty());
  controlOf(*events).sendToThisApplication({EventType::leftMouseDown, {}, 0, 0});
  EXPECT_EQ(calls, std::vector<std::string>{"down"});
  watcher->stop();
  EXPECT_TRUE(controlOf(*events).installed().empty());
}

// Stopping from inside a handler is allowed mid-delivery: the rest of that monitor's handlers
// still run, and every monitor is removed.
TEST_F(PointerWatcherTest, AHandlerMayStopTheWatcher) {
  auto watcher = PointerWatcher::create(events);
  watcher->start(
      true, [&] { calls.push_back("move"); }, [] {},
      [&] {
        calls.push_back("up");
        watcher->stop();
      });
  controlOf(*events).sendToOtherApplication({EventType::leftMouseUp, {}, 0, 0});
  // The move handler is part of the same monitor and still runs.
  EXPECT_EQ(calls, (std::vector<std::string>{"up", "move"}));
  EXPECT_TRUE(controlOf(*events).installed().empty());
}

// Passes if empty handlers are tolerated for every event kind without failing.
TEST_F(PointerWatcherTest, EmptyHandlersAreAllowed) {
  auto watcher = PointerWatcher::create(events);
  watcher->start(true, {}, {}, {});
  sendBoth(EventType::mouseMoved);
  sendBoth(EventType::leftMouseDown);
  sendBoth(EventType::leftMouseUp);
}

// Files are dragged only while the left button is held and the drag
// pasteboard offers file URLs.
TEST(PointerWatcherDrag, FilesAreDraggedWhileTheLeftButtonHoldsFileURLs) {
  struct Case {
    const char* what;
    std::uint32_t buttons;
    bool files;
    bool text;
    bool dragging;
  };
  // Dragging needs the left button bit and file URLs. An extra right button does not block it, and
  // text alone does not count.
  const Case cases[] = {
      {"files, left button", platform::mouse_buttons::left, true, false, true},
      {"files, left and right", platform::mouse_buttons::left | platform::mouse_buttons::right, true, false, true},
      {"files, no button", 0, true, false, false},
      {"files, right button only", platform::mouse_buttons::right, true, false, false},
      {"text, left button", platform::mouse_buttons::left, false, true, false},
      {"nothing, left button", platform::mouse_buttons::left, false, false, false},
  };
  for (const Case& c : cases) {
    // A fresh EventMonitors for each case keeps the pressed buttons from one case out of the next.
    EventMonitors events;
    controlOf(events).setPressedMouseButtons(c.buttons);
    platform::Pasteboard drag;
    if (c.files) controlOf(drag).copyFileURLs({"/tmp/a.txt"});
    if (c.text) controlOf(drag).copyString("a.txt");
    EXPECT_EQ(PointerWatcher::isDraggingFiles(events, drag), c.dragging) << c.what;
  }
}

}  // namespace
}  // namespace pommelbox
