/*
 * Checks that the marker stamped on posted events is positive and identical across calls, since
 * taps recognise their own events by exact equality with it.
 */
#include "PommelboxCore/Taps/SyntheticEvents.h"

#include <gtest/gtest.h>

namespace pommelbox {
namespace {

TEST(SyntheticEventsMarker, IsPositiveAndStable) {
  const auto marker = SyntheticEvents::marker();
  EXPECT_GT(marker, 0);
  EXPECT_EQ(SyntheticEvents::marker(), marker);
}

}  // namespace
}  // namespace pommelbox
