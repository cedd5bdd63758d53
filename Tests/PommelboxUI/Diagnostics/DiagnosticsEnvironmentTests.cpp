/*
 * Checks the environment behind the diagnostics pane, the diagnostics feed's change announcements,
 * and how the system's login item status maps to the app's own. The environment supplies both
 * clocks as functions, plus the time zone, system version and architecture.
 */
#include "PommelboxUI/Diagnostics/DiagnosticsEnvironment.h"

#include <gtest/gtest.h>

#include "Platform/Foundation/Clock.h"
#include "PommelboxUI/Diagnostics/DiagnosticsFeed.h"
#include "PommelboxUI/Shared/LoginItemStatus.h"

namespace pommelbox {
namespace {

// Each release goes through systemVersion and through live() given a reader, so both paths must
// agree. A suffix after a dash is dropped, a missing patch becomes 0, leading zeros go, and an
// empty release gives 0.0.0.
TEST(DiagnosticsEnvironment, TheSystemVersionIsReadFromTheKernelReleaseWithThePatchAlwaysPresent) {
  const std::pair<const char*, const char*> cases[] = {
      {"6.1.0-18-amd64", "6.1.0"}, {"15.0", "15.0.0"}, {"6.10.14-linuxkit", "6.10.14"},
      {"05.04.03", "5.4.3"},       {"", "0.0.0"},
  };
  for (const auto& [release, version] : cases) {
    EXPECT_EQ(DiagnosticsEnvironment::systemVersion(release), version) << release;
    EXPECT_EQ(DiagnosticsEnvironment::live([r = std::string(release)] { return r; }).macOSVersion, version);
  }
}

// date and uptime are functions, not stored values, so each call reads the clock again. The checks
// bracket each reading between two platform clock reads.
TEST(DiagnosticsEnvironment, TheLiveEnvironmentReadsItsClocksAtEveryCall) {
  const DiagnosticsEnvironment environment = DiagnosticsEnvironment::live();
  const double before = platform::wallClockNow();
  const double date = environment.date();
  EXPECT_LE(before, date);
  EXPECT_LE(date, platform::wallClockNow());
  const double uptime = environment.uptime();
  EXPECT_LE(uptime, environment.uptime());
  EXPECT_LE(uptime, platform::systemUptime());
  EXPECT_FALSE(environment.timeZone.empty());
  EXPECT_NE(environment.macOSVersion, "0.0.0");
#if defined(__x86_64__)
  EXPECT_EQ(environment.architecture, "x86_64");
#endif
}

TEST(DiagnosticsEnvironment, AnyEnvironmentCanBeMadeForPreviews) {
  // The fields in order are uptime, date, time zone, system version and architecture. Fixed
  // lambdas pin both clocks.
  const DiagnosticsEnvironment fixed{[] { return 12.5; }, [] { return 1.7e9; }, "Asia/Seoul", "14.5.0", "arm64"};
  EXPECT_EQ(fixed.uptime(), 12.5);
  EXPECT_EQ(fixed.date(), 1.7e9);
  EXPECT_EQ(fixed.timeZone, "Asia/Seoul");
}

TEST(DiagnosticsFeed, StartsAtZeroAndAnnouncesEachRaise) {
  DiagnosticsFeed feed;
  EXPECT_EQ(feed.revision.get(), 0);
  int announcements = 0;
  // The token stays in scope so the callback stays subscribed. Each assignment to revision
  // announces exactly once.
  const auto token = feed.objectWillChange().subscribe([&] { ++announcements; }, nullptr);
  feed.revision = feed.revision + 1;
  feed.revision = feed.revision + 1;
  EXPECT_EQ(feed.revision.get(), 2);
  EXPECT_EQ(announcements, 2);
}

TEST(LoginItemStatus, MapsTheSystemsStatusAndCountsUnknownNumbersAsUnavailable) {
  using System = platform::LoginItem::Status;
  const std::pair<int, LoginItemStatus> cases[] = {
      {0, LoginItemStatus::disabled},    {1, LoginItemStatus::enabled},     {2, LoginItemStatus::requiresApproval},
      {3, LoginItemStatus::unavailable}, {4, LoginItemStatus::unavailable}, {-1, LoginItemStatus::unavailable},
  };
  // Only 0, 1 and 2 have their own status. Every other raw value, negative ones included, maps to
  // unavailable.
  for (const auto& [raw, status] : cases) EXPECT_EQ(loginItemStatus(static_cast<System>(raw)), status) << raw;
}

}  // namespace
}  // namespace pommelbox
