/*
 * Checks that a host can be built around a small stack and finds its text.
 */
#include <gtest/gtest.h>

#include "Platform/Views/ViewHost.h"
#include "Platform/Views/Views.h"

using namespace platform::views;

TEST(Smoke, Builds) {
  ViewHost host({200, 100}, [] { return VStack({Text("Hello"), Button("OK", [] {})}); });
  EXPECT_TRUE(host.find(By::text("Hello")));
}
