// The connection history card through ViewHost over a recorder fed by hand:
// the newest 100 of a longer history, lines on a 24-hour clock, day headers
// in the app's language, days split by a clock set back, and Clear.

#include "PommelboxUI/Devices/ConnectionHistoryCard.h"

#include <gtest/gtest.h>

#include "Platform/Views/ViewHost.h"
#include "Platform/Views/Views.h"
#include "PommelboxCore/Devices/ConnectionHistoryRecorder.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/L10n/L10nControl.h"
#include "PommelboxUI/L10n/L10nFixture.h"
#include "PommelboxUI/PaneShots.h"

namespace pommelbox {
namespace {

using namespace platform::views;
using Bus = ConnectedDevice::Bus;

// Everything runs in UTC over a Gregorian calendar, so the times fed in are the times shown.
class ConnectionHistoryCardTest : public ::testing::Test {
 protected:
  // Seconds into 2024-03-05 (a Tuesday), UTC.
  double at(int hour, int minute, int day = 5) const {
    // The calendar's date lookup is dereferenced directly, so the day must be valid for March
    // 2024. day defaults to 5.
    return *calendar.date(2024, 3, day) + hour * 3600.0 + minute * 60.0;
  }
  // The shared clock is set before receive, so the recorder stamps the event with when. The key is
  // built from the name, so plugging the same name again reuses the key.
  void plug(const std::string& name, bool present, double when, Bus bus = Bus::usb) {
    now = when;
    ASSERT_TRUE(history->receive({"key:" + name, name, bus, present, false}));
  }
  // This keeps only history lines of the form "HH:MM  text". For "09:05  Connected", index 2 is
  // ':' and characters 5 and 6 are the two spaces, so day headers and buttons are skipped.
  std::vector<std::string> lines() {
    std::vector<std::string> shown;
    for (const Node& n : host.findAll(By::role(Role::text)))
      if (n.text.size() > 5 && n.text[2] == ':' && n.text.substr(5, 2) == "  ") shown.push_back(n.text);
    return shown;
  }

  L10n::Override english{L10nLanguage::en, sourceTreeTables()};
  platform::Calendar calendar = platform::Calendar::gregorian("UTC");
  double now = 0;
  std::shared_ptr<ConnectionHistoryRecorder> history =
      ConnectionHistoryRecorder::create({ConnectionHistoryRecorder::Sources{}, std::nullopt, [this] { return now; }});
  // The host builds the card from the recorder and the calendar, and rebuilds it as the history
  // changes.
  ViewHost host{{640, 700}, [this] { return ConnectionHistoryCard(history, calendar); }};
};

TEST_F(ConnectionHistoryCardTest, LinesCarryATwentyFourHourTimeTheEventAndTheBus) {
  plug("Hub", true, at(9, 5));
  plug("Magic Mouse", true, at(12, 30), Bus::bluetooth);
  plug("Hub", false, at(23, 59));
  // Hours are zero-padded on a 24-hour clock, so 9:05 shows as 09:05.
  EXPECT_EQ(lines(), (std::vector<std::string>{"23:59  Disconnected \u00B7 Hub (USB)",
                                               "12:30  Connected \u00B7 Magic Mouse (Bluetooth)",
                                               "09:05  Connected \u00B7 Hub (USB)"}))
      << "newest first";
  EXPECT_TRUE(host.find(By::text("Tue, Mar 5, 2024")));
  EXPECT_FALSE(host.find(By::text(L10n::t(L10n::Key::connectionHistoryEmpty))));
}

TEST_F(ConnectionHistoryCardTest, OnlyTheNewest100OfALongerHistoryAreShown) {
  // Event i falls i minutes after midnight and connects when i is even. The newest 100 are i = 50
  // to 149: i = 149 gives 02:29 Disconnected, and i = 50 gives 00:50 Connected.
  for (int i = 0; i < 150; ++i) plug("Keyboard", i % 2 == 0, at(0, 0) + 60.0 * i);
  ASSERT_EQ(history->events().size(), 150u);
  const auto shown = lines();
  ASSERT_EQ(shown.size(), 100u);
  EXPECT_EQ(shown.front(), "02:29  Disconnected \u00B7 Keyboard (USB)") << "the 150th event";
  EXPECT_EQ(shown.back(), "00:50  Connected \u00B7 Keyboard (USB)") << "the 51st event";
}

TEST_F(ConnectionHistoryCardTest, DayHeadersFollowTheAppsLanguage) {
  plug("Hub", true, at(9, 5));
  struct Case {
    L10nLanguage language;
    const char* header;
    const char* line;
  } cases[] = {
      {L10nLanguage::en, "Tue, Mar 5, 2024", "09:05  Connected \u00B7 Hub (USB)"},
      {L10nLanguage::ko, "2024년 3월 5일 (화)", "09:05  연결됨 \u00B7 Hub (USB)"},
  };
  for (const Case& c : cases) {
    // The override holds only for this pass of the loop. rebuild() redraws the card under it, so
    // header and line both show the language.
    L10n::Override language{c.language, sourceTreeTables()};
    host.rebuild();
    EXPECT_TRUE(host.find(By::text(c.header))) << c.header;
    EXPECT_TRUE(host.find(By::text(c.line))) << c.line;
  }
}

TEST_F(ConnectionHistoryCardTest, AClockSetBackAcrossMidnightShowsBothDays) {
  plug("Hub", true, at(23, 50, 5));
  plug("Hub", false, at(0, 10, 6));
  // This event is stamped earlier than the one before it. Both days must still show, and no line
  // may be lost.
  plug("Dock", true, at(23, 55, 5));  // the clock went back a day
  EXPECT_TRUE(host.find(By::text("Tue, Mar 5, 2024")));
  EXPECT_TRUE(host.find(By::text("Wed, Mar 6, 2024")));
  EXPECT_EQ(lines().size(), 3u);
}

TEST_F(ConnectionHistoryCardTest, ClearEmptiesTheHistoryAndKeepsTheTracker) {
  // Before any event the card shows its empty text and offers no Clear button.
  host.texts();
  EXPECT_TRUE(host.find(By::text(L10n::t(L10n::Key::connectionHistoryEmpty))));
  EXPECT_FALSE(host.find(By::text(L10n::t(L10n::Key::connectionHistoryClear))));
  plug("Hub", true, at(9, 5));
  // Clear empties the recorder itself, not only the view.
  ASSERT_TRUE(host.tap(By::text(L10n::t(L10n::Key::connectionHistoryClear)).withRole(Role::button)));
  EXPECT_TRUE(history->events().empty());
  EXPECT_TRUE(lines().empty());
  EXPECT_TRUE(host.find(By::text(L10n::t(L10n::Key::connectionHistoryEmpty))));
  // An event after Clear is still recorded and shown, so the recorder keeps taking events after it
  // is emptied.
  plug("Hub", false, at(9, 10));
  EXPECT_EQ(lines(), std::vector<std::string>{"09:10  Disconnected \u00B7 Hub (USB)"});
}

TEST_F(ConnectionHistoryCardTest, Pictures) {
  host.texts();
  // The host is sized to the card's ideal height at 640 wide before each picture.
  host.setSize({640, host.idealSize().height});
  pane_shots::write(host, "Devices", "history-card-empty");
  // Events on March 4 and 5 give the second picture two day groups.
  plug("Hub", true, at(22, 40, 4));
  plug("MX Keys", true, at(23, 5, 4), Bus::bluetooth);
  plug("Hub", false, at(9, 5));
  plug("Studio Display", true, at(9, 12), Bus::thunderbolt);
  plug("MX Keys", false, at(18, 30), Bus::bluetooth);
  host.texts();
  host.setSize({640, host.idealSize().height});
  pane_shots::write(host, "Devices", "history-card-two-days");
}

}  // namespace
}  // namespace pommelbox
