/*
 * Checks how ConnectionHistoryRecorder turns connection signals into logged events and how it
 * keeps them in a private JSON file. Signals reach it directly through receive, or through sources
 * it starts. receive returns true only when a signal produced a logged event, so each test can
 * check both the return value and the saved file. Every recorder is built over a fresh temporary
 * directory and a manual clock, so event dates are exact. A second recorder opened on the same
 * path reads what the first one saved. The tests cover the round trip, file permissions, moving an
 * undecodable file aside, retrying failed saves, starting sources, clearing, and trimming to 2000
 * events.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Files.h"
#include "Platform/Foundation/JsonValue.h"
#include "PommelboxCore/Devices/ConnectionHistoryRecorder.h"
#include "Support/FileAttacks.h"
#include "Support/TempDir.h"

using namespace pommelbox;
namespace files = platform::files;
using Bus = ConnectedDevice::Bus;

namespace {

// Each test gets its own temporary directory and a history path inside it. open() builds a
// recorder with no sources over that path, so calling it twice in one test reopens the same file.
class ConnectionHistoryRecorderTest : public testing::Test {
 protected:
  testing_support::TempDir dir;
  std::string path = PrivateJSONFile::defaultURL(ConnectionHistoryRecorder::fileName, dir.path());
  // The clock moves only when advance is called, so every event gets a date the test chose.
  platform::ManualClock clock{1709546400.0};  // 2024-03-04T10:00:00Z

  std::shared_ptr<ConnectionHistoryRecorder> open() {
    // The empty first element means no sources; signals arrive only through receive.
    return ConnectionHistoryRecorder::create({{}, PrivateJSONFile(path), clock.function()});
  }
};

}  // namespace

TEST_F(ConnectionHistoryRecorderTest, RecordsEventsAndRoundTrips) {
  {
    const auto recorder = open();
    // The last flag marks a signal from the launch scan: the device is counted but no event is
    // logged.
    EXPECT_FALSE(recorder->receive({"usb:1", "Hub", Bus::usb, true, true}));  // present at launch
    // This is the first report for bt:1, so the count goes 0 to 1 and a connect event is logged at
    // 1709546400.
    EXPECT_TRUE(recorder->receive({"bt:1", "Mouse", Bus::bluetooth, true, false}));
    // A second report of the same key only raises the count to 2.
    EXPECT_FALSE(recorder->receive({"bt:1", "Mouse", Bus::bluetooth, true, false}));
    clock.advance(60);
    // The first removal drops the count from 2 to 1, which is not a disconnect yet.
    EXPECT_FALSE(recorder->receive({"bt:1", "Mouse", Bus::bluetooth, false, false}));
    // The second removal brings the count to 0, so a disconnect is logged at 1709546400 + 60.
    EXPECT_TRUE(recorder->receive({"bt:1", "Mouse", Bus::bluetooth, false, false}));
    // The hub was counted during the launch scan, so its removal is still logged as an event.
    EXPECT_TRUE(recorder->receive({"usb:1", "Hub", Bus::usb, false, false}));
    EXPECT_EQ(recorder->events().size(), 3u);
  }
  // The file is readable and writable by its owner only, and the atomic write left no temporary
  // file behind.
  EXPECT_EQ(files::permissions(path), 0600u);
  EXPECT_FALSE(files::exists(path + ".tmp"));
  const auto doc = nlohmann::json::parse(*files::readFile(path));
  EXPECT_EQ(doc["version"], 1);
  // Dates are stored as UTC text, not as the numeric seconds the clock gives.
  EXPECT_EQ(doc["events"][0]["date"], "2024-03-04T10:00:00Z");
  EXPECT_EQ(doc["events"][2]["bus"], "usb");

  const auto reopened = open();
  // Events decode in the order they were logged, and both later events carry the advanced time
  // 1709546460.
  EXPECT_EQ(reopened->events(), (std::vector<ConnectionEvent>{{1709546400.0, true, "Mouse", Bus::bluetooth},
                                                              {1709546460.0, false, "Mouse", Bus::bluetooth},
                                                              {1709546460.0, false, "Hub", Bus::usb}}));
  // A new launch starts with an empty tracker: a removal it never saw is silent.
  EXPECT_FALSE(reopened->receive({"usb:2", "Disk", Bus::usb, false, false}));
}

// An unknown bus value makes the whole file undecodable, so the recorder starts empty and keeps
// the bad text instead of overwriting it.
TEST_F(ConnectionHistoryRecorderTest, UndecodableFileIsMovedAside) {
  ASSERT_TRUE(files::createDirectories(files::parentPath(path)));
  const std::string damaged = R"({"version": 1, "events": [{"bus": "firewire", "connected": true,
                                  "date": "2024-03-04T10:00:00Z", "name": "x"}]})";
  ASSERT_TRUE(files::writeAtomically(path, damaged));
  // An existing ".bak" forces the time-stamped name, and the older backup must survive untouched.
  ASSERT_TRUE(files::writeAtomically(path + ".bak", "older backup"));
  const auto recorder = open();
  EXPECT_TRUE(recorder->events().empty());
  EXPECT_FALSE(files::exists(path));
  EXPECT_EQ(files::readFile(path + ".bak"), std::string("older backup"));
  // With ".bak" taken, the file goes to ".bak-" and the Unix time in seconds.
  std::vector<std::string> stamped;
  for (const auto& entry : std::filesystem::directory_iterator(files::parentPath(path))) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("connection-history.json.bak-")) stamped.push_back(entry.path().string());
  }
  ASSERT_EQ(stamped.size(), 1u);
  EXPECT_EQ(files::readFile(stamped[0]), damaged);
  const std::string suffix = stamped[0].substr(stamped[0].rfind('-') + 1);
  // The suffix comes from the real wall clock, not the manual one, so it is only compared within 5
  // seconds.
  EXPECT_NEAR(std::stod(suffix), platform::wallClockNow(), 5);
}

TEST_F(ConnectionHistoryRecorderTest, AFailedSaveStaysPendingUntilTheNextEventOrFlush) {
  // A missing file counts as zero events.
  const auto eventsInFile = [this]() -> std::size_t {
    const auto text = files::readFile(path);
    return text ? nlohmann::json::parse(*text)["events"].size() : 0;
  };
  const auto recorder = open();
  {
    // While this guard is alive, the save fails, but the event is still kept in memory.
    testing_support::NoRoomToWrite full;
    EXPECT_TRUE(recorder->receive({"bt:1", "Mouse", Bus::bluetooth, true, false}));
  }
  EXPECT_TRUE(recorder->hasUnsavedChanges());
  EXPECT_EQ(eventsInFile(), 0u);
  // The next event's save writes both the pending event and the new one.
  EXPECT_TRUE(recorder->receive({"bt:1", "Mouse", Bus::bluetooth, false, false}));
  EXPECT_EQ(eventsInFile(), 2u);
  {
    testing_support::NoRoomToWrite full;
    EXPECT_TRUE(recorder->receive({"usb:1", "Disk", Bus::usb, true, false}));
  }
  // flush writes the event that could not be saved and clears the unsaved flag.
  EXPECT_TRUE(recorder->flush());
  EXPECT_FALSE(recorder->hasUnsavedChanges());
  EXPECT_EQ(eventsInFile(), 3u);

  // Events seen while the file could not be read follow the ones it holds.
  std::shared_ptr<ConnectionHistoryRecorder> late;
  {
    // Here the file cannot be read when the recorder is created, so it begins without the three
    // saved events.
    testing_support::NoFreeDescriptors exhausted;
    late = ConnectionHistoryRecorder::create({{}, PrivateJSONFile(path), clock.function()});
    EXPECT_TRUE(late->receive({"usb:2", "Pad", Bus::usb, true, false}));
  }
  // Nothing reaches the file before flush, so the three saved events are not replaced by the
  // single new one.
  EXPECT_EQ(eventsInFile(), 3u);
  EXPECT_TRUE(late->flush());
  // After flush, the file's three events come first and the event seen in the meantime is appended
  // last.
  ASSERT_EQ(late->events().size(), 4u);
  EXPECT_EQ(late->events().back().name, "Pad");
  EXPECT_EQ(eventsInFile(), 4u);
}

namespace {

// Reports a scan of what it holds when started, then whatever the test sends.
class ScriptedSource final : public ConnectionEventSource {
 public:
  explicit ScriptedSource(std::vector<ConnectionSignal> initial) : initial_(std::move(initial)) {}
  // Stores the callback and replays the initial scan synchronously, so the recorder sees it inside
  // start.
  void start(ConnectionReport report) override {
    ++starts;
    report_ = std::move(report);
    for (const ConnectionSignal& s : initial_) report_(s);
  }
  void send(const ConnectionSignal& s) { report_(s); }
  int starts = 0;

 private:
  std::vector<ConnectionSignal> initial_;
  ConnectionReport report_;
};

}  // namespace

TEST_F(ConnectionHistoryRecorderTest, StartsItsSourcesOnceAndLogsNothingForWhatWasThere) {
  // All three devices are flagged as part of the initial scan.
  const auto usb =
      std::make_shared<ScriptedSource>(std::vector<ConnectionSignal>{{"usb:1", "Hub", Bus::usb, true, true},
                                                                     {"usb:2", "Disk", Bus::usb, true, true},
                                                                     {"usb:3", "Pad", Bus::usb, true, true}});
  const auto bt = std::make_shared<ScriptedSource>(std::vector<ConnectionSignal>{});
  const auto recorder = ConnectionHistoryRecorder::create(
      {ConnectionHistoryRecorder::Sources{usb, bt}, PrivateJSONFile(path), clock.function()});
  int published = 0;
  // The token must stay alive for the subscription to keep counting, and the count is read right
  // after send.
  const auto token = recorder->eventsPublisher().subscribe([&](const auto&) { ++published; }, {.queue = nullptr});
  recorder->start();
  // A second start must not start the sources again.
  recorder->start();
  EXPECT_EQ(usb->starts, 1);
  EXPECT_EQ(bt->starts, 1);
  EXPECT_TRUE(recorder->events().empty());
  EXPECT_FALSE(files::exists(path)) << "nothing written for the devices present at launch";

  // A device that appears after launch is a real connect and is published once.
  usb->send({"usb:4", "Key", Bus::usb, true, false});
  EXPECT_EQ(published, 1);
  // clear empties the history and writes the empty document at once.
  recorder->clear();
  EXPECT_TRUE(recorder->events().empty());
  const auto cleared = nlohmann::json::parse(*files::readFile(path));
  EXPECT_EQ(cleared, (nlohmann::json{{"events", nlohmann::json::array()}, {"version", 1}}));
  // The tracker survives the clear: a device attached before it still logs
  // its departure.
  usb->send({"usb:1", "Hub", Bus::usb, false, false});
  ASSERT_EQ(recorder->events().size(), 1u);
  EXPECT_FALSE(recorder->events()[0].connected);
}

TEST_F(ConnectionHistoryRecorderTest, TheTwoThousandAndFirstEventPushesOutTheOldest) {
  std::vector<ConnectionEvent> full;
  // This builds a file already at the cap: D0 to D1999 at one-second steps.
  for (int i = 0; i < 2000; ++i) full.push_back({1709546400.0 + i, true, "D" + std::to_string(i), Bus::usb});
  ASSERT_TRUE(files::createDirectories(files::parentPath(path)));
  ASSERT_TRUE(files::writeAtomically(path, ConnectionHistory::encodeFile(full).dump()));
  const auto recorder = open();
  // The 2001st event pushes out D0, so D1 becomes the oldest.
  EXPECT_TRUE(recorder->receive({"usb:x", "Newest", Bus::usb, true, false}));
  ASSERT_EQ(recorder->events().size(), 2000u);
  EXPECT_EQ(recorder->events().front().name, "D1");
  EXPECT_EQ(recorder->events().back().name, "Newest");
  EXPECT_EQ(nlohmann::json::parse(*files::readFile(path))["events"].size(), 2000u);

  // The recorder from ephemeral() accepts the same calls, and its flush still reports success.
  const auto preview = ConnectionHistoryRecorder::ephemeral();
  preview->start();
  EXPECT_TRUE(preview->receive({"usb:1", "Hub", Bus::usb, true, false}));
  preview->clear();
  EXPECT_TRUE(preview->flush());
}
