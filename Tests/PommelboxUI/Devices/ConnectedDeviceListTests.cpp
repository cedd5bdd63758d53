// The connected-device list over a stub report tool, and its texts.

#include "PommelboxUI/Devices/ConnectedDeviceList.h"

#include <gtest/gtest.h>

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/Files.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/ToolRunner.h"
#include "PommelboxUI/L10n/L10nControl.h"
#include "Support/ManualQueue.h"

namespace pommelbox {
namespace {

using Bus = ConnectedDevice::Bus;

// Prints the profiler sample, or nothing as a tool that was stopped or
// never started does.
class StubTool final : public platform::ToolRunning {
 public:
  // Each call appends to calls and timeouts in step, so index i of both describes the i-th run,
  // then hands back the canned output as set by the test.
  std::optional<std::string> run(const std::string& program, const std::vector<std::string>& arguments,
                                 double timeout) override {
    calls.push_back({program, arguments});
    timeouts.push_back(timeout);
    return output;
  }
  std::optional<std::string> output;
  std::vector<std::pair<std::string, std::vector<std::string>>> calls;
  std::vector<double> timeouts;
};

class ConnectedDeviceListTest : public ::testing::Test {
 protected:
  // The list reads through the live source over the stub tool, with a clock that always returns
  // one value so lastChecked can be compared exactly, and with background work held in reads until
  // finish().
  std::shared_ptr<ConnectedDeviceList> make() {
    return ConnectedDeviceList::create({.source = std::make_shared<LiveConnectedDeviceSource>(tool),
                                        .mainQueue = &main,
                                        .now = [] { return 1709640000.0; },
                                        .background = reads.scheduler()});
  }
  // The queued background read must run first, and only then can the loop deliver what it posted
  // to the main queue. Running the loop alone would publish nothing.
  void finish() {
    reads.runAll();
    loop.runPending();
  }

  L10n::Override english{L10nLanguage::en};
  platform::RunLoop loop;
  platform::DispatchQueue main{"main", loop};
  testing_support::ManualQueue reads;
  std::shared_ptr<StubTool> tool = std::make_shared<StubTool>();
};

TEST_F(ConnectedDeviceListTest, ARefreshReadsOnceAndPublishesDevicesThenLoadingThenTheStamp) {
  tool->output = *platform::files::readFile(std::string(POMMELBOX_SOURCE_DIR) +
                                            "/Tests/PommelboxCore/Devices/profiler-sample.json");
  const auto list = make();
  std::vector<std::string> order;
  // Each change notification is classified by the state at that moment: still loading, loading
  // over but no stamp yet (devices), or stamped.
  const auto a = list->objectWillChange().subscribe(
      [&] { order.push_back(list->loading()       ? "loading"
                            : list->lastChecked() ? "stamped"
                                                  : "devices"); }, nullptr);
  list->refresh();
  EXPECT_TRUE(list->loading());
  list->refresh();  // dropped
  // A single queued read shows that the refresh made while the first was still loading queued
  // nothing.
  EXPECT_EQ(reads.size(), 1u);
  finish();
  EXPECT_FALSE(list->loading());
  EXPECT_EQ(list->lastChecked(), 1709640000.0);
  ASSERT_EQ(tool->calls.size(), 1u);
  EXPECT_EQ(tool->calls[0].first, "/usr/sbin/system_profiler");
  // One run asks the profiler for USB, USB host, Thunderbolt and Bluetooth data together, as JSON.
  EXPECT_EQ(tool->calls[0].second, (std::vector<std::string>{"SPUSBDataType", "SPUSBHostDataType",
                                                             "SPThunderboltDataType", "SPBluetoothDataType", "-json"}));
  EXPECT_FALSE(list->devices().empty());
  // Every device listed under a bus carries that bus.
  for (const Bus bus : allBuses)
    for (const ConnectedDevice& device : list->devices(bus)) EXPECT_EQ(device.bus, bus);
  EXPECT_EQ(order.front(), "loading");
  EXPECT_EQ(order.back(), "stamped");
}

TEST_F(ConnectedDeviceListTest, AMissingOrStoppedToolEndsEmptyAndStamped) {
  // An empty JSON array parses to no devices. The second refresh then sees no output at all.
  tool->output = "[]";
  const auto list = make();
  list->refresh();
  finish();
  tool->output.reset();  // stopped at the time-out, or never started
  list->refresh();
  finish();
  EXPECT_TRUE(list->devices().empty());
  EXPECT_FALSE(list->loading());
  EXPECT_TRUE(list->lastChecked());

  // The preview takes only the main queue, so running the loop is enough for its refresh to stamp.
  const auto preview = ConnectedDeviceList::ephemeral(main);
  preview->refresh();
  loop.runPending();
  EXPECT_TRUE(preview->lastChecked());
}

TEST(ConnectedDeviceSourceLive, AToolThatHangsIsStoppedAtItsTimeOut) {
  // The profiler is given 30 s; a tool that never ends gives none once its
  // time-out (shortened here) has passed.
  const auto stub = std::make_shared<StubTool>();
  // The output was never set, so the stub returns nullopt and read() gives an empty list.
  EXPECT_TRUE(LiveConnectedDeviceSource(stub).read().empty()) << "nothing printed: empty";
  // The live source hands its own time-out constant to the runner on every read.
  EXPECT_EQ(stub->timeouts, std::vector<double>{30});
  EXPECT_EQ(LiveConnectedDeviceSource::timeout, 30);
  // The real runner gives up on a 30 s sleep after 0.2 s and returns nullopt instead of waiting.
  EXPECT_EQ(platform::LiveToolRunner().run("/bin/sleep", {"30"}, 0.2), std::nullopt);
}

TEST(ConnectedDeviceText, TitlesAndDetails) {
  L10n::Override english{L10nLanguage::en};
  struct Case {
    ConnectedDevice device;
    std::optional<std::string> detail;
  } cases[] = {
      {{"usb:1", "Hub", Bus::usb, "Acme", std::nullopt, 500, std::nullopt}, "Acme \u00B7 500 mA"},
      {{"usb:2", "Bare", Bus::usb}, std::nullopt},
      {{"usb:3", "Zero", Bus::usb, std::nullopt, std::nullopt, 0, std::nullopt}, "0 mA"},
      {{"bt:1", "Mouse", Bus::bluetooth, "", "2 Mb/s", std::nullopt, "Mouse"}, " \u00B7 2 Mb/s \u00B7 Mouse"},
  };
  // Parts that are present are joined with " · " in field order. An absent part is skipped, but an
  // empty string or a zero current still counts, which is why the Bluetooth case opens with a
  // space and the third USB case reads "0 mA". With no parts at all, detail is nullopt.
  for (const Case& c : cases) EXPECT_EQ(ConnectedDeviceText::detail(c.device), c.detail) << c.device.name;
  // Each bus gets its own section title.
  EXPECT_NE(ConnectedDeviceText::title(Bus::usb), ConnectedDeviceText::title(Bus::bluetooth));
}

}  // namespace
}  // namespace pommelbox
