/*
 * Tests the keep-awake modes' raw text names and durations, and the session built from a mode and
 * a start time. The session tests cover how much time remains at a given moment, when the session
 * counts as expired, and how a number of remaining seconds is shown as clock text. Sessions
 * compare by value, so two sessions with the same mode but different start times are unequal. Each
 * table row runs under a scoped trace naming its input, so a failure points at its row.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "PommelboxCore/Pro/KeepAwakeSession.h"

using namespace pommelbox;
using Mode = KeepAwakeMode;

namespace {

// Every case adds its elapsed seconds to this one start time.
constexpr double start = 1'700'000'000.0;

}  // namespace

TEST(KeepAwakeMode, RawValuesAndDurations) {
  const char* raw[] = {"off", "thirtyMinutes", "oneHour", "forever"};
  // The raw names are listed in the same order as allKeepAwakeModes, so index i pairs a mode with
  // its text in both directions.
  for (std::size_t i = 0; i < allKeepAwakeModes.size(); ++i) {
    EXPECT_EQ(toRaw(allKeepAwakeModes[i]), raw[i]);
    EXPECT_EQ(fromRaw<Mode>(raw[i]), allKeepAwakeModes[i]);
  }
  // Parsing is case-sensitive, so "OneHour" does not match "oneHour".
  EXPECT_EQ(fromRaw<Mode>("OneHour"), std::nullopt);
  EXPECT_EQ(duration(Mode::off), std::nullopt);
  EXPECT_EQ(duration(Mode::thirtyMinutes), 1800.0);
  EXPECT_EQ(duration(Mode::oneHour), 3600.0);
  EXPECT_EQ(duration(Mode::forever), std::nullopt);
}

TEST(KeepAwakeSession, RemainingAndExpiry) {
  struct Case {
    Mode mode;
    double elapsed;
    std::optional<double> remaining;
    bool expired;
  };
  // A negative elapsed time caps remaining at the full duration rather than more. Expiry begins
  // exactly when remaining reaches zero. Modes without a duration have no remaining time and never
  // expire, however much or little time has passed.
  const Case cases[] = {
      {Mode::thirtyMinutes, 10, 1790, false},
      {Mode::thirtyMinutes, 1799.5, 0.5, false},
      {Mode::thirtyMinutes, 1800, 0, true},
      {Mode::thirtyMinutes, 1801, 0, true},
      {Mode::thirtyMinutes, -5, 1800, false},  // the clock was set back
      {Mode::oneHour, 0, 3600, false},
      {Mode::oneHour, 3600, 0, true},
      {Mode::off, 1e9, std::nullopt, false},
      {Mode::forever, 1e9, std::nullopt, false},
      {Mode::forever, -1e9, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << toRaw(c.mode) << " after " << c.elapsed);
    const KeepAwakeSession session{c.mode, start};
    EXPECT_EQ(session.remaining(start + c.elapsed), c.remaining);
    EXPECT_EQ(session.isExpired(start + c.elapsed), c.expired);
  }
  EXPECT_NE((KeepAwakeSession{Mode::oneHour, start}), (KeepAwakeSession{Mode::oneHour, start + 1}));
  EXPECT_EQ((KeepAwakeSession{Mode::oneHour, start}), (KeepAwakeSession{Mode::oneHour, start}));
}

TEST(KeepAwakeSession, FormatRemaining) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double seconds;
    const char* text;
  };
  // Seconds round up to whole seconds, so 1799.2 shows "30:00", 1799.0 shows "29:59", 3599.5
  // reaches "1:00:00" and 0.001 shows "0:01". Hours appear only from 3600 on and are not limited
  // to two digits. Negative values show zero. Infinity, NaN and 9007199254740992 show "--:--",
  // while one less than that still formats.
  const Case cases[] = {
      {1799.2, "30:00"},
      {1799.0, "29:59"},
      {3599.5, "1:00:00"},
      {0, "0:00"},
      {0.001, "0:01"},
      {5, "0:05"},
      {65, "1:05"},
      {3600, "1:00:00"},
      {3661, "1:01:01"},
      {36000 * 10 + 59, "100:00:59"},
      {-0.5, "0:00"},
      {-3600, "0:00"},
      {-inf, "0:00"},
      {inf, "--:--"},
      {std::nan(""), "--:--"},
      {9007199254740992.0, "--:--"},
      {9007199254740991.0, "2501999792983:36:31"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(KeepAwakeSession::formatRemaining(c.seconds), c.text);
  }
}
