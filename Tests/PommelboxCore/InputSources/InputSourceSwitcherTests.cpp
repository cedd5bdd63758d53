/*
 * Switches are checked on the shared Sources fixture: the switcher selects, then polls the run
 * loop until the target is current or the timeout passes. Timings come from the manual clock, so
 * latencies are exact. The last test runs a switch on another thread and expects the process to
 * stop.
 */
#include <thread>

#include "InputSourcesFixture.h"

namespace pommelbox::testing {
namespace {

TEST_F(Sources, SwitchIsVerifiedByPollingTheRunLoop) {
  // ko becomes current 12 ms after it is selected.
  controlOf(*registry).setSwitchLatency("ko", 0.012);
  int serviced = 0;
  auto timer = loop.addTimer(
      0.001, true, [&] { ++serviced; }, platform::RunLoop::commonModes);
  const auto outcome = switcher->switchTo("ko", std::nullopt, 0.5);
  timer->invalidate();
  EXPECT_EQ(outcome.result, SelectResult::selected());
  EXPECT_TRUE(outcome.verified);
  // Polls every 5 ms: the source became current at 12 ms, seen at 15 ms.
  EXPECT_NEAR(outcome.latencyMs, 15.0, 1e-6);
  EXPECT_GT(serviced, 0);

  // Already current: verified at once with zero latency.
  const auto same = switcher->switchTo("ko", std::nullopt, 0.5);
  EXPECT_TRUE(same.verified);
  EXPECT_EQ(same.latencyMs, 0);
}

TEST_F(Sources, UnconfirmedAndRefusedSwitches) {
  controlOf(*registry).setNeverConfirmed("ko", true);
  const auto unconfirmed = switcher->switchTo("ko", std::nullopt, 0.5);
  EXPECT_EQ(unconfirmed.result, SelectResult::selected());
  EXPECT_FALSE(unconfirmed.verified);
  // The full 0.5 s timeout passes, overshooting by at most one 5 ms poll.
  EXPECT_GE(unconfirmed.latencyMs, 500.0);
  EXPECT_LE(unconfirmed.latencyMs, 505.0 + 1e-6);

  const double before = clock.now();
  // An unknown target fails without waiting, so the clock does not move.
  const auto missing = switcher->switchTo("nope", std::nullopt, 0.5);
  EXPECT_EQ(missing, (SwitchOutcome{"nope", SelectResult::notFound(), false, 0}));
  EXPECT_EQ(clock.now(), before);
}

TEST_F(Sources, SwitchThroughAnIntermediateThatCannotBeSelectedStillSwitches) {
  controlOf(*registry).refuseSelect("ru", -1);
  // ru refuses, yet the switch still ends on ko.
  const auto outcome = switcher->switchTo("ko", std::string("ru"), 0.5);
  EXPECT_TRUE(outcome.verified);
  EXPECT_EQ(catalog->currentID(), "ko");
}

TEST_F(Sources, SwitchingOffTheMainThreadStopsTheProcess) {
  // The threadsafe style runs the death test in a fresh process, so the extra thread starts there
  // and not in this test process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The empty pattern accepts any output; only the process's death is checked.
  EXPECT_DEATH(
      {
        std::thread other([this] { (void)switcher->switchTo("ko", std::nullopt, 0.5); });
        other.join();
      },
      "");
}

}  // namespace
}  // namespace pommelbox::testing
