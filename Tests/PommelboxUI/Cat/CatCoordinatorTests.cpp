// The cat's coordinator over a recording cat and real tool features: what
// reaches the cat, when, and what its menu's actions change.

#include "PommelboxUI/Cat/CatCoordinator.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "PommelboxCore/Pro/KeepAwakeSession.h"
#include "PommelboxUI/Cat/CatControlling.h"
#include "PommelboxUI/Cat/CatSettings.h"
#include "PommelboxUI/Pro/ProController.h"
#include "PommelboxUI/Pro/ProControllerFixture.h"

namespace pommelbox {
namespace {

// Records each call from the coordinator as a short string in calls, in order, so tests can
// compare exact sequences. Actions are kept rather than recorded, so setActions adds nothing to
// calls.
class RecordingCat final : public CatControlling {
 public:
  const CatActions& actions() const override { return actions_; }
  void setActions(CatActions actions) override { actions_ = std::move(actions); }
  void start() override { calls.push_back("start"); }
  void stop() override { calls.push_back("stop"); }
  void settingsChanged() override { calls.push_back("settingsChanged"); }
  void setFocusActive(bool on) override { calls.push_back(on ? "focus on" : "focus off"); }
  void setKeepingAwake(bool on) override { calls.push_back(on ? "awake on" : "awake off"); }
  void updateInputLanguage(const std::string& label) override { calls.push_back("badge " + label); }
  void resetPosition() override { calls.push_back("reset"); }

  std::vector<std::string> calls;

 private:
  CatActions actions_;
};

// The full refresh the coordinator sends while keep-awake and focus are off: the keep-awake state,
// then focus, then settingsChanged.
const std::vector<std::string> refreshed = {"awake off", "focus off", "settingsChanged"};

// Members are built in declaration order, so the clock, loop, queue, cat, settings and pro all
// exist before the coordinator that holds them. The constructor body then starts the coordinator
// and clears the log, so each test sees only its own calls.
class CatCoordinatorTest : public ::testing::Test {
 protected:
  CatCoordinatorTest() {
    coordinator->start();
    cat->calls.clear();
  }

  // With a manual clock, nothing queued on mainQueue runs until a test calls loop.runPending();
  // this is how tests tell deferred delivery from immediate.
  platform::ManualClock clock;
  platform::RunLoop loop{clock};
  platform::DispatchQueue mainQueue{"main", loop};
  std::shared_ptr<platform::DefaultsDomain> defaults = platform::DefaultsDomain::ephemeral("cat");
  std::shared_ptr<RecordingCat> cat = std::make_shared<RecordingCat>();
  std::shared_ptr<CatSettings> settings = std::make_shared<CatSettings>(defaults);
  pro_testing::Timeline tools;
  // Swaps the keep-awake service for one that records sessions on the tools timeline; the other
  // services stay the null ones.
  std::shared_ptr<ProController> pro = [this] {
    auto services = ProController::nullServices(defaults, loop);
    services.keepAwake = std::make_shared<pro_testing::RecordingKeepAwake>(tools);
    return ProController::create(std::move(services));
  }();
  // Counts calls to the openSettings dependency, which the cat's openSettings action must reach.
  int settingsOpened = 0;
  std::shared_ptr<CatCoordinator> coordinator =
      std::make_shared<CatCoordinator>(CatCoordinator::Dependencies{.cat = cat,
                                                                    .settings = settings,
                                                                    .pro = pro,
                                                                    .openSettings = [this] { ++settingsOpened; },
                                                                    .mainQueue = &mainQueue});
};

TEST(CatCoordinatorStart, HandsOutTheActionsStartsTheCatAndTellsItTheStateAtOnce) {
  platform::ManualClock clock;
  platform::RunLoop loop{clock};
  platform::DispatchQueue mainQueue{"main", loop};
  const auto defaults = platform::DefaultsDomain::ephemeral("cat");
  const auto cat = std::make_shared<RecordingCat>();
  const auto pro = ProController::create(ProController::nullServices(defaults, loop));
  // Focus is switched on before the coordinator is built, so the first report must say focus on.
  pro->setFocus(true);
  const auto coordinator = std::make_shared<CatCoordinator>(CatCoordinator::Dependencies{
      .cat = cat, .settings = std::make_shared<CatSettings>(defaults), .pro = pro, .mainQueue = &mainQueue});
  EXPECT_TRUE(cat->calls.empty()) << "building touches nothing";
  coordinator->start();
  // start sends the start call first, then the same refresh order as a later change would.
  EXPECT_EQ(cat->calls, (std::vector<std::string>{"start", "awake off", "focus on", "settingsChanged"}));
  // All three actions are non-empty, including openSettings, even though no openSettings
  // dependency was given here.
  EXPECT_TRUE(cat->actions().openSettings && cat->actions().toggleKeepAwake && cat->actions().toggleFocus);
}

TEST(CatCoordinatorStart, WithoutTheMainQueueNoneIsMade) {
  platform::ManualClock clock;
  platform::RunLoop loop{clock};
  const auto defaults = platform::DefaultsDomain::ephemeral("cat");
  // The dependencies leave out mainQueue, so the constructor throws std::invalid_argument.
  EXPECT_THROW(CatCoordinator({.cat = std::make_shared<RecordingCat>(),
                               .settings = std::make_shared<CatSettings>(defaults),
                               .pro = ProController::create(ProController::nullServices(defaults, loop))}),
               std::invalid_argument);
}

TEST_F(CatCoordinatorTest, EveryChangeReachesTheCatOnTheQueueAfterItWasStored) {
  // The settings announce every setter call, so setting the chime to its current value still leads
  // to a refresh.
  settings->setHourlyChime(true);  // the same value again
  EXPECT_TRUE(cat->calls.empty()) << "not inside the setter";
  loop.runPending();
  EXPECT_EQ(cat->calls, refreshed);

  cat->calls.clear();
  settings->setShowBadge(false);
  settings->setHideDuringFocus(false);
  loop.runPending();
  // Two setters in a row before the queue runs yield a single refresh.
  EXPECT_EQ(cat->calls, refreshed) << "a burst rides on one delivery";

  cat->calls.clear();
  pro->setFocus(true);
  loop.runPending();
  // The second entry is the focus report, and it already shows the new value.
  EXPECT_EQ(cat->calls.at(1), "focus on") << "the value after the change";
}

TEST_F(CatCoordinatorTest, TheKeepAwakeItemStartsAnEndlessSessionOrEndsAnyOther) {
  struct Case {
    std::optional<KeepAwakeMode> running;
    KeepAwakeMode after;
  };
  // With no session the item starts forever; with a forever or thirty-minute session it switches
  // keep-awake off.
  for (const Case c : {Case{std::nullopt, KeepAwakeMode::forever}, Case{KeepAwakeMode::forever, KeepAwakeMode::off},
                       Case{KeepAwakeMode::thirtyMinutes, KeepAwakeMode::off}}) {
    // The first case relies on the fixture starting with keep-awake off.
    if (c.running) pro->setKeepAwake(*c.running);
    cat->calls.clear();
    cat->actions().toggleKeepAwake();
    EXPECT_EQ(pro->keepAwakeMode(), c.after);
    // The cat is told before any runPending, so the first entry is the keep-awake report.
    EXPECT_EQ(cat->calls.at(0), c.after == KeepAwakeMode::off ? "awake off" : "awake on") << "told at once";
    // Switching keep-awake off at the end of each case gives the next case a known start.
    pro->setKeepAwake(KeepAwakeMode::off);
  }
}

TEST_F(CatCoordinatorTest, TheFocusItemSwitchesDimmingAndTheCatLearnsAtOnce) {
  cat->actions().toggleFocus();
  EXPECT_TRUE(pro->focusEnabled());
  // A full refresh arrives at once, without running the loop.
  EXPECT_EQ(cat->calls, (std::vector<std::string>{"awake off", "focus on", "settingsChanged"}));
  cat->calls.clear();
  cat->actions().toggleFocus();
  EXPECT_FALSE(pro->focusEnabled());
  EXPECT_EQ(cat->calls.at(1), "focus off");
  cat->actions().openSettings();
  EXPECT_EQ(settingsOpened, 1);
}

TEST_F(CatCoordinatorTest, OnlyAPresentNonEmptyLabelWithTheBadgeOnReachesTheCat) {
  coordinator->inputChanged(std::nullopt);
  coordinator->inputChanged("");
  // Of the first three labels, only this non-empty one reaches the cat as a badge.
  coordinator->inputChanged("한");
  // The refresh this setter queues never runs, since the loop is not run, so the log holds only
  // the badge call.
  settings->setShowBadge(false);
  coordinator->inputChanged("ABC");
  EXPECT_EQ(cat->calls, (std::vector<std::string>{"badge 한"}));
}

TEST_F(CatCoordinatorTest, AfterStopChangesNoLongerReachTheCatAndItsActionsDoNothingOnceItIsGone) {
  coordinator->stop();
  EXPECT_EQ(cat->calls, (std::vector<std::string>{"stop"}));
  settings->setEnabled(true);
  pro->setFocus(true);
  loop.runPending();
  // Neither the settings change nor the focus change adds to the single stop entry.
  EXPECT_EQ(cat->calls.size(), 1u);
  // The actions are copied before the coordinator is destroyed; the fixture still owns the cat.
  const CatActions actions = cat->actions();
  coordinator.reset();
  actions.openSettings();
  actions.toggleFocus();
  // Once the coordinator is gone, calling its actions does not reach the openSettings dependency.
  EXPECT_EQ(settingsOpened, 0);
}

TEST(NoCatTest, TakesEveryCallAndKeepsItsActions) {
  NoCat cat;
  int opened = 0;
  // The first slot is the one actions().openSettings calls; the other two are left empty.
  cat.setActions({[&] { ++opened; }, {}, {}});
  cat.start();
  cat.settingsChanged();
  cat.setFocusActive(true);
  cat.setKeepingAwake(true);
  cat.updateInputLanguage("ABC");
  cat.resetPosition();
  cat.stop();
  cat.actions().openSettings();
  EXPECT_EQ(opened, 1);
  // An action that was handed in empty stays empty.
  EXPECT_FALSE(cat.actions().toggleFocus);
}

}  // namespace
}  // namespace pommelbox
