#include "Platform/Accessibility/Accessibility.h"
#include "Platform/Accessibility/AccessibilityControl.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Accessibility, PromptsOnlyWhenAskedAndNotTrusted) {
  Accessibility ax;
  EXPECT_TRUE(ax.isProcessTrusted());
  EXPECT_TRUE(ax.isProcessTrustedWithOptions(true));
  EXPECT_EQ(controlOf(ax).promptsShown(), 0);

  controlOf(ax).revoke();
  EXPECT_FALSE(ax.isProcessTrustedWithOptions(false));
  EXPECT_EQ(controlOf(ax).promptsShown(), 0);
  EXPECT_FALSE(ax.isProcessTrustedWithOptions(true));  // the user says no
  controlOf(ax).setGrantsOnPrompt(true);
  EXPECT_TRUE(ax.isProcessTrustedWithOptions(true));
  EXPECT_EQ(controlOf(ax).promptsShown(), 2);
  EXPECT_TRUE(ax.isProcessTrusted());
}

}  // namespace
}  // namespace platform
