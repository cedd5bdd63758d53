/*
 * Drives SMAppLoginItem over a platform::LoginItem rooted in a temporary config directory.
 * Enabling writes an autostart desktop entry and disabling removes it. The status is read from the
 * system at each call, so states forced on the system show through. A failure forced on the system
 * reaches the caller as platform::LoginItem::Error, and the status stays as it was.
 */
#include "PommelboxUI/App/SMAppLoginItem.h"

#include <gtest/gtest.h>

#include "Platform/Foundation/Files.h"
#include "Platform/ServiceManagement/LoginItem.h"
#include "Platform/ServiceManagement/LoginItemControl.h"
#include "Support/TempDir.h"

namespace pommelbox {
namespace {

class SMAppLoginItemTest : public ::testing::Test {
 protected:
  testing_support::TempDir config;
  std::shared_ptr<platform::LoginItem> system =
      std::make_shared<platform::LoginItem>("/opt/Pommelbox/bin/Pommelbox", config.path());
  SMAppLoginItem item{system};
  // The file the tests expect enabling to create, under the temporary config root given to the
  // system item.
  std::string entry = config.path() + "/autostart/net.pommelfield.pommelbox.desktop";
};

TEST_F(SMAppLoginItemTest, SwitchesTheAutostartEntryAndReadsItBack) {
  EXPECT_EQ(item.status(), LoginItemStatus::disabled);
  item.setEnabled(true);
  EXPECT_TRUE(platform::files::exists(entry));
  EXPECT_EQ(item.status(), LoginItemStatus::enabled);
  item.setEnabled(false);
  EXPECT_FALSE(platform::files::exists(entry));
  EXPECT_EQ(item.status(), LoginItemStatus::disabled);

  // The system's answer at every read, whatever this app did last.
  controlOf(*system).forceStatus(platform::LoginItem::Status::requiresApproval);
  EXPECT_EQ(item.status(), LoginItemStatus::requiresApproval);
  // The system's notFound maps to the app's unavailable status, not to disabled.
  controlOf(*system).forceStatus(platform::LoginItem::Status::notFound);
  EXPECT_EQ(item.status(), LoginItemStatus::unavailable);
}

TEST_F(SMAppLoginItemTest, TheSystemsErrorReachesTheCallerAndLeavesTheStatus) {
  item.setEnabled(true);
  // The item was enabled first, so keeping the enabled status after the failed disable can be
  // observed.
  controlOf(*system).forceFailure("Operation not permitted");
  try {
    item.setEnabled(false);
    FAIL() << "no error";
  } catch (const platform::LoginItem::Error& error) {
    EXPECT_STREQ(error.what(), "Operation not permitted");
  }
  EXPECT_EQ(item.status(), LoginItemStatus::enabled);
}

}  // namespace
}  // namespace pommelbox
