/*
 * Checks SwitchPlanner::target, which picks the source to switch to from a toggle's two sources,
 * the current source and an optional pending switch; it also checks how engine states compare and
 * how system events map to reset reasons.
 */
#include <gtest/gtest.h>

#include "PommelboxCore/Engine/EngineEvent.h"
#include "PommelboxCore/Engine/SwitchPlanner.h"

using namespace pommelbox;

TEST(SwitchPlanner, TogglesFromTheEffectiveSource) {
  struct Case {
    std::optional<std::string> current;
    std::optional<PendingSwitch> pending;
    double now;
    std::string expected;
  };
  const PendingSwitch toY{"y", 10.0};
  // Read the rows this way: a current of `x` gives `y`, and anything else gives `x`. A pending
  // switch to `y` at 10.0 counts as the current source from 10.0 through 11.0 inclusive, so at
  // 10.5 and 11.0 the answer flips to `x`. At 9.9 or 11.0001 the pending switch is ignored and `x`
  // gives `y`.
  const Case cases[] = {
      {"x", std::nullopt, 0, "y"},
      {"y", std::nullopt, 0, "x"},
      {"z", std::nullopt, 0, "x"},
      {std::nullopt, std::nullopt, 0, "x"},
      {"x", toY, 10.5, "x"},
      {"x", toY, 11.0, "x"},
      {"x", toY, 11.0001, "y"},
      {"x", toY, 9.9, "y"},
      {"y", PendingSwitch{"x", 10.0}, 10.2, "y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.current.value_or("none") << " @" << c.now);
    EXPECT_EQ(SwitchPlanner::target("x", "y", c.current, c.pending, c.now), c.expected);
  }
  // When both sides are the same source, that source is returned whatever the current one is.
  EXPECT_EQ(SwitchPlanner::target("x", "x", "x", std::nullopt, 0), "x");
  EXPECT_EQ(SwitchPlanner::target("x", "x", "q", std::nullopt, 0), "x");
}

TEST(EngineEvent, StatesAndResetReasons) {
  EXPECT_NE(EngineState::degraded(DegradedReason::permissionMissing),
            EngineState::degraded(DegradedReason::tapDisabled));
  EXPECT_EQ(EngineState{}, EngineState::stopped());
  const std::pair<SystemEvent, ResetReason> mapping[] = {
      {SystemEvent::willSleep, ResetReason::sleep},
      {SystemEvent::didWake, ResetReason::wake},
      {SystemEvent::screenLocked, ResetReason::screenLocked},
      {SystemEvent::screenUnlocked, ResetReason::screenUnlocked},
      {SystemEvent::sessionResigned, ResetReason::sessionInactive},
      {SystemEvent::sessionBecameActive, ResetReason::sessionActive},
  };
  for (auto [event, reason] : mapping) EXPECT_EQ(resetReason(event), reason);
  // Failed results compare by their code, so equal codes are equal and different codes are not.
  EXPECT_EQ(SelectResult::failed(-50), SelectResult::failed(-50));
  EXPECT_NE(SelectResult::failed(-50), SelectResult::failed(-1));
}
