/*
 * Checks that DrawerViewModel lists recent files from its folders on a scan queue and publishes
 * them on a delivery queue. It keeps only the newest refresh's answer and reports the folders it
 * could not list. The test's queues are plain vectors, so each test decides when, and in which
 * order, scans and deliveries run.
 */
#include "PommelboxUI/Drawer/DrawerViewModel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PommelboxUI/Search/FileOpening.h"
#include "Support/TempDir.h"

namespace pommelbox {
namespace {

struct RecordingOpener final : FileOpening {
  void open(const std::string& path) override { calls.push_back("open " + path); }
  void reveal(const std::string& path) override { calls.push_back("reveal " + path); }
  std::vector<std::string> calls;
};

using Jobs = std::vector<std::function<void()>>;

// Turns the listed files into their names for comparison.
std::vector<std::string> names(const std::vector<RecentFile>& files) {
  std::vector<std::string> out;
  for (const RecentFile& f : files) out.push_back(f.name());
  return out;
}

class DrawerViewModelTest : public ::testing::Test {
 protected:
  DrawerViewModelTest() {
    std::filesystem::create_directories(dir.file("Downloads"));
    std::ofstream(dir.file("Downloads/first.pdf")) << "x";
  }
  std::shared_ptr<DrawerViewModel> make(std::vector<std::string> folders) {
    return DrawerViewModel::create(
        {std::move(folders), 20}, opener, [this](std::function<void()> job) { scans.push_back(std::move(job)); },
        [this](std::function<void()> job) { deliveries.push_back(std::move(job)); });
  }
  static void run(Jobs& jobs) {
    // The vector is swapped out before running, so jobs queued while running wait for the next
    // run.
    for (auto& job : std::exchange(jobs, {})) job();
  }

  testing_support::TempDir dir;
  std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
  Jobs scans, deliveries;
};

TEST_F(DrawerViewModelTest, OnlyTheNewestScanPublishesWhateverOrderTheyEndIn) {
  auto model = make({dir.file("Downloads")});
  model->refresh();
  std::ofstream(dir.file("Downloads/second.pdf")) << "x";
  model->refresh();
  ASSERT_EQ(scans.size(), 2u);
  // The newer scan ends first; the older one's answer arrives last.
  scans[1]();
  run(deliveries);
  const auto newest = names(model->recent());
  scans[0]();
  run(deliveries);
  // The older scan's answer arrives last yet changes nothing, and the newest scan saw both files.
  EXPECT_EQ(names(model->recent()), newest);
  EXPECT_EQ(newest.size(), 2u);
  EXPECT_TRUE(model->unreadable().empty());
}

TEST_F(DrawerViewModelTest, AFolderThatCannotBeListedIsReportedAndTheRestListed) {
  // A file where a folder should be exists and cannot be listed.
  std::ofstream(dir.file("Desktop")) << "not a folder";
  // Missing does not exist and is not reported; only the file standing where Desktop should be is
  // reported as unreadable.
  auto model = make({dir.file("Desktop"), dir.file("Missing"), dir.file("Downloads")});
  model->refresh();
  run(scans);
  EXPECT_TRUE(model->recent().empty()) << "nothing before the main queue runs";
  run(deliveries);
  EXPECT_EQ(names(model->recent()), std::vector<std::string>{"first.pdf"});
  EXPECT_EQ(model->unreadable(), std::vector<std::string>{dir.file("Desktop")});
}

TEST_F(DrawerViewModelTest, AModelGoneBeforeItsScanEndsGetsNothingAndIsNotKeptAlive) {
  auto model = make({dir.file("Downloads")});
  std::weak_ptr<DrawerViewModel> weak = model;
  model->refresh();
  model.reset();
  // The pending scan job does not keep the model alive.
  EXPECT_TRUE(weak.expired());
  run(scans);
  // The scan ran after the model was gone and queued no delivery.
  EXPECT_TRUE(deliveries.empty());
}

TEST_F(DrawerViewModelTest, WithImmediateQueuesTheListsFillBeforeRefreshReturnsAndRowsReachTheOpener) {
  auto model = DrawerViewModel::create(
      {{dir.file("Downloads")}, 20}, opener, [](std::function<void()> job) { job(); },
      [](std::function<void()> job) { job(); });
  model->refresh();
  EXPECT_EQ(names(model->recent()), std::vector<std::string>{"first.pdf"});
  model->open("/x/a b.pdf");
  model->reveal("/x/a b.pdf");
  // Paths reach the opener unchanged, spaces included.
  EXPECT_EQ(opener->calls, (std::vector<std::string>{"open /x/a b.pdf", "reveal /x/a b.pdf"}));
}

}  // namespace
}  // namespace pommelbox
