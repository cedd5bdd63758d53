/*
 * Exercises the Finder cut coordinator against a fake focus probe, a fake pasteboard, a settable
 * clock and a scheduler that only collects jobs. runScheduled later runs those jobs and moves the
 * clock on by each delay. A cut arms only when the settle job runs and finds that the pasteboard
 * has changed and holds file URLs. Once armed, the first paste made outside a text field is a
 * move. Copies, resets, text cuts, early pastes and a switch to another app all disarm or cancel a
 * pending cut.
 */
#include <gtest/gtest.h>

#include "PommelboxCore/Engine/TextEditingProbing.h"
#include "PommelboxCore/WindowsKeys/FinderCutCoordinator.h"

namespace pommelbox {
namespace {

using Mode = FinderCutTracker::PasteMode;

// Fake focus probe: setting focused to true makes cuts and pastes count as text edits.
struct Probe : TextEditingProbing {
  bool isTextEditingFocused() override { return focused; }
  bool focused = false;
};

// Fake pasteboard: finderCopies bumps the change count from its start of 10 and marks file URLs as
// present.
struct Board : PasteboardReading {
  std::int64_t changeCount() const override { return count; }
  bool containsFileURLs() const override { return files; }
  std::int64_t count = 10;
  bool files = false;
};

class FinderCutCoordinatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    coordinator->onArmed = [this] { ++armed; };
  }
  // Finder copies the selected files.
  void finderCopies() {
    ++board->count;
    board->files = true;
  }
  // The list is moved out and cleared first, so any job scheduled while these run is kept for the
  // next call.
  void runScheduled() {
    auto jobs = std::move(scheduled);
    scheduled.clear();
    for (auto& [delay, job] : jobs) {
      // The clock moves by each delay before its job runs, so the armed time at 61 is 100 plus
      // that delay.
      EXPECT_EQ(delay, FinderCutTracker::settleDelay);
      now += delay;
      job();
    }
  }

  double now = 100;
  std::vector<std::pair<double, std::function<void()>>> scheduled;
  std::shared_ptr<Probe> probe = std::make_shared<Probe>();
  std::shared_ptr<Board> board = std::make_shared<Board>();
  std::shared_ptr<FinderCutCoordinator> coordinator = std::make_shared<FinderCutCoordinator>(
      board, probe, [this] { return now; },
      [this](double delay, std::function<void()> job) { scheduled.emplace_back(delay, std::move(job)); });
  int armed = 0;
};

TEST_F(FinderCutCoordinatorTest, ACutSettlesThenMovesOnePaste) {
  // With no text field focused, the cut is taken as a Finder cut and a settle is scheduled.
  EXPECT_TRUE(coordinator->cutPressed());
  finderCopies();
  // The pasteboard has changed, but nothing arms until the settle job runs.
  EXPECT_FALSE(coordinator->isArmed());
  runScheduled();
  EXPECT_TRUE(coordinator->isArmed());
  EXPECT_EQ(armed, 1);
  EXPECT_DOUBLE_EQ(coordinator->tracker().armed->at, 100.3);

  probe->focused = true;  // the search field: a text paste, the cut stays
  EXPECT_EQ(coordinator->pastePressed(), Mode::copy);
  EXPECT_TRUE(coordinator->isArmed());
  probe->focused = false;
  now += 10;
  // Ten seconds later the cut still applies; the one move uses it up, so the next paste is a copy.
  EXPECT_EQ(coordinator->pastePressed(), Mode::move);
  EXPECT_EQ(coordinator->pastePressed(), Mode::copy);
}

TEST_F(FinderCutCoordinatorTest, CuttingTextResetsAndNeverArms) {
  EXPECT_TRUE(coordinator->cutPressed());
  finderCopies();
  runScheduled();
  probe->focused = true;  // renaming a file
  // A cut in a text field returns false, drops the armed cut and schedules no settle; the arm
  // count stays at 1.
  EXPECT_FALSE(coordinator->cutPressed());
  EXPECT_FALSE(coordinator->isArmed());
  EXPECT_TRUE(scheduled.empty());
  EXPECT_EQ(armed, 1);
}

TEST_F(FinderCutCoordinatorTest, CopiesResetsAndLateSettles) {
  coordinator->cutPressed();
  // A paste before the settle cancels the pending cut, so the settle that runs later does not arm.
  EXPECT_EQ(coordinator->pastePressed(), Mode::copy);  // before the settle
  finderCopies();
  runScheduled();
  EXPECT_FALSE(coordinator->isArmed());

  coordinator->cutPressed();
  finderCopies();
  runScheduled();
  coordinator->copyPressed();
  EXPECT_FALSE(coordinator->isArmed());

  coordinator->cutPressed();
  finderCopies();
  runScheduled();
  // Finder coming to the front keeps the cut armed, and any other app clears it.
  coordinator->frontmostChanged("com.apple.finder");
  EXPECT_TRUE(coordinator->isArmed());
  coordinator->frontmostChanged("com.apple.Safari");
  EXPECT_FALSE(coordinator->isArmed());

  coordinator->cutPressed();
  coordinator->reset();
  finderCopies();
  runScheduled();
  EXPECT_FALSE(coordinator->isArmed());

  // The pasteboard count stays unchanged, so the settle finds no new copy; only the second and
  // third cuts ever armed.
  coordinator->cutPressed();  // nothing selected: the copy changes nothing
  runScheduled();
  EXPECT_FALSE(coordinator->isArmed());
  EXPECT_EQ(armed, 2);
}

TEST_F(FinderCutCoordinatorTest, TheSettleDoesNothingOnceTheCoordinatorIsGone) {
  coordinator->cutPressed();
  finderCopies();
  // The settle job outlives the coordinator; running it afterwards must not fire onArmed.
  coordinator.reset();
  runScheduled();
  EXPECT_EQ(armed, 0);
}

}  // namespace
}  // namespace pommelbox
