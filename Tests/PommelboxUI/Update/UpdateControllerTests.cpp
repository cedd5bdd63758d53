/*
 * Drives the update controller through its factory with a scripted checker, a manual queue for
 * background work, a run loop on a manual uptime clock and an ephemeral defaults domain. A check
 * is handed to the background scheduler, the checker answers there, and the outcome is posted back
 * to the main queue; settle() runs both halves in that order so a test can read the resulting
 * state. The tests cover the state table, dropping overlapping checks, the 72000-second due rule
 * and how the stored last-check date and auto-check flag are read. They also cover version
 * comparison, which download URLs get opened, the live checker's refusals and silence in the log,
 * the thread the checker runs on, and teardown with a check in flight.
 */
#include "PommelboxUI/Update/UpdateController.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "Platform/AppKit/Workspace.h"
#include "Platform/AppKit/WorkspaceControl.h"
#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Network/HttpTransport.h"
#include "PommelboxCore/Update/UpdateChecking.h"
#include "Support/CapturedLog.h"
#include "Support/FactoryOnly.h"
#include "Support/ManualQueue.h"
#include "Support/Threads.h"

namespace pommelbox {
namespace {

// make() is the only way to one.
static_assert(!testing_support::BuildableWithoutItsFactory<UpdateController, UpdateController::Dependencies>);

using platform::PlistDate;
using platform::PlistValue;
using State = UpdateController::State;

// Version 1.4 against the default running version 1.2, so offering it makes an update available.
const LatestRelease release14{"1.4", "https://pommelfield.net/Pommelbox-1.4.dmg", "Faster switching"};

// Answers from a script, one per request; an empty script fails.
class ScriptedChecker final : public UpdateChecking {
 public:
  // Locked because latest() can run on another thread, as in the threading tests.
  void succeed(LatestRelease release) {
    std::lock_guard guard(lock_);
    script_.emplace_back(std::move(release));
  }
  // An empty slot, which latest() turns into a thrown UrlError.
  void fail() {
    std::lock_guard guard(lock_);
    script_.emplace_back(std::nullopt);
  }
  LatestRelease latest() override {
    // Counts every call, failing ones included.
    ++requests;
    // Records the calling thread so a test can show the checker ran off the main thread.
    thread = std::this_thread::get_id();
    std::optional<LatestRelease> next;
    {
      std::lock_guard guard(lock_);
      if (!script_.empty()) {
        next = std::move(script_.front());
        script_.pop_front();
      }
    }
    // An exhausted script fails exactly like a queued failure, with a badServerResponse UrlError.
    if (!next) {
      throw platform::network::UrlError(platform::network::UrlError::Code::badServerResponse,
                                        "feed body: {\"secret\": true}");
    }
    return *next;
  }
  std::atomic<int> requests{0};
  std::thread::id thread;

 private:
  std::mutex lock_;
  std::deque<std::optional<LatestRelease>> script_;
};

class UpdateControllerTest : public ::testing::Test {
 protected:
  // Wall time feeds the stored last-check date, and uptime drives the run loop; the two move
  // independently.
  platform::ManualClock wall{1781000000};
  platform::ManualClock uptime{1000};
  platform::RunLoop loop{uptime};
  platform::DispatchQueue mainQueue{"main", loop};
  // Background work waits here until a test runs it, so the Checking state between posting and
  // answering can be observed.
  testing_support::ManualQueue background;
  std::shared_ptr<ScriptedChecker> checker = std::make_shared<ScriptedChecker>();
  std::shared_ptr<platform::DefaultsDomain> defaults = platform::DefaultsDomain::ephemeral("update.test");
  std::shared_ptr<platform::Workspace> workspace = std::make_shared<platform::Workspace>();

  // Passing a checker replaces the scripted one; the running version defaults to 1.2.
  std::shared_ptr<UpdateController> make(std::string version = "1.2", std::shared_ptr<UpdateChecking> with = nullptr) {
    return UpdateController::create({.currentVersion = std::move(version),
                                     .checker = with ? std::move(with) : checker,
                                     .defaults = defaults,
                                     .mainQueue = &mainQueue,
                                     .workspace = workspace,
                                     .now = wall.function(),
                                     .background = background.scheduler()});
  }
  // The checker answers, and the main queue takes the outcome.
  void settle() {
    // Order matters: the checker answers first, and only then does the run loop take the outcome
    // it posted to the main queue.
    background.runAll();
    loop.runPending();
  }
  // Returns the stored moment only when it is a real date; any other stored value reads as none.
  std::optional<double> lastCheck() {
    const auto stored = defaults->object(UpdateController::lastCheckKey);
    if (!stored || !stored->dateValue()) return std::nullopt;
    return stored->dateValue()->secondsSince1970;
  }
};

TEST_F(UpdateControllerTest, EachOutcomeMovesTheStateAsTheTableSays) {
  enum class Outcome { newer, same, older, failure };
  struct Case {
    const char* name;
    // Rows with a prior state show that an automatic failure keeps whatever state it finds, while
    // a manual failure always ends in Failed.
    std::optional<State> before;  // reached by a manual check first; none: a new controller
    bool manual;
    Outcome outcome;
    State after;
  };
  const Case cases[] = {
      {"newer", std::nullopt, true, Outcome::newer, UpdateController::Available{release14}},
      {"same version", std::nullopt, true, Outcome::same, UpdateController::UpToDate{}},
      {"older version", std::nullopt, false, Outcome::older, UpdateController::UpToDate{}},
      {"manual failure", std::nullopt, true, Outcome::failure, UpdateController::Failed{}},
      {"automatic failure from idle", std::nullopt, false, Outcome::failure, UpdateController::Idle{}},
      {"manual failure after available", UpdateController::Available{release14}, true, Outcome::failure,
       UpdateController::Failed{}},
      {"automatic failure keeps available", UpdateController::Available{release14}, false, Outcome::failure,
       UpdateController::Available{release14}},
      {"automatic failure keeps up to date", UpdateController::UpToDate{}, false, Outcome::failure,
       UpdateController::UpToDate{}},
      {"automatic failure keeps failed", UpdateController::Failed{}, false, Outcome::failure,
       UpdateController::Failed{}},
      {"automatic success after failed", UpdateController::Failed{}, false, Outcome::newer,
       UpdateController::Available{release14}},
  };
  // "same" offers 1.2 and "older" offers 1.1.9, both against the running 1.2.
  const auto script = [this](Outcome outcome) {
    switch (outcome) {
      case Outcome::newer: checker->succeed(release14); break;
      case Outcome::same: checker->succeed({"1.2", release14.url, std::nullopt}); break;
      case Outcome::older: checker->succeed({"1.1.9", release14.url, std::nullopt}); break;
      case Outcome::failure: checker->fail(); break;
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto controller = make();
    EXPECT_EQ(controller->state(), State(UpdateController::Idle{}));
    // The prior state is reached with a manual check, because an automatic failure from Idle would
    // stay Idle and Failed could not be reached.
    if (c.before) {
      if (std::holds_alternative<UpdateController::Available>(*c.before))
        script(Outcome::newer);
      else if (std::holds_alternative<UpdateController::UpToDate>(*c.before))
        script(Outcome::same);
      else
        script(Outcome::failure);
      controller->check(true);
      settle();
      ASSERT_EQ(controller->state(), *c.before);
    }
    script(c.outcome);
    bool done = false;
    // Right after check() returns, the state is Checking and the completion has not run; both
    // change only once settle() runs the work.
    controller->check(c.manual, [&done] { done = true; });
    EXPECT_EQ(controller->state(), State(UpdateController::Checking{}));
    EXPECT_FALSE(done);
    settle();
    EXPECT_TRUE(done);
    EXPECT_EQ(controller->state(), c.after);
  }
}

TEST_F(UpdateControllerTest, ARequestMadeWhileOneRunsIsDropped) {
  const auto controller = make();
  checker->succeed(release14);
  checker->succeed(release14);
  int finished = 0;
  controller->check(true, [&finished] { ++finished; });
  bool secondReturned = false;
  // A second check while one runs returns at once and calls its completion without a request.
  controller->check(true, [&secondReturned] { secondReturned = true; });
  EXPECT_TRUE(secondReturned);  // at once, without waiting for the first
  // checkIfDue is dropped too, so only the first check's work is queued.
  controller->checkIfDue();
  EXPECT_EQ(background.size(), 1u);
  settle();
  EXPECT_EQ(checker->requests, 1);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(controller->state(), State(UpdateController::Available{release14}));
}

TEST_F(UpdateControllerTest, AnAutomaticCheckIsDueAfter72000SecondsOrWhenTheLastOneLiesAhead) {
  const auto controller = make();
  checker->succeed(release14);
  controller->checkIfDue();  // nothing stored yet: due
  settle();
  EXPECT_EQ(checker->requests, 1);
  // A success stores the current wall time.
  EXPECT_EQ(lastCheck(), wall.now());

  const double stored = wall.now();
  struct Case {
    double elapsed;
    bool due;
  };
  // Due only at 72000 or more seconds past the stored moment, or when that moment lies ahead of
  // now; 71999.9 is still short.
  for (const Case c : {Case{0, false}, Case{71999, false}, Case{71999.9, false}, Case{72000, true}, Case{500000, true},
                       Case{-1, true}, Case{-86400.0 * 365 * 5, true}}) {
    SCOPED_TRACE(c.elapsed);
    // Each round starts from the same stored moment, with the clock moved by the case's elapsed
    // time.
    ASSERT_TRUE(defaults->set(UpdateController::lastCheckKey, PlistDate{stored}));
    wall.set(stored + c.elapsed);
    const int before = checker->requests;
    // Every round's check fails, so no round moves the stored moment.
    checker->fail();
    controller->checkIfDue();
    settle();
    EXPECT_EQ(checker->requests - before, c.due ? 1 : 0);
    // A failed check leaves the stored moment alone.
    EXPECT_EQ(lastCheck(), stored);
  }
}

TEST_F(UpdateControllerTest, AStoredValueThatIsNoDateMakesTheCheckDue) {
  const auto controller = make();
  // A number, an integer, a date-like string, a boolean and a dictionary all read as no date.
  for (const PlistValue& notADate :
       {PlistValue(wall.now()), PlistValue(std::int64_t{1781000000}), PlistValue("2026-06-09T10:13:20Z"),
        PlistValue(true), PlistValue(PlistValue::Dictionary{{"$date", "yesterday"}})}) {
    ASSERT_TRUE(defaults->set(UpdateController::lastCheckKey, notADate));
    const int before = checker->requests;
    checker->succeed(release14);
    controller->checkIfDue();
    settle();
    EXPECT_EQ(checker->requests - before, 1) << notADate.toJSON();
    // The success replaces it with a real date.
    EXPECT_EQ(lastCheck(), wall.now());
  }
}

TEST_F(UpdateControllerTest, WithAutomaticChecksOffOnlyManualChecksRunAndTheyStillRecordTheirTime) {
  const auto controller = make();
  EXPECT_TRUE(controller->autoCheck());
  controller->setAutoCheck(false);
  EXPECT_EQ(defaults->object(UpdateController::autoCheckKey), PlistValue(false));
  bool done = false;
  // With automatic checks off, checkIfDue calls its completion at once and schedules nothing.
  controller->checkIfDue([&done] { done = true; });
  EXPECT_TRUE(done);
  EXPECT_EQ(background.size(), 0u);
  EXPECT_EQ(checker->requests, 0);

  checker->succeed({"1.2", release14.url, std::nullopt});
  // A manual check still runs and, on success, stores its time.
  controller->check(true);
  settle();
  EXPECT_EQ(controller->state(), State(UpdateController::UpToDate{}));
  EXPECT_EQ(lastCheck(), wall.now());
  // A new controller reads the stored choice.
  EXPECT_FALSE(make()->autoCheck());
}

TEST_F(UpdateControllerTest, OnlyAStoredFlagTurnsAutomaticChecksOff) {
  // Strings, zero numbers, data and a date all leave automatic checks on; only a stored boolean
  // false turns them off.
  for (const PlistValue& stored : {PlistValue("NO"), PlistValue(0), PlistValue(0.0), PlistValue("false"),
                                   PlistValue(PlistValue::Data{0}), PlistValue(PlistDate{0})}) {
    ASSERT_TRUE(defaults->set(UpdateController::autoCheckKey, stored));
    EXPECT_TRUE(make()->autoCheck()) << stored.toJSON();
  }
  ASSERT_TRUE(defaults->set(UpdateController::autoCheckKey, false));
  EXPECT_FALSE(make()->autoCheck());
}

TEST_F(UpdateControllerTest, VersionsCompareByNumberAndADevBuildTakesAnyRelease) {
  struct Case {
    const char* running;
    const char* offered;
    bool available;
  };
  // Components compare as numbers, so 1.10 is above 1.9, and a trailing zero component makes no
  // difference; a running version of "dev" takes any offer as newer.
  for (const Case c :
       {Case{"1.9", "1.10", true}, Case{"1.10", "1.9", false}, Case{"1.2.0", "1.2", false}, Case{"1.2", "1.2.0", false},
        Case{"dev", "0.0.1", true}, Case{"dev", "1.0", true}, Case{"dev", "2026.1", true}}) {
    SCOPED_TRACE(std::string(c.running) + " running, " + c.offered + " offered");
    const auto controller = make(c.running);
    checker->succeed({c.offered, release14.url, std::nullopt});
    controller->check(true);
    settle();
    EXPECT_EQ(std::holds_alternative<UpdateController::Available>(controller->state()), c.available);
  }
}

TEST_F(UpdateControllerTest, OnlyATrustedAvailableReleaseIsOpened) {
  const auto controller = make();
  auto& opened = platform::controlOf(*workspace);
  // In every state but Available, openDownload opens nothing.
  controller->openDownload();  // idle
  checker->fail();
  controller->check(true);
  controller->openDownload();  // checking
  settle();
  controller->openDownload();  // failed
  checker->succeed({"1.2", release14.url, std::nullopt});
  controller->check(true);
  settle();
  controller->openDownload();  // up to date
  EXPECT_TRUE(opened.openedURLs().empty());

  checker->succeed(release14);
  controller->check(true);
  settle();
  controller->openDownload();
  // Each call opens the URL again.
  controller->openDownload();
  EXPECT_EQ(opened.openedURLs(), (std::vector<std::string>{release14.url, release14.url}));
  // Opening does not use the release up.
  EXPECT_EQ(controller->state(), State(UpdateController::Available{release14}));

  // Plain http, a look-alike host, the domain only in the query, user info and no host each still
  // make a release Available, but openDownload opens none of them, so the count stays at two.
  for (const char* untrusted :
       {"http://pommelfield.net/a.dmg", "https://pommelfield.net.evil.com/a.dmg", "https://evil.com/?pommelfield.net",
        "https://user@pommelfield.net/a.dmg", "https:///a.dmg"}) {
    checker->succeed({"1.5", untrusted, std::nullopt});
    controller->check(true);
    settle();
    ASSERT_TRUE(std::holds_alternative<UpdateController::Available>(controller->state())) << untrusted;
    controller->openDownload();
    EXPECT_EQ(opened.openedURLs().size(), 2u) << untrusted;
  }
}

// Returns the set response or throws the set UrlError code, so the real LiveUpdateChecker parses
// whatever each case feeds it.
class FeedTransport final : public platform::network::HttpTransport {
 public:
  platform::network::Response response;
  std::optional<platform::network::UrlError::Code> failure;
  platform::network::Response send(const platform::network::Request&) override {
    if (failure) throw platform::network::UrlError(*failure);
    return response;
  }
};

// What the live checker refuses ends as a failed manual check, and leaves an
// automatic one where it found the state; nothing of it reaches the log.
TEST_F(UpdateControllerTest, AFeedTheCheckerRefusesFailsTheCheckWithoutALogLine) {
  using platform::network::UrlError;
  struct Case {
    const char* name;
    long status;
    std::string body;
    std::optional<UrlError::Code> failure;
  };
  const std::string good = R"({"version":"1.4","url":"https://pommelfield.net/1.4.dmg","notes":"n"})";
  // Each case is one the live checker refuses: a wrong shape, wrong field types, a bad status, a
  // body over one mebibyte, a URL with the wrong scheme or host, or a transfer error.
  const Case cases[] = {
      {"missing version", 200, R"({"url":"https://pommelfield.net/a"})", {}},
      {"missing url", 200, R"({"version":"1.4"})", {}},
      {"version of the wrong type", 200, R"({"version":1.4,"url":"https://pommelfield.net/a"})", {}},
      {"notes of the wrong type", 200, R"({"version":"1.4","url":"https://pommelfield.net/a","notes":7})", {}},
      {"truncated", 200, good.substr(0, good.size() / 2), {}},
      {"not JSON", 200, "<html>secret</html>", {}},
      {"an array", 200, "[" + good + "]", {}},
      {"a string", 200, R"("1.4")", {}},
      {"null", 200, "null", {}},
      {"empty", 200, "", {}},
      {"status 404", 404, good, {}},
      {"status 500", 500, good, {}},
      {"over a mebibyte", 200, std::string(1024 * 1024 + 1, ' ') + good, {}},
      {"plain http", 200, R"({"version":"1.4","url":"http://pommelfield.net/a"})", {}},
      {"look-alike host", 200, R"({"version":"1.4","url":"https://pommelfield.net.evil.com/a"})", {}},
      {"domain in the query", 200, R"({"version":"1.4","url":"https://evil.com/?pommelfield.net"})", {}},
      {"user info", 200, R"({"version":"1.4","url":"https://pommelfield.net@evil.com/a"})", {}},
      {"no host", 200, R"({"version":"1.4","url":"https:///a"})", {}},
      {"transfer failure", 0, "", UrlError::Code::timedOut},
  };
  // Captures the update log for the whole loop; it must stay empty.
  testing_support::CapturedLog log{"update"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto transport = std::make_shared<FeedTransport>();
    const auto controller = make("1.2", std::make_shared<LiveUpdateChecker>("1.2", transport));
    // First a good feed, so the automatic failure has something to keep.
    transport->response = {200, good};
    controller->check(false);
    settle();
    ASSERT_TRUE(std::holds_alternative<UpdateController::Available>(controller->state()));
    const auto checkedAt = lastCheck();
    // 100000 seconds is past the 72000-second bound, so the checkIfDue that follows runs a check.
    wall.advance(100000);

    transport->response = {c.status, c.body};
    transport->failure = c.failure;
    controller->checkIfDue();
    settle();
    // The automatic failure keeps the Available state left by the good feed.
    EXPECT_TRUE(std::holds_alternative<UpdateController::Available>(controller->state()));
    controller->check(true);
    settle();
    EXPECT_EQ(controller->state(), State(UpdateController::Failed{}));
    // Neither failure moves the stored moment of the good check.
    EXPECT_EQ(lastCheck(), checkedAt);
  }
  EXPECT_TRUE(log.records().empty());
}

TEST_F(UpdateControllerTest, TheCheckerRunsOffTheMainThreadAndTheOutcomeComesBackOnIt) {
  // No background scheduler is given, so the controller uses its own queue, and the test thread's
  // run loop must run until the completion arrives.
  const auto controller = UpdateController::create({.currentVersion = "1.2",
                                                    .checker = checker,
                                                    .defaults = defaults,
                                                    .mainQueue = &mainQueue,
                                                    .now = wall.function()});
  checker->succeed(release14);
  std::thread::id finishedOn;
  bool done = false;
  controller->check(true, [&] {
    finishedOn = std::this_thread::get_id();
    done = true;
  });
  EXPECT_EQ(controller->state(), State(UpdateController::Checking{}));
  loop.run([&done] { return done; });
  EXPECT_EQ(controller->state(), State(UpdateController::Available{release14}));
  EXPECT_EQ(finishedOn, std::this_thread::get_id());
  // The checker ran on another thread, while the completion ran on the test thread that runs the
  // main loop.
  EXPECT_NE(checker->thread, std::this_thread::get_id());
}

// Its main queue may be going with it, so nothing is posted there any more.
TEST_F(UpdateControllerTest, ACheckThatEndsAfterTheControllerWentEndsUnheard) {
  auto controller = make();
  checker->succeed(release14);
  bool done = false;
  controller->check(true, [&done] { done = true; });
  // The controller goes before its work runs: the checker still answers, but neither the
  // completion nor a stored date follows.
  controller.reset();
  background.runAll();
  loop.runPending();
  EXPECT_FALSE(done);
  EXPECT_EQ(lastCheck(), std::nullopt);
}

// A checker that throws anything but its declared failures has a fault, and
// the check does not pass it off as a failed feed.
TEST_F(UpdateControllerTest, AnUndeclaredExceptionOfTheCheckerIsNotTakenForAFailedCheck) {
  class BrokenChecker final : public UpdateChecking {
   public:
    LatestRelease latest() override { throw std::logic_error("a fault of the checker"); }
  };
  const auto controller = make("1.2", std::make_shared<BrokenChecker>());
  controller->check(true);
  // The logic_error propagates out of the background run and no outcome is posted, so the state
  // stays Checking.
  EXPECT_THROW(background.runAll(), std::logic_error);
  loop.runPending();
  EXPECT_EQ(controller->state(), State(UpdateController::Checking{}));
}

// Answers once released, or after a bound that only guards against a hang.
class HeldChecker final : public UpdateChecking {
 public:
  LatestRelease latest() override {
    std::unique_lock guard(lock_);
    asked_ = true;
    changed_.notify_all();
    // Waits for release() or 20 seconds; answered_ records that latest() returned either way.
    changed_.wait_for(guard, std::chrono::seconds(20), [this] { return released_; });
    answered_ = true;
    return release14;
  }
  // Returns false when no request arrives within 20 seconds, so the test fails rather than hangs.
  bool awaitRequest() {
    std::unique_lock guard(lock_);
    return changed_.wait_for(guard, std::chrono::seconds(20), [this] { return asked_; });
  }
  void release() {
    const std::lock_guard guard(lock_);
    released_ = true;
    changed_.notify_all();
  }
  bool answered() {
    const std::lock_guard guard(lock_);
    return answered_;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool asked_ = false, released_ = false, answered_ = false;
};

// Without a queue of the caller's, checks run on the controller's own. A
// check waiting on the network holds up neither the controller's going (at
// quit, say) nor outlives its own end: the queue's thread goes after it.
TEST_F(UpdateControllerTest, ACheckInFlightDoesNotHoldUpTheControllerNorKeepItsQueue) {
  constexpr const char* label = "pommelbox.update.check";
  // Counts threads with this label first, so the checks below compare against that baseline.
  const int before = testing_support::threadsNamed(label);
  auto held = std::make_shared<HeldChecker>();
  auto controller = UpdateController::create({.currentVersion = "1.2",
                                              .checker = held,
                                              .defaults = defaults,
                                              .mainQueue = &mainQueue,
                                              .now = wall.function()});
  // Creating the controller adds one thread with the label.
  EXPECT_TRUE(testing_support::awaitThreadsNamed(label, before + 1));
  bool done = false;
  controller->check(true, [&done] { done = true; });
  ASSERT_TRUE(held->awaitRequest());

  // Releasing the controller returns while the checker is still blocked; once the checker is
  // released, the queue's thread ends and the count falls back.
  controller.reset();
  EXPECT_FALSE(held->answered());
  held->release();
  EXPECT_TRUE(testing_support::awaitThreadsNamed(label, before));
  loop.runPending();
  // The late answer reaches neither the completion nor defaults.
  EXPECT_FALSE(done);
  EXPECT_EQ(lastCheck(), std::nullopt);
}

TEST(UpdateControllerEphemeral, IsAThrowAwayControllerWhoseChecksFail) {
  const auto controller = UpdateController::ephemeral();
  // Version 0.0.0 with automatic checks on; checkIfDue leaves it Idle, and a manual check ends in
  // Failed at once, with nothing to settle.
  EXPECT_EQ(controller->currentVersion(), "0.0.0");
  EXPECT_TRUE(controller->autoCheck());
  controller->checkIfDue();
  EXPECT_EQ(controller->state(), State(UpdateController::Idle{}));
  controller->check(true);
  EXPECT_EQ(controller->state(), State(UpdateController::Failed{}));
  controller->setAutoCheck(false);
  // Another throw-away controller has its own suite.
  EXPECT_TRUE(UpdateController::ephemeral()->autoCheck());
}

}  // namespace
}  // namespace pommelbox
