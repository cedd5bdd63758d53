#include "Platform/Accessibility/Accessibility.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Accessibility, PromptsOnlyWhenAskedAndNotTrusted) {
  Accessibility ax;
  EXPECT_TRUE(ax.isProcessTrusted());
  EXPECT_TRUE(ax.isProcessTrustedWithOptions(true));
  EXPECT_EQ(ax.control().promptsShown(), 0);

  ax.control().revoke();
  EXPECT_FALSE(ax.isProcessTrustedWithOptions(false));
  EXPECT_EQ(ax.control().promptsShown(), 0);
  EXPECT_FALSE(ax.isProcessTrustedWithOptions(true));  // the user says no
  ax.control().setGrantsOnPrompt(true);
  EXPECT_TRUE(ax.isProcessTrustedWithOptions(true));
  EXPECT_EQ(ax.control().promptsShown(), 2);
  EXPECT_TRUE(ax.isProcessTrusted());
}

}  // namespace
}  // namespace platform
