// The Devices tab through ViewHost: a refresh at every appearance, the
// button and the spinner while a read runs, "none" only once a read has
// finished, the buses with their counts and details, and Clear.

#include "PommelboxUI/Devices/DevicesPane.h"

#include <gtest/gtest.h>

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Views/ViewHost.h"
#include "Platform/Views/Views.h"
#include "PommelboxCore/Devices/ConnectionHistoryRecorder.h"
#include "PommelboxUI/Devices/ConnectedDeviceList.h"
#include "PommelboxUI/Devices/DeviceProfileController.h"
#include "PommelboxUI/L10n/L10n.h"
#include "PommelboxUI/L10n/L10nControl.h"
#include "PommelboxUI/L10n/L10nFixture.h"
#include "PommelboxUI/PaneShots.h"
#include "Support/ManualQueue.h"

namespace pommelbox {
namespace {

using namespace platform::views;
using Bus = ConnectedDevice::Bus;
using L10n::Key;

// Returns whatever devices the test set and counts the reads actually run. This lets tests tell a
// read that was scheduled (reads.size()) from one that has finished (source->reads).
class Attached final : public ConnectedDeviceSource {
 public:
  std::vector<ConnectedDevice> read() override {
    ++reads;
    return devices;
  }
  std::vector<ConnectedDevice> devices;
  int reads = 0;
};

// The list reads on a manual background queue and hands its result to a main queue driven by loop.
// Nothing the pane shows changes until a test calls finishRead().
class DevicesPaneTest : public ::testing::Test {
 protected:
  // Lets the pending read finish and its result reach the main queue.
  void finishRead() {
    reads.runAll();
    loop.runPending();
    // Asking the host for its texts renders the pane again, so later finds see the finished
    // result.
    host.texts();
  }
  std::optional<Node> refreshButton() {
    return host.find(By::text(L10n::t(Key::devicesRefresh)).withRole(Role::button));
  }
  bool spinning() { return host.find(By::identifier("devices.loading")).has_value(); }
  // The pane shows one "none" label for each bus that has no devices, and only once a read has
  // finished.
  std::size_t nones() { return host.findAll(By::text(L10n::t(Key::devicesNone))).size(); }

  L10n::Override english{L10nLanguage::en, sourceTreeTables()};
  platform::RunLoop loop;
  platform::DispatchQueue main{"main", loop};
  testing_support::ManualQueue reads;
  std::shared_ptr<Attached> source = std::make_shared<Attached>();
  // The list's clock is fixed, and its reads go to the manual queue, so the test decides when each
  // one finishes.
  std::shared_ptr<ConnectedDeviceList> list = ConnectedDeviceList::create(
      {.source = source, .mainQueue = &main, .now = [] { return 1709640000.0; }, .background = reads.scheduler()});
  double now = 1709640000.0;
  // The recorder has no live sources, and its timestamps come from the fixture's `now`, so history
  // texts are fixed.
  std::shared_ptr<ConnectionHistoryRecorder> history =
      ConnectionHistoryRecorder::create({ConnectionHistoryRecorder::Sources{}, std::nullopt, [this] { return now; }});
  bool shown = true;
  // Setting shown to false and rebuilding swaps the pane for an empty view. Setting it back and
  // rebuilding again stands for the tab appearing anew.
  ViewHost host{{720, 900}, [this] {
                  return shown ? DevicesPane({list, DeviceProfileController::ephemeral(), history,
                                              platform::Calendar::gregorian("UTC")})
                               : EmptyView();
                }};
};

TEST_F(DevicesPaneTest, TheFirstAppearanceReadsAndSaysNoneOnlyOnceTheReadHasFinished) {
  host.texts();
  EXPECT_EQ(reads.size(), 1u) << "shown: one read";
  EXPECT_TRUE(spinning());
  EXPECT_FALSE(refreshButton()->isEnabled);
  EXPECT_EQ(nones(), 0u) << "nothing known yet";
  for (const Bus bus : allBuses) EXPECT_TRUE(host.find(By::text(ConnectedDeviceText::title(bus))));
  // The tap fails while the button is disabled during a read, and no second read is scheduled.
  EXPECT_FALSE(host.tap(By::text(L10n::t(Key::devicesRefresh)).withRole(Role::button)));
  EXPECT_EQ(reads.size(), 1u);

  finishRead();
  EXPECT_FALSE(spinning());
  EXPECT_TRUE(refreshButton()->isEnabled);
  // All three buses are empty, so the count is three.
  EXPECT_EQ(nones(), 3u) << "one per bus";
  EXPECT_EQ(source->reads, 1);
}

// Two USB devices and one Thunderbolt device give the counts "2" and "1". Details are joined with
// a middle dot, and current is shown with "mA". A device with no details, like the keyboard, shows
// just its name.
TEST_F(DevicesPaneTest, EachBusListsItsDevicesWithACountAndDetails) {
  source->devices = {
      {"usb:1", "USB Hub", Bus::usb, "Acme", "480 Mb/s", 500, std::nullopt},
      {"usb:2", "Keyboard", Bus::usb},
      {"tb:1", "Studio Display", Bus::thunderbolt, "Apple Inc.", "Up to 40 Gb/s", std::nullopt, std::nullopt},
  };
  host.texts();
  finishRead();
  EXPECT_TRUE(host.find(By::text("2")));
  EXPECT_TRUE(host.find(By::text("1")));
  EXPECT_TRUE(host.find(By::text("Acme \u00B7 480 Mb/s \u00B7 500 mA")));
  EXPECT_TRUE(host.find(By::text("Apple Inc. \u00B7 Up to 40 Gb/s")));
  EXPECT_TRUE(host.find(By::text("Keyboard")));
  EXPECT_EQ(nones(), 1u) << "Bluetooth only";
  const auto usb = host.find(By::text("USB Hub"))->frame.y;
  const auto tb = host.find(By::text("Studio Display"))->frame.y;
  const auto btTitle = host.find(By::text(ConnectedDeviceText::title(Bus::bluetooth)))->frame.y;
  EXPECT_LT(usb, tb);
  // The vertical positions fix the bus order: USB, then Thunderbolt, then the Bluetooth title.
  EXPECT_LT(tb, btTitle) << "USB, Thunderbolt, Bluetooth";
}

TEST_F(DevicesPaneTest, EveryAppearanceAndTheButtonReadAgain) {
  host.texts();
  finishRead();
  source->devices = {{"bt:1", "MX Master", Bus::bluetooth, std::nullopt, std::nullopt, std::nullopt, "Mouse"}};
  shown = false;
  host.rebuild();
  host.texts();
  shown = true;
  host.rebuild();
  host.texts();
  // The first read already ran in finishRead(), so the one queued read is the new one started by
  // the reappearance.
  EXPECT_EQ(reads.size(), 1u) << "shown again: read again";
  EXPECT_EQ(nones(), 3u) << "the last result stays until the new one";
  finishRead();
  EXPECT_TRUE(host.find(By::text("MX Master")));
  // Bluetooth now has a device, so only USB and Thunderbolt still say none.
  EXPECT_EQ(nones(), 2u);

  ASSERT_TRUE(host.tap(By::text(L10n::t(Key::devicesRefresh)).withRole(Role::button)));
  EXPECT_TRUE(spinning());
  finishRead();
  // Three reads ran: one at the first appearance, one at the reappearance and one from the button.
  EXPECT_EQ(source->reads, 3);
}

TEST_F(DevicesPaneTest, ClearEmptiesTheHistory) {
  history->receive({"usb:1", "USB Hub", Bus::usb, true, false});
  host.texts();
  // The fixed recorder clock, formatted in the UTC calendar, gives the time at the start of this
  // line.
  EXPECT_TRUE(host.find(By::text("12:00  Connected \u00B7 USB Hub (USB)")));
  ASSERT_TRUE(host.tap(By::text(L10n::t(Key::connectionHistoryClear)).withRole(Role::button)));
  EXPECT_TRUE(history->events().empty());
  EXPECT_TRUE(host.find(By::text(L10n::t(Key::connectionHistoryEmpty))));
}

// Writes snapshots at three stages: while the first read runs, after an empty result, and with
// devices on every bus plus one history event.
TEST_F(DevicesPaneTest, Pictures) {
  host.texts();
  pane_shots::write(host, "Devices", "pane-first-open");
  finishRead();
  pane_shots::write(host, "Devices", "pane-empty-after-refresh");
  source->devices = {
      {"usb:1", "USB Hub", Bus::usb, "Acme", "480 Mb/s", 500, std::nullopt},
      {"usb:2", "Keyboard K120", Bus::usb, "Logitech", "1.5 Mb/s", 100, std::nullopt},
      {"tb:1", "Studio Display", Bus::thunderbolt, "Apple Inc.", "Up to 40 Gb/s", std::nullopt, std::nullopt},
      {"bt:1", "MX Master 3", Bus::bluetooth, std::nullopt, std::nullopt, std::nullopt, "Mouse"},
      {"bt:2", "AirPods Pro", Bus::bluetooth, std::nullopt, std::nullopt, std::nullopt, "Headphones"},
  };
  ASSERT_TRUE(host.tap(By::text(L10n::t(Key::devicesRefresh)).withRole(Role::button)));
  finishRead();
  history->receive({"usb:1", "USB Hub", Bus::usb, true, false});
  host.texts();
  pane_shots::write(host, "Devices", "pane-three-buses");
}

}  // namespace
}  // namespace pommelbox
