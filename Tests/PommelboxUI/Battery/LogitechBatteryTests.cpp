/*
 * Tests LogitechBattery::read over a simulated HID system on a manual clock. FakeDevice answers
 * feature lookups and battery queries through a responder. The Logitech fixture attaches such
 * devices and captures every log message, then checks the readings, the reports each device was
 * sent, and whether devices were opened, closed and scheduled. The Exchange fixture opens one
 * device itself and routes its input reports through detail::receive into a Box. It then drives
 * detail::exchange directly to test send failures, time-outs, report filtering and truncation.
 */
#include "PommelboxUI/Battery/LogitechBattery.h"

#include <gtest/gtest.h>

#include <map>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/HID/HIDManager.h"
#include "Platform/HID/HIDSystemControl.h"

namespace pommelbox {
namespace {

using Bytes = std::vector<std::uint8_t>;
using platform::HIDInputReport;
using platform::HIDSystem;

// A HID++ 2.0 device: answers feature lookups from `indexes` (absent: index
// 0) and battery queries with `level` and `charging` byte.
struct FakeDevice {
  // Maps a feature id, read big-endian from request bytes 4 and 5, to the index the device
  // answers; an id that is not in the map answers index 0, which the tests below treat as "feature
  // absent".
  std::map<std::uint16_t, std::uint8_t> indexes;
  std::uint8_t level = 55;
  std::uint8_t charging = 0;

  // The lambda copies the whole FakeDevice, so the responder stays valid after a temporary
  // FakeDevice passed to attach is destroyed. Every reply is 20 bytes, starts 0x11 0xFF, echoes
  // request bytes 2 and 3, and arrives 0.01 s after the send.
  platform::HIDDevice::Responder responder() const {
    return [*this](std::span<const std::uint8_t> r) {
      Bytes reply(20, 0);
      reply[0] = 0x11;
      reply[1] = 0xFF;
      reply[2] = r[2];
      reply[3] = r[3];
      // A request whose byte 2 is 0 is a lookup; any other index is answered as a battery query,
      // whatever feature it names.
      if (r[2] == 0x00) {
        // For example, a request with bytes 4 and 5 set to 0x10 0x04 looks up 0x1004.
        const auto it = indexes.find(static_cast<std::uint16_t>(r[4] << 8 | r[5]));
        reply[4] = it == indexes.end() ? 0 : it->second;
      } else {
        // Level goes to byte 4 and the charging value to byte 6. With level 55 and charging 2, the
        // logged reply in the next tests reads "11 FF 06 11 37 00 02 00".
        reply[4] = level;
        reply[6] = charging;
      }
      return std::vector<HIDInputReport>{{reply, 0.01}};
    };
  }
};

// An interface with this descriptor is opened and queried. Interfaces with shortReportDescriptor
// or a lone 0x85 byte are never opened (see the interface-choice test).
const Bytes longReportDescriptor{0x06, 0x00, 0xFF, 0x09, 0x02, 0xA1, 0x01, 0x85, 0x11, 0x95, 0x13};
const Bytes shortReportDescriptor{0x06, 0x00, 0xFF, 0x85, 0x10, 0x95, 0x06, 0x11};

class Logitech : public ::testing::Test {
 protected:
  Logitech() {
    // The reader waits out the system's enumeration before it lists devices.
    controlOf(hid).setEnumerationDelay(0.1);
    // setLogSink hands back the sink it replaces. The destructor puts that sink back, so no later
    // test logs into this fixture's destroyed vector.
    previous = platform::setLogSink([this](const platform::LogRecord& r) { logged.push_back(r.message); });
  }
  ~Logitech() override { platform::setLogSink(previous); }

  // The default vendor is the one read accepts. The first test attaches another vendor id and gets
  // no reading.
  std::shared_ptr<platform::HIDDevice> attach(const std::string& product, const FakeDevice& fake,
                                              const Bytes& descriptor = longReportDescriptor,
                                              std::int64_t vendor = 0x046D) {
    return controlOf(hid).attach({{HIDSystem::propertyVendorID, vendor},
                                  {HIDSystem::propertyProduct, product},
                                  {HIDSystem::propertyReportDescriptor, descriptor}},
                                 fake.responder());
  }
  // Lookups sent to a device, by feature id.
  std::vector<std::uint16_t> lookups(const platform::HIDDevice& device) const {
    std::vector<std::uint16_t> ids;
    for (const auto& sent : controlOf(hid).sentReports(device)) {
      // Battery queries carry the looked-up index in byte 2, so only requests with byte 2 equal to
      // 0 count as lookups here.
      if (sent.bytes[2] == 0) ids.push_back(static_cast<std::uint16_t>(sent.bytes[4] << 8 | sent.bytes[5]));
    }
    return ids;
  }
  void expectClosedAndUnscheduled(const platform::HIDDevice& device) const {
    EXPECT_FALSE(controlOf(hid).isOpen(device));
    EXPECT_FALSE(controlOf(hid).isScheduled(device));
  }

  // The run loop waits on this manual clock, so time-outs and reply delays advance simulated time
  // instead of real time.
  platform::ManualClock clock{100.0};
  platform::RunLoop loop{clock};
  HIDSystem hid;
  std::vector<std::string> logged;
  platform::LogSink previous;
};

TEST_F(Logitech, NothingAttachedReadsNothingAfterTheEnumeration) {
  attach("Apple Keyboard", FakeDevice{{{0x1004, 6}}}, longReportDescriptor, 0x05AC);
  EXPECT_TRUE(LogitechBattery::read(hid, loop).empty());
  EXPECT_NEAR(loop.now(), 100.2, 1e-9);
  EXPECT_NE(std::find(logged.begin(), logged.end(), "no devices"), logged.end());
  // Managers opened for the device listing must be closed and unscheduled again, even when nothing
  // is found.
  EXPECT_EQ(controlOf(hid).openManagers(), 0);
  EXPECT_EQ(controlOf(hid).scheduledManagers(), 0);
}

TEST_F(Logitech, AValidUnifiedReplyIsReadAndStatusNeverAsked) {
  // 0x1004 answers index 6, so 0x1000 is never looked up. Charging byte 2 comes out as charging
  // true.
  auto mouse = attach("MX Master 3", FakeDevice{{{0x1004, 6}, {0x1000, 8}}, 55, 2});
  EXPECT_EQ(LogitechBattery::read(hid, loop),
            (std::vector<BatteryReading>{{"hidpp:MX Master 3", "MX Master 3", BatteryDeviceKind::mouse, 55, true}}));
  EXPECT_EQ(lookups(*mouse), std::vector<std::uint16_t>{0x1004});
  const auto& sent = controlOf(hid).sentReports(*mouse);
  ASSERT_EQ(sent.size(), 2u);
  // The battery query goes to the found index 6 with function byte 0x11, zero-padded to 20 bytes
  // and sent as report id 0x11.
  EXPECT_EQ(sent[1].bytes, Bytes({0x11, 0xFF, 0x06, 0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(sent[1].reportID, 0x11u);
  expectClosedAndUnscheduled(*mouse);
  EXPECT_NE(std::find(logged.begin(), logged.end(), "logitech interfaces: 1"), logged.end());
  EXPECT_NE(std::find(logged.begin(), logged.end(), "MX Master 3: long reports yes, open=0"), logged.end());
  EXPECT_NE(std::find(logged.begin(), logged.end(), "MX Master 3 feature 1004: reply 11 FF 00 01 06 00 00"),
            logged.end());
  EXPECT_NE(std::find(logged.begin(), logged.end(), "MX Master 3 battery reply: 11 FF 06 11 37 00 02 00"),
            logged.end());
}

TEST_F(Logitech, AnAbsentUnifiedFeatureFallsBackToStatus) {
  // Level 100 with charging value 3: full, not charging.
  auto keys = attach("K850 Keyboard", FakeDevice{{{0x1000, 4}}, 100, 3});
  EXPECT_EQ(
      LogitechBattery::read(hid, loop),
      (std::vector<BatteryReading>{{"hidpp:K850 Keyboard", "K850 Keyboard", BatteryDeviceKind::keyboard, 100, false}}));
  EXPECT_EQ(lookups(*keys), (std::vector<std::uint16_t>{0x1004, 0x1000}));
  EXPECT_NE(std::find(logged.begin(), logged.end(), "K850 Keyboard feature 1000: reply 11 FF 00 01 04 00 00"),
            logged.end());
}

TEST_F(Logitech, InvalidOrMissingRepliesGiveNoReadingAndLeaveTheDeviceClosed) {
  // Level 101 is out of range, so this device gives no reading even though both lookups succeed.
  auto over = attach("Over", FakeDevice{{{0x1004, 6}, {0x1000, 7}}, 101});
  auto silent = attach("Silent", FakeDevice{});
  // With an empty responder, no reply ever arrives.
  controlOf(hid).setResponder(*silent, {});
  auto refused = attach("Refused", FakeDevice{{{0x1004, 6}}});
  // An interface whose open fails is never counted as opened or closed. Its return code is logged
  // as hex.
  controlOf(hid).refuseOpen(*refused, platform::hidReturn::exclusiveAccess);
  EXPECT_TRUE(LogitechBattery::read(hid, loop).empty());
  EXPECT_EQ(lookups(*over), (std::vector<std::uint16_t>{0x1004, 0x1000}));
  // Each lookup is sent twice: no reply, one retry.
  EXPECT_EQ(lookups(*silent), (std::vector<std::uint16_t>{0x1004, 0x1004, 0x1000, 0x1000}));
  EXPECT_EQ(controlOf(hid).opens(*refused), 0);
  EXPECT_EQ(controlOf(hid).closes(*refused), 0);
  EXPECT_NE(std::find(logged.begin(), logged.end(), "Refused: long reports yes, open=e00002c5"), logged.end());
  EXPECT_NE(std::find(logged.begin(), logged.end(), "Silent feature 1004: reply none"), logged.end());
  for (const auto* device : {over.get(), silent.get()}) expectClosedAndUnscheduled(*device);
}

TEST_F(Logitech, InterfacesAreChosenByDescriptorAndAnsweredProductsAreNotAskedAgain) {
  // All five interfaces share one product name, so a reading from one should stop the others from
  // being asked.
  const FakeDevice answering{{{0x1004, 6}}, 80};
  auto first = attach("Unifying Receiver", answering, shortReportDescriptor);
  auto second = attach("Unifying Receiver", answering);
  auto third = attach("Unifying Receiver", answering, Bytes{0x85});
  auto fourth = attach("Unifying Receiver", answering);
  auto noProduct = controlOf(hid).attach(
      {{HIDSystem::propertyVendorID, 0x046D}, {HIDSystem::propertyReportDescriptor, longReportDescriptor}},
      answering.responder());
  const auto readings = LogitechBattery::read(hid, loop);
  ASSERT_EQ(readings.size(), 1u);
  EXPECT_EQ(readings[0].id(), "hidpp:Unifying Receiver");
  EXPECT_EQ(readings[0].kind(), BatteryDeviceKind::other);
  for (const auto* device : {first.get(), third.get(), fourth.get(), noProduct.get()}) {
    EXPECT_EQ(controlOf(hid).opens(*device), 0);
  }
  // Only the second interface is opened. The first and third fail the descriptor check, the
  // fourth's product has already answered, and the interface with no product property is skipped.
  EXPECT_EQ(controlOf(hid).opens(*second), 1);
}

TEST_F(Logitech, AnInterfaceThatYieldsNothingLetsTheNextOneOfTheProductBeAsked) {
  // FakeDevice{} answers index 0 to every lookup, so this interface yields nothing. The next
  // interface with the same product is then opened and answers.
  auto mute = attach("Lift", FakeDevice{});
  auto answering = attach("Lift", FakeDevice{{{0x1004, 3}}, 20});
  EXPECT_EQ(LogitechBattery::read(hid, loop),
            (std::vector<BatteryReading>{{"hidpp:Lift", "Lift", BatteryDeviceKind::mouse, 20, false}}));
  EXPECT_EQ(controlOf(hid).opens(*mute), 1);
  EXPECT_EQ(controlOf(hid).opens(*answering), 1);
}

class Exchange : public Logitech {
 protected:
  // Sets up by hand what read does for each interface: open, register an input callback that fills
  // `box` from a 64-byte buffer, and schedule on the loop. exchange can then be called on its own.
  Exchange() {
    device = attach("Dev", FakeDevice{{{0x1004, 6}}});
    EXPECT_EQ(device->open(), platform::hidReturn::success);
    device->registerInputReportCallback(
        buffer, [this](platform::IOReturn, platform::HIDReportType, std::uint32_t id, const std::uint8_t* report,
                       std::size_t length) { LogitechBattery::detail::receive(&box, id, report, length); });
    device->scheduleWithRunLoop(loop, platform::RunLoop::defaultMode);
  }
  std::optional<Bytes> exchange() { return LogitechBattery::detail::exchange(*device, loop, request, box, 0.5); }
  // A lookup request for feature 0x1004, the same shape read sends.
  const Bytes request{0x11, 0xFF, 0x00, 0x01, 0x10, 0x04};
  std::shared_ptr<platform::HIDDevice> device;
  std::array<std::uint8_t, 64> buffer{};
  LogitechBattery::detail::Box box;
};

TEST_F(Exchange, AFailedSendIsLoggedAndRepeatedOnce) {
  // One refused send is logged and repeated. Only the successful send appears in sentReports. With
  // two refusals exchange gives up, so it repeats once at most.
  controlOf(hid).refuseSends(*device, platform::hidReturn::notResponding, 1);
  ASSERT_TRUE(exchange());
  EXPECT_EQ(controlOf(hid).sentReports(*device).size(), 1u);
  EXPECT_NE(std::find(logged.begin(), logged.end(), "send failed: e00002ed"), logged.end());

  controlOf(hid).refuseSends(*device, platform::hidReturn::notResponding, 2);
  EXPECT_FALSE(exchange());
}

TEST_F(Exchange, AReplyAfterTheTimeOutIsDiscardedAndTheRetryAnswered) {
  // The first reply comes 0.6 s after its send, inside the lead time of the
  // second send; it must not be taken for the second send's reply.
  controlOf(hid).setResponder(*device, [n = 0](std::span<const std::uint8_t>) mutable {
    ++n;
    return std::vector<HIDInputReport>{
        {Bytes{0x11, 0xFF, 0x00, 0x01, static_cast<std::uint8_t>(n)}, n == 1 ? 0.6 : 0.1}};
  });
  EXPECT_EQ(exchange(), (Bytes{0x11, 0xFF, 0x00, 0x01, 2}));
  EXPECT_EQ(controlOf(hid).sentReports(*device).size(), 2u);

  // Two dropped replies exhaust the single retry: two more sends, four in total, and no result.
  controlOf(hid).dropReplies(*device, 2);
  EXPECT_FALSE(exchange());
  EXPECT_EQ(controlOf(hid).sentReports(*device).size(), 4u);
}

TEST_F(Exchange, ShortReportsAreIgnoredAndTheFirstLongReportEndsTheWait) {
  controlOf(hid).setResponder(*device, [](std::span<const std::uint8_t>) {
    // The report with first byte 0x10 is skipped. The report at 0.3 s is taken although its byte 2
    // (0xFF) differs from the request's 0, and the matching one at 0.35 s is never used.
    return std::vector<HIDInputReport>{{Bytes{0x10, 0xFF, 0x8F, 0x00}, 0.01},
                                       {Bytes{0x11, 0xFF, 0xFF, 0x01, 0x05}, 0.3},
                                       {Bytes{0x11, 0xFF, 0x00, 0x01, 0x06}, 0.35}};
  });
  EXPECT_EQ(exchange(), (Bytes{0x11, 0xFF, 0xFF, 0x01, 0x05}));
  EXPECT_EQ(controlOf(hid).sentReports(*device).size(), 1u);
}

TEST_F(Exchange, LongRepliesAreCutToTwentyBytesAndEmptyOnesKeptEmpty) {
  // A 40-byte report is returned as its first 20 bytes.
  Bytes longReply(40, 0xAB);
  longReply[0] = 0x11;
  controlOf(hid).setResponder(*device, [&](std::span<const std::uint8_t>) {
    return std::vector<HIDInputReport>{{longReply, 0.01}};
  });
  EXPECT_EQ(exchange(), Bytes(longReply.begin(), longReply.begin() + 20));

  LogitechBattery::detail::Box empty;
  // Zero length with null data leaves the box with an empty reply.
  LogitechBattery::detail::receive(&empty, 0x11, nullptr, 0);
  EXPECT_EQ(empty.reply, Bytes{});
  // A null box is ignored without touching the report.
  LogitechBattery::detail::receive(nullptr, 0x11, longReply.data(), 20);  // no box: ignored
}

}  // namespace
}  // namespace pommelbox
