/*
 * Checks Accessibility's trust queries and its window list copy, steering both through the control
 * from controlOf. That control revokes trust, chooses whether a prompt grants it, counts prompts
 * and sets the listed entries. Trust starts granted, and a prompt is counted only when one is
 * asked for while untrusted.
 */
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
  // Asking with a prompt while untrusted counts one prompt, but trust stays denied until prompts
  // are set to grant it.
  EXPECT_FALSE(ax.isProcessTrustedWithOptions(true));  // the user says no
  controlOf(ax).setGrantsOnPrompt(true);
  EXPECT_TRUE(ax.isProcessTrustedWithOptions(true));
  // One prompt for the refusal and one for the grant; the check without a prompt counted none.
  EXPECT_EQ(controlOf(ax).promptsShown(), 2);
  EXPECT_TRUE(ax.isProcessTrusted());
}

TEST(Accessibility, TheWindowListKeepsItsOrderAndLeavesOutWhatTheOptionsExclude) {
  Accessibility ax;
  using Entry = Accessibility::Control::WindowEntry;
  const PlistValue front = Accessibility::Control::windowEntry(Entry{.pid = 7, .width = 100, .height = 90});
  PlistValue hidden = Accessibility::Control::windowEntry(Entry{.pid = 8, .width = 100, .height = 90});
  (*hidden.dictionary())[window_list::isOnscreen] = false;
  const PlistValue desktop =
      Accessibility::Control::windowEntry(Entry{.pid = 1, .layer = window_list::desktopLayer, .width = 9, .height = 9});
  // Unlike the others, its pid is a string and it holds no other key, yet every filter below keeps
  // it.
  const PlistValue odd = PlistValue::Dictionary{{window_list::ownerPID, "seven"}};

  EXPECT_EQ(ax.copyWindowListInfo(17), PlistValue::Array{}) << "a new session lists nothing";
  controlOf(ax).setWindowList(PlistValue::Array{front, hidden, desktop, odd});
  EXPECT_EQ(ax.copyWindowListInfo(0), (PlistValue::Array{front, hidden, desktop, odd}));
  EXPECT_EQ(ax.copyWindowListInfo(window_list::optionOnScreenOnly), (PlistValue::Array{front, desktop, odd}));
  // Option 17 drops both the entry marked offscreen and the desktop-layer entry.
  EXPECT_EQ(ax.copyWindowListInfo(17), (PlistValue::Array{front, odd})) << "entries of any shape stay for the reader";
  controlOf(ax).revoke();
  EXPECT_EQ(ax.copyWindowListInfo(17)->size(), 2u) << "the list needs no trust";
  controlOf(ax).setWindowList(std::nullopt);
  // A list set to none is returned as none, not as an empty array.
  EXPECT_EQ(ax.copyWindowListInfo(17), std::nullopt);
}

}  // namespace
}  // namespace platform
