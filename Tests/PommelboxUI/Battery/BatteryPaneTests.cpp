// The Battery pane through ViewHost, over a monitor whose reads the test
// steps by hand: what each card shows for the monitor's state, what the
// switches and sliders do, the trend chart's marks and axis, and pictures of
// the pane and its cards for people to look at.

#include "PommelboxUI/Battery/BatteryPane.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Views/ViewHost.h"
#include "Platform/Views/Views.h"
#include "PommelboxCore/Battery/BatteryHistoryStore.h"
#include "PommelboxCore/Storage/PrivateJSONFile.h"
#include "PommelboxUI/Battery/BatteryHealthSource.h"
#include "PommelboxUI/Battery/BatteryMachine.h"
#include "PommelboxUI/Battery/BatteryMonitor.h"
#include "PommelboxUI/Battery/BatterySettings.h"
#include "PommelboxUI/Battery/BatteryTrendCard.h"
#include "PommelboxUI/L10n/L10nControl.h"
#include "PommelboxUI/PaneShots.h"
#include "Support/ManualQueue.h"
#include "Support/TempDir.h"

namespace pommelbox::battery_pane_tests {
namespace {

using namespace platform::views;
using namespace battery_test;
using Kind = BatteryDeviceKind;
using Readings = std::vector<BatteryReading>;
using History = std::vector<BatteryHistoryEntry>;

// The pane's monitor always reports this fixed moment.
constexpr double kMarch5Noon = 1709640000.0;  // 2024-03-05T12:00:00Z
const platform::Calendar utc = platform::Calendar::gregorian("UTC");

// `count` consecutive days from 2024-03-01, losing one percent every third.
History days(int count, std::int64_t from = 100) {
  // `i / 3` is integer division, so days 0 to 2 are at `from`, days 3 to 5 at `from − 1`, and so
  // on. Fourteen days end at 100 − 13 / 3 = 96.
  History history;
  for (int i = 0; i < count; ++i)
    history.push_back({BatteryHistory::dayKey(*utc.addingDays(*utc.date(2024, 3, 1), i), utc), from - i / 3, 4500, i});
  return history;
}

// 4250 / 5000 gives the 85% maximum capacity shown in the primary colour. The service-recommended
// condition is shown in red.
const BatteryHealth laptopHealth{412, 5000, 4250, BatteryHealth::Condition::serviceRecommended, 31.2};

class BatteryPaneTest : public ::testing::Test {
 protected:
  BatteryPaneTest() { monitor = make(); }

  // A non-empty history is saved to the file first and then loaded through a store. An empty
  // history gives no store at all.
  std::shared_ptr<BatteryMonitor> make(const History& history = {}) {
    std::shared_ptr<BatteryHistoryStore> store;
    if (!history.empty()) {
      const std::string path = PrivateJSONFile::defaultURL(BatteryHistoryStore::fileName, dir.path());
      EXPECT_TRUE(PrivateJSONFile(path).save(BatteryHistory::encodeFile(history), false, true));
      store = std::make_shared<BatteryHistoryStore>(PrivateJSONFile(path), utc);
    }
    return BatteryMonitor::create({.settings = settings,
                                   .source = source,
                                   .healthSource = health,
                                   .historyStore = std::move(store),
                                   .notice = notices,
                                   .mainQueue = &main,
                                   .now = [] { return kMarch5Noon; },
                                   .background = reads.scheduler()});
  }
  // Each call replaces the hosted view, building the pane afresh over the current monitor.
  ViewHost& host(Size size = {720, 1400}) {
    view = std::make_unique<ViewHost>(size, [this] { return component<BatteryPane>(monitor, utc, "en_US"); });
    return *view;
  }
  // Whatever read is under way (the pane's own on appearing) delivers
  // `readings` and `healthy`.
  void deliver(Readings readings, std::optional<BatteryHealth> healthy = std::nullopt) {
    // Both the readings and the health must be set before the queued read runs, because it takes
    // them from the scripted sources at that point.
    source->next = std::move(readings);
    health->next = healthy;
    reads.runAll();
    loop.runPending();
  }
  // Gives nullopt when no node shows `text`.
  std::optional<RGBA> colourOf(const std::string& text) {
    const auto node = view->find(By::text(text));
    return node ? node->foreground : std::nullopt;
  }
  // Colours are resolved in the light scheme, the same way the host's nodes are compared here.
  static RGBA red() { return Color::red.resolve(ColorScheme::light, {}); }
  static RGBA primary() { return Color::primary.resolve(ColorScheme::light, {}); }

  L10n::Override english{L10nLanguage::en};
  testing_support::TempDir dir;
  platform::ManualClock clock{0};
  platform::RunLoop loop{clock};
  platform::DispatchQueue main{"main", loop};
  testing_support::ManualQueue reads;
  std::shared_ptr<platform::DefaultsDomain> defaults = platform::DefaultsDomain::ephemeral();
  std::shared_ptr<BatterySettings> settings = std::make_shared<BatterySettings>(defaults);
  std::shared_ptr<ScriptedSource> source = std::make_shared<ScriptedSource>();
  std::shared_ptr<ScriptedHealth> health = std::make_shared<ScriptedHealth>();
  std::shared_ptr<NoticeRecorder> notices = std::make_shared<NoticeRecorder>();
  std::shared_ptr<BatteryMonitor> monitor;
  std::unique_ptr<ViewHost> view;
};

// Showing the pane queues one read. Redrawing it does not, while taking it off screen and bringing
// it back does. A Refresh tap during a running read still succeeds but queues nothing.
TEST_F(BatteryPaneTest, AppearingReadsTheBatteriesOnce) {
  bool shown = true;
  ViewHost pane({720, 1400}, [&] { return shown ? component<BatteryPane>(monitor, utc, "en_US") : EmptyView(); });
  EXPECT_TRUE(pane.find(By::text("Battery")));
  EXPECT_EQ(reads.size(), 1u);
  deliver({});
  pane.rebuild();
  pane.texts();
  EXPECT_EQ(reads.size(), 0u) << "a redraw is no new appearance";
  shown = false;
  pane.rebuild();
  pane.texts();
  shown = true;
  pane.rebuild();
  pane.texts();
  EXPECT_EQ(reads.size(), 1u) << "coming back on screen reads again";
  EXPECT_TRUE(pane.tap(By::text("Refresh"))) << "the button does nothing while that read runs";
  EXPECT_EQ(reads.size(), 1u);
  deliver({});
  EXPECT_TRUE(pane.tap(By::text("Refresh")));
  EXPECT_EQ(reads.size(), 1u);
}

// The slider's 22.5 is stored as 25 and evaluated at once, so the mouse at 22 turns low and red.
// From the slider, 21 gives 20, 0 gives 5 and 50 stays 50.
TEST_F(BatteryPaneTest, TheThresholdSliderStoresMultiplesOfFiveAndEvaluates) {
  host().texts();
  deliver({{"mouse", "Magic Mouse", Kind::mouse, 22, false}});
  EXPECT_TRUE(notices->shown.empty());
  EXPECT_TRUE(view->slide(By::identifier("battery.threshold"), 22.5));
  EXPECT_EQ(defaults->object("battery.threshold"), platform::PlistValue(25));
  EXPECT_TRUE(view->find(By::text("Alert below 25%")));
  ASSERT_EQ(notices->shown.size(), 1u) << "applied to the levels on hand at once";
  EXPECT_EQ(notices->shown[0].text, "Magic Mouse battery is low (22%)");
  EXPECT_EQ(colourOf("22%"), red());

  for (const auto& [value, stored] : {std::pair{21.0, 20}, {0.0, 5}, {50.0, 50}}) {
    view->slide(By::identifier("battery.threshold"), value);
    EXPECT_EQ(settings->threshold(), stored) << value;
  }
  EXPECT_EQ(BatteryPane::stepped(22.5), 25);
  EXPECT_EQ(BatteryPane::stepped(21), 20);
  EXPECT_EQ(BatteryPane::stepped(2.5), 5);
}

// The row says what the monitor does: a level counts as low only below the
// threshold, so a mouse sitting exactly at it raises no notice.
TEST_F(BatteryPaneTest, TheThresholdRowPromisesANoticeOnlyBelowTheThreshold) {
  // The row gives the same promise of "below the threshold" in each language, and the monitor
  // agrees: 20 raises nothing, and 19 raises one notice.
  const struct {
    L10nLanguage language;
    const char* row;
  } cases[] = {{L10nLanguage::en, "Alert below 20%"}, {L10nLanguage::ko, "20% 미만일 때 알림"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    L10n::Override language{c.language};
    notices->shown.clear();
    monitor = make();
    settings->setThreshold(20);
    host().texts();
    deliver({{"mouse", "Magic Mouse", Kind::mouse, 20, false}});
    EXPECT_TRUE(view->find(By::text(c.row))) << ::testing::PrintToString(view->texts());
    EXPECT_TRUE(notices->shown.empty()) << "20% is not below 20%";
    monitor->refresh();
    deliver({{"mouse", "Magic Mouse", Kind::mouse, 19, false}});
    EXPECT_EQ(notices->shown.size(), 1u) << "19% is";
  }
}

// The limit slider's 78 is stored as 80, but no evaluation runs until evaluate is called. The Mac
// charging at 80 is then told.
TEST_F(BatteryPaneTest, TheLimitSliderStoresWithoutEvaluating) {
  settings->setChargeEnabled(true);
  settings->setChargeLimit(85);
  host().texts();
  deliver({{"mac", "This Mac", Kind::mac, 80, true}});
  EXPECT_TRUE(view->slide(By::identifier("battery.chargeLimit"), 78));
  EXPECT_EQ(defaults->object("battery.chargeLimit"), platform::PlistValue(80));
  EXPECT_TRUE(view->find(By::text("Alert at 80%")));
  EXPECT_TRUE(notices->shown.empty()) << "the new limit waits for the next evaluation";
  monitor->evaluate();
  EXPECT_EQ(notices->shown.size(), 1u);

  view->slide(By::identifier("battery.chargeLimit"), 100);
  EXPECT_TRUE(view->find(By::text("Alert when fully charged")));
}

// Each slider is disabled while its switch is off but keeps its stored value. A slide on a
// disabled slider fails and stores nothing.
TEST_F(BatteryPaneTest, SlidersAreDisabledWhileTheirSwitchIsOffAndStillShowTheValue) {
  settings->setThreshold(35);
  host();
  const auto threshold = view->find(By::identifier("battery.threshold"));
  const auto limit = view->find(By::identifier("battery.chargeLimit"));
  ASSERT_TRUE(threshold && limit);
  EXPECT_TRUE(threshold->isEnabled);
  EXPECT_FALSE(limit->isEnabled) << "the charge notice is off by default";
  EXPECT_EQ(limit->value, 80);

  EXPECT_TRUE(view->setOn(By::identifier("battery.alertEnabled"), false));
  EXPECT_FALSE(settings->enabled());
  EXPECT_EQ(defaults->object("battery.alertEnabled"), platform::PlistValue(false));
  EXPECT_FALSE(view->find(By::identifier("battery.threshold"))->isEnabled);
  EXPECT_EQ(view->find(By::identifier("battery.threshold"))->value, 35);
  EXPECT_FALSE(view->slide(By::identifier("battery.threshold"), 10));

  EXPECT_TRUE(view->setOn(By::identifier("battery.chargeAlertEnabled"), true));
  EXPECT_TRUE(view->find(By::identifier("battery.chargeLimit"))->isEnabled);
}

// Before the first read, the card shows only its title. An empty read with no health says there is
// no battery. A health brings the rows and the trend card, which shows only its hint while the
// history has fewer than two days.
TEST_F(BatteryPaneTest, TheHealthCardFollowsTheReads) {
  host();
  EXPECT_TRUE(view->find(By::text("Battery Health")));
  EXPECT_FALSE(view->find(By::text("This Mac has no battery."))) << "before the first read: the title alone";
  EXPECT_FALSE(view->find(By::text("Capacity Trend")));

  deliver({});
  EXPECT_TRUE(view->find(By::text("This Mac has no battery.")));
  EXPECT_FALSE(view->find(By::text("Capacity Trend"))) << "no health and no history: no trend card";

  monitor->refresh();
  deliver({}, laptopHealth);
  EXPECT_FALSE(view->find(By::text("This Mac has no battery.")));
  EXPECT_TRUE(view->find(By::text("The condition of this Mac's battery.")));
  EXPECT_EQ(colourOf("Service Recommended"), red());
  EXPECT_EQ(colourOf("85%"), primary());
  EXPECT_TRUE(view->find(By::text("4250 / 5000 mAh")));
  EXPECT_TRUE(view->find(By::text("Capacity Trend")));
  EXPECT_TRUE(view->find(By::text("The chart appears once there are at least two readings.")));
}

// Red marks a level under the threshold on a device that is not charging and is of an alerting
// kind. The keys at 11 are charging and the pods are of another kind, so both stay primary. The
// Mac and the keys make the two Charging labels.
TEST_F(BatteryPaneTest, TheDevicesCardListsEveryReadingWithItsColour) {
  host();
  EXPECT_TRUE(view->find(By::text("No batteries found.")));
  deliver({{"mac", "This Mac", Kind::mac, 64, true},
           {"mouse", "Magic Mouse", Kind::mouse, 12, false},
           {"keys", "MX Keys", Kind::keyboard, 11, true},
           {"pods", "Alpha Pods", Kind::other, 10, false, "L 80% \u00B7 R 75% \u00B7 Case 10%"}});
  EXPECT_FALSE(view->find(By::text("No batteries found.")));
  EXPECT_EQ(colourOf("12%"), red());
  EXPECT_EQ(colourOf("11%"), primary()) << "charging";
  EXPECT_EQ(colourOf("10%"), primary()) << "a kind that never alerts";
  EXPECT_EQ(view->findAll(By::text("Charging")).size(), 2u);
  EXPECT_TRUE(view->find(By::text("L 80% \u00B7 R 75% \u00B7 Case 10%")));
  std::vector<std::string> symbols;
  for (const Node& node : view->findAll(By::role(Role::image))) symbols.push_back(node.text);
  for (const char* symbol : {"laptopcomputer", "computermouse", "keyboard", "headphones"})
    EXPECT_NE(std::find(symbols.begin(), symbols.end(), symbol), symbols.end()) << symbol;

  // The colour follows the threshold alone, so turning the notice off leaves 12% red.
  settings->setEnabled(false);
  EXPECT_EQ(colourOf("12%"), red()) << "red follows the threshold with the notice off too";
}

// The card is hosted on its own, and its chart node's contents are returned. An empty
// ChartContents is returned when no chart was built.
ChartContents trendChart(const History& history) {
  ViewHost card({640, 400}, [&] { return BatteryTrendCard(history, utc, "en_US"); });
  const auto node = card.find(By::role(Role::chart));
  EXPECT_TRUE(node && node->chart) << history.size() << " days";
  return node && node->chart ? *node->chart : ChartContents{};
}

// There is one line mark per day. Points are drawn up to 31 days and dropped from 32 on. The top
// of the axis is always 100 in these cases.
TEST(BatteryTrendCard, ALineOfTheDaysWithPointsWhileThereAreFew) {
  L10n::Override english{L10nLanguage::en};
  struct Case {
    int days;
    std::size_t points;
  } cases[] = {{2, 2}, {31, 31}, {32, 0}, {40, 0}};
  for (const Case& c : cases) {
    const ChartContents chart = trendChart(days(c.days));
    EXPECT_EQ(chart.marksOf(ChartMark::Kind::line).size(), static_cast<std::size_t>(c.days)) << c.days;
    EXPECT_EQ(chart.marksOf(ChartMark::Kind::point).size(), c.points) << c.days;
    EXPECT_EQ(chart.x.title, "Date");
    EXPECT_EQ(chart.y.title, "Maximum Capacity");
    EXPECT_EQ(chart.y.domain.second, 100);
  }
  // With days at 100 and 99, the first line mark sits at March 5 with a value of 100.
  const ChartContents two = trendChart({{"2024-03-05", 100, 5000, 1}, {"2024-03-06", 99, 4950, 2}});
  EXPECT_EQ(two.marksOf(ChartMark::Kind::line).front(), LineMark(*utc.date(2024, 3, 5), 100));
  EXPECT_EQ(two.y.domain, (std::pair{90.0, 100.0})) << "99 lies 9 above 90";
}

// The lower bound falls below the lowest day: 99 gives 90, 85 gives 80, and days at 120 give 95,
// with the top held at 100. Only whole values get labels, so 97.5 has none.
TEST(BatteryTrendCard, ThePercentAxisStartsBelowTheLowestDayAndLabelsWholeValues) {
  L10n::Override english{L10nLanguage::en};
  const ChartContents low = trendChart({{"2024-03-05", 90, 4500, 1}, {"2024-03-06", 85, 4250, 2}});
  EXPECT_EQ(low.y.domain, (std::pair{80.0, 100.0}));
  EXPECT_EQ(low.y.labels, (std::vector<std::optional<std::string>>{"80%", "85%", "90%", "95%", "100%"}));
  // A hand-edited day above 100 keeps the axis the right way up.
  const ChartContents edited = trendChart({{"2024-03-05", 120, 6000, 1}, {"2024-03-06", 120, 6000, 2}});
  EXPECT_EQ(edited.y.domain, (std::pair{95.0, 100.0}));
  for (const auto& [value, label] : std::vector<std::pair<double, std::optional<std::string>>>{
           {80, "80%"}, {85, "85%"}, {100, "100%"}, {97.5, std::nullopt}, {0, "0%"}})
    EXPECT_EQ(BatteryTrendChart::axisLabel(value), label) << value;
}

TEST(BatteryTrendCard, TooFewDaysShowTheHintAlone) {
  L10n::Override english{L10nLanguage::en};
  // A day with no maximum capacity cannot be drawn, which leaves one drawable day.
  const History oneDrawable{{"2024-03-05", 90, 4500, 1}, {"2024-03-06", std::nullopt, 4500, 2}};
  for (const History& history : {History{}, days(1), oneDrawable}) {
    ViewHost card({640, 300}, [&] { return BatteryTrendCard(history, utc, "en_US"); });
    EXPECT_TRUE(card.find(By::text("The chart appears once there are at least two readings.")));
    EXPECT_FALSE(card.find(By::role(Role::chart)));
  }
  // Fourteen days run from 100 to 96, following the one-percent loss every third day in `days`.
  ViewHost card({640, 300}, [] { return BatteryTrendCard(days(14), utc, "en_US"); });
  EXPECT_TRUE(card.find(By::text("14-day trend: 100% to 96%")));
}

// Pictures of the pane and its cards, light and dark.
class BatteryPaneShots : public BatteryPaneTest {
 protected:
  // Hosting the pane at `size` and reading its texts builds it before the picture is written.
  void shoot(const std::string& name, Size size = {720, 1150}) {
    ViewHost& pane = host(size);
    pane.texts();
    pane_shots::write(pane, "Battery", name);
  }
};

// Each state makes a new monitor and host, then delivers its read. The earlier states do not carry
// over into later pictures.
TEST_F(BatteryPaneShots, ThePaneInItsStates) {
  shoot("pane-before-first-read");

  monitor = make(days(1));
  host().texts();
  deliver({{"mac", "This Mac", Kind::mac, 64, true}}, laptopHealth);
  shoot("pane-laptop-service-warning");

  for (const int count : {14, 40}) {
    monitor = make(days(count));
    host().texts();
    deliver({{"mac", "This Mac", Kind::mac, 64, false}}, laptopHealth);
    shoot("pane-trend-" + std::to_string(count) + "-days");
  }

  monitor = make();
  host().texts();
  deliver({});
  shoot("pane-desktop-without-battery");

  settings->setChargeEnabled(true);
  settings->setChargeLimit(100);
  monitor = make();
  host().texts();
  deliver({{"mac", "This Mac", Kind::mac, 100, true},
           {"mouse", "Magic Mouse", Kind::mouse, 12, false},
           {"keys", "MX Keys", Kind::keyboard, 64, true},
           {"pods", "Alpha Pods", Kind::other, 10, false, "L 80% \u00B7 R 75% \u00B7 Case 50%"}});
  shoot("pane-devices-limit-100");
}

// The lambda keeps its own copy of each history, so the card does not depend on the loop variable.
TEST_F(BatteryPaneShots, TheCardsAlone) {
  for (const auto& [name, history] :
       {std::pair{"trend-card-too-few", days(1)}, {"trend-card-14-days", days(14)}, {"trend-card-40-days", days(40)}}) {
    ViewHost card({640, 320}, [h = history] { return BatteryTrendCard(h, utc, "en_US"); });
    pane_shots::write(card, "Battery", name);
  }
}

}  // namespace
}  // namespace pommelbox::battery_pane_tests
