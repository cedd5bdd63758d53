// Registries of two programs sharing one session: what one installs,
// enables or selects, the other sees and announces.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "Platform/Foundation/AdvisoryLock.h"
#include "Platform/Foundation/DistributedNotificationCenter.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/InputSources/InputSourceRegistry.h"
#include "Platform/InputSources/InputSourceRegistryControl.h"
#include "Support/TempDir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using R = InputSourceRegistry;

// Notifications cross a socket and a thread: waits are real but bounded,
// and nothing asserts on how long they took.
constexpr double kPatience = 30.0;

// Builds a select-capable keyboard whose name is its ID, in the shape used both for a session's
// initial sources and for installs.
PlistValue::Dictionary keyboard(const std::string& id) {
  return {{R::propertyID, id},
          {R::propertyLocalizedName, id},
          {R::propertySelectCapable, true},
          {R::propertyCategory, R::categoryKeyboard}};
}

// One program: its notification centre and its registry over the session.
struct Program {
  // The notification centre's folder and the session file both live under the given folder, so
  // programs built on the same folder share one session. The center member is declared before the
  // registry, so it already exists when the registry's initialiser receives it.
  Program(RunLoop& loop, const std::string& folder, std::vector<PlistValue::Dictionary> initial = {keyboard("abc")})
      : center(std::make_shared<DistributedNotificationCenter>(
            DistributedNotificationCenter::Options{folder + "/notifications", loop})),
        registry(loop, R::Session{folder + "/input-sources.json", center, std::move(initial)}) {
    token = registry.notificationCenter().addObserver("", nullptr,
                                                      [this](const Notification& n) { heard.push_back(n.name); });
  }
  // Lists only enabled sources, in registry order, and dereferences the list and each ID without
  // checks, so an unavailable list fails the test hard.
  std::vector<std::string> enabledIDs() {
    std::vector<std::string> ids;
    const auto enabled = registry.list({}, false);
    for (const auto handle : *enabled) ids.push_back(*registry.property(handle, R::propertyID)->text());
    return ids;
  }
  std::shared_ptr<DistributedNotificationCenter> center;
  InputSourceRegistry registry;
  std::vector<std::string> heard;
  Subscription token;
};

class InputSourceSession : public ::testing::Test {
 protected:
  // The give-up timer stops the loop after kPatience seconds, making run report something other
  // than finished. Invalidating the timer keeps it from stopping a later run.
  bool runUntil(const std::function<bool()>& done) {
    auto giveUp = loop.addTimer(kPatience, false, [this] { loop.stop(); });
    const bool finished = loop.run(done) == RunLoop::RunResult::finished;
    giveUp->invalidate();
    return finished;
  }
  // Lets whatever is on its way arrive (a notification posted to ourselves
  // marks the point where everything sent before it has been delivered).
  void settle(Program& program) {
    bool marked = false;
    auto token =
        program.center->addObserver("test.mark", std::nullopt, [&](const DistributedNotification&) { marked = true; });
    program.center->post("test.mark");
    // ASSERT inside a void helper only returns from settle; a caller that must stop needs its own
    // check.
    ASSERT_TRUE(runUntil([&] { return marked; }));
  }

  testing_support::TempDir temp;
  RunLoop loop;
};

TEST_F(InputSourceSession, OnlyANewSessionStartsFromTheInitialSources) {
  Program first(loop, temp.path(), {keyboard("abc"), keyboard("us")});
  EXPECT_EQ(first.enabledIDs(), (std::vector<std::string>{"abc", "us"}));
  EXPECT_EQ(controlOf(first.registry).currentID(), "abc");
  // The session file already exists, so the second program's initial list is ignored and, since
  // nothing changed, nothing is announced.
  Program second(loop, temp.path(), {keyboard("other")});
  EXPECT_EQ(second.enabledIDs(), (std::vector<std::string>{"abc", "us"}));
  EXPECT_TRUE(second.heard.empty());
}

TEST_F(InputSourceSession, WhatOneProgramChangesTheOtherSeesAndAnnounces) {
  Program app(loop, temp.path());
  Program ime(loop, temp.path());
  // Installed disabled, then enabled: the enabling program announces its own change at once.
  const auto handle = controlOf(ime.registry).install(keyboard("ime"), false);
  EXPECT_EQ(ime.registry.enable(handle), 0);
  EXPECT_EQ(ime.heard, (std::vector<std::string>{R::enabledSourcesChangedNotification}));
  // Read afresh: no need to wait for the news.
  EXPECT_EQ(app.enabledIDs(), (std::vector<std::string>{"abc", "ime"}));
  // The other program learns of the change only through the distributed centre, so the loop must
  // run until the notification is delivered.
  ASSERT_TRUE(runUntil([&] { return !app.heard.empty(); }));
  EXPECT_EQ(app.heard, (std::vector<std::string>{R::enabledSourcesChangedNotification}));

  EXPECT_EQ(ime.registry.select(handle), 0);
  // With no latency the selection lands at once, and the other registry reads it from the shared
  // session.
  EXPECT_EQ(controlOf(app.registry).currentID(), "ime");
  // Both programs settle, so the poster's echo and the other's delivery are processed before the
  // lists are compared.
  settle(ime);
  settle(app);
  EXPECT_EQ(app.heard,
            (std::vector<std::string>{R::enabledSourcesChangedNotification, R::selectedSourceChangedNotification}));
  // Its own news comes back to the poster without being announced twice.
  EXPECT_EQ(ime.heard, app.heard);
}

TEST_F(InputSourceSession, AProgramThatKeepsTheLockDelaysTheOthersButStopsNone) {
  const std::string file = temp.file("input-sources.json");
  // Creates the lock file so it can be locked. A timeout of 0 makes acquire fail immediately
  // rather than wait if the lock is already held.
  std::ofstream(file + ".lck").flush();
  // Another program took the session's lock and stopped.
  auto acquired = AdvisoryLock::acquire(file + ".lck", {.timeout = 0});
  ASSERT_TRUE(acquired) << acquired.error().message;
  // Held in an optional so the lock can be released partway through the test with reset.
  std::optional<AdvisoryLock> stopped(std::move(*acquired));
  std::vector<LogRecord> logged;
  const auto previousSink = setLogSink([&](const LogRecord& r) { logged.push_back(r); });
  // The wait passes on a clock of the test's own, without sleeping.
  double now = 0;
  double waited = 0;
  // Every pause advances the fake clock and adds to the waited total, so a 2-second timeout
  // finishes without real sleeping.
  const AdvisoryLockWait wait{.timeout = 2.0,
                              .clock = [&] { return now; },
                              .pause =
                                  [&](double seconds) {
                                    now += seconds;
                                    waited += seconds;
                                  }};
  const auto center = std::make_shared<DistributedNotificationCenter>(
      DistributedNotificationCenter::Options{temp.path() + "/notifications", loop});
  // Writing the new session waits out the full timeout, then writes anyway.
  InputSourceRegistry registry(loop, R::Session{file, center, {keyboard("abc")}, wait});
  EXPECT_GE(waited, 2.0) << "the whole wait, then unlocked";
  EXPECT_TRUE(fs::exists(file)) << "the new session is written all the same";
  waited = 0;
  const auto ime = controlOf(registry).install(keyboard("ime"), false);
  EXPECT_EQ(registry.enable(ime), 0);
  // Installing and enabling are two changes, each waiting its 2 seconds, so at least 4 seconds
  // pass in total.
  EXPECT_GE(waited, 4.0) << "each change waits, and then goes on";
  setLogSink(previousSink);

  // Said once, without the session's path (it names the user).
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].message.find("going on unlocked"), std::string::npos) << logged[0].message;
  EXPECT_EQ(logged[0].message.find(temp.path()), std::string::npos) << logged[0].message;

  // Once the lock is free again, a change takes it without waiting.
  stopped.reset();
  // A fresh program reads both sources from the file, so the writes made without the lock did
  // land.
  Program other(loop, temp.path());
  EXPECT_EQ(other.enabledIDs(), (std::vector<std::string>{"abc", "ime"}));
  waited = 0;
  EXPECT_EQ(registry.select(ime), 0);
  EXPECT_EQ(waited, 0.0);
  EXPECT_EQ(controlOf(other.registry).currentID(), "ime");
}

TEST_F(InputSourceSession, LatenciesAndRefusalsStayWithTheProgramThatSetThem) {
  Program app(loop, temp.path());
  Program other(loop, temp.path());
  // Refusals and latencies are set per program, not in the session. The other program's refusal
  // affects only its own select, and the app's 0.05 s latency delays only the app's selection.
  const auto us = controlOf(app.registry).install(keyboard("us"), true);
  controlOf(other.registry).refuseSelect("us", -25);
  controlOf(app.registry).setSwitchLatency("us", 0.05);
  const auto theirs = other.registry.list({std::nullopt, "us"}, true);
  ASSERT_EQ(theirs->size(), 1u);
  EXPECT_EQ(other.registry.select(theirs->front()), -25);
  EXPECT_EQ(app.registry.select(us), 0);
  // Until the app's latency elapses, the other program still sees "abc"; it sees "us" only once
  // the loop has run long enough.
  EXPECT_EQ(controlOf(other.registry).currentID(), "abc");
  ASSERT_TRUE(runUntil([&] { return controlOf(other.registry).currentID() == "us"; }));
}

TEST_F(InputSourceSession, RegisteringABundleInstallsWhatItsPropertyListDeclares) {
  Program app(loop, temp.path());
  Program ime(loop, temp.path());
  const std::string bundle = temp.file("IME.app");
  fs::create_directories(bundle + "/Contents");
  // Of the five entries only the two objects with a non-empty string ID are installed, and the
  // non-string language 7 is dropped. An entry without a type gets the keyboard input-method type.
  std::ofstream(bundle + "/Contents/Info.plist") << R"({"InputSources": [
      {"InputSourceID": "ime.korean", "LocalizedName": "Korean", "Languages": ["ko", 7]},
      {"LocalizedName": "no id"}, {"InputSourceID": ""}, "not a source",
      {"InputSourceID": "ime.latin", "InputSourceType": "TISTypeKeyboardInputMode"}]})";
  EXPECT_EQ(ime.registry.registerBundle(bundle), 0);
  EXPECT_EQ(ime.registry.registerBundle(bundle), 0);
  // abc plus the two bundle sources makes three, with the Korean source at index 1. Registering
  // twice added nothing, and registered sources stay disabled.
  const auto installed = app.registry.list({}, true);
  ASSERT_EQ(installed->size(), 3u);
  const auto korean = (*installed)[1];
  EXPECT_EQ(app.registry.property(korean, R::propertyID), PlistValue("ime.korean"));
  EXPECT_EQ(app.registry.property(korean, R::propertyLocalizedName), PlistValue("Korean"));
  EXPECT_EQ(app.registry.property(korean, R::propertyLanguages), PlistValue(PlistValue::Array{"ko"}));
  EXPECT_EQ(app.registry.property(korean, R::propertyType), PlistValue(R::typeKeyboardInputMethod));
  EXPECT_EQ(app.registry.property((*installed)[2], R::propertyType), PlistValue("TISTypeKeyboardInputMode"));
  EXPECT_EQ(app.enabledIDs(), (std::vector<std::string>{"abc"}));

  // Malformed JSON, a non-array InputSources and a non-string ID each reject the whole bundle.
  // Non-object entries in a valid array are merely skipped.
  for (const char* info : {"{", R"({"InputSources": "ime"})", R"({"InputSources": [{"InputSourceID": 5}]})"}) {
    std::ofstream(bundle + "/Contents/Info.plist", std::ios::trunc) << info;
    EXPECT_EQ(ime.registry.registerBundle(bundle), R::statusParameterError) << info;
  }
  EXPECT_EQ(ime.registry.registerBundle(temp.file("Missing.app")), R::statusParameterError);
}

// Another user who could change the session's folder could read the
// user's sources there, or hand them theirs.
TEST_F(InputSourceSession, AFolderOthersCouldChangeKeepsTheSourcesInTheProgram) {
  const std::string open = temp.file("open");
  std::filesystem::create_directories(open);
  // perms::all lets other users write the folder, so the registry keeps its sources in memory
  // instead.
  std::filesystem::permissions(open, std::filesystem::perms::all);
  std::vector<LogRecord> logged;
  const auto previousSink = setLogSink([&](const LogRecord& r) { logged.push_back(r); });
  const auto center = std::make_shared<DistributedNotificationCenter>(
      DistributedNotificationCenter::Options{temp.file("notifications"), loop});
  InputSourceRegistry registry(loop, R::Session{open + "/session/input-sources.json", center, {keyboard("abc")}});
  setLogSink(previousSink);
  const auto enabled = registry.list({}, false);
  ASSERT_TRUE(enabled);
  ASSERT_EQ(enabled->size(), 1u);
  EXPECT_EQ(controlOf(registry).currentID(), "abc");
  controlOf(registry).install(keyboard("us"), true);
  EXPECT_EQ(registry.list({}, false)->size(), 2u);
  // Both sources are listed, yet nothing was created under the open folder.
  EXPECT_FALSE(std::filesystem::exists(open + "/session")) << "nothing made there";
  ASSERT_EQ(logged.size(), 1u);
  // rfind with position 0 returns 0 only if the message starts with that text.
  EXPECT_EQ(logged[0].message.rfind("input sources stay in this program: " + open + " is writable by other users", 0),
            0u)
      << logged[0].message;
}

TEST_F(InputSourceSession, ADamagedSessionFileIsReplacedByTheNextChange) {
  Program app(loop, temp.path());
  // Overwrites the shared file with invalid JSON while the program runs.
  std::ofstream(temp.file("input-sources.json"), std::ios::trunc) << "{ not json";
  EXPECT_EQ(app.enabledIDs(), (std::vector<std::string>{"abc"}));
  controlOf(app.registry).install(keyboard("us"), true);
  // The next change rewrote the file, so a newly started program reads both sources from it.
  Program other(loop, temp.path());
  EXPECT_EQ(other.enabledIDs(), (std::vector<std::string>{"abc", "us"}));
}

}  // namespace
}  // namespace platform
