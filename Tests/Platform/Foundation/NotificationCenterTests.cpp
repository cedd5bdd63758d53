/*
 * Registers observers on a NotificationCenter by name and sender; a post calls each matching one
 * in registration order, and an empty name or a null sender matches anything. Registration returns
 * a Subscription, and destroying, cancelling or assigning over it stops delivery, even in the
 * middle of a post, while an observer added during a post waits for the next one. An observer
 * bound to a DispatchQueue is called only when that queue's run loop runs, driven here by a
 * ManualClock and runPending. A link to no queue means direct delivery, and a link to a destroyed
 * queue means none.
 */
#include "Platform/Foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/Foundation/DispatchQueue.h"

namespace platform {
namespace {

class NotificationCenterTest : public ::testing::Test {
 protected:
  NotificationCenter center;
  std::vector<std::string> log;

  // Each observer appends "who:name" to log, so the order across observers is checked against one
  // vector.
  NotificationCenter::Observer note(std::string who) {
    return [this, who = std::move(who)](const Notification& n) { log.push_back(who + ":" + n.name); };
  }
};

TEST_F(NotificationCenterTest, DeliversByNameAndSenderInRegistrationOrder) {
  int workspace = 0;
  int other = 0;
  auto a = center.addObserver("willSleep", nullptr, note("any sender"));
  auto b = center.addObserver("willSleep", &workspace, note("workspace only"));
  auto c = center.addObserver("", nullptr, note("every name"));
  auto d = center.addObserver("didWake", nullptr, note("wake"));

  center.post("willSleep", &workspace);
  center.post("willSleep", &other);
  center.post("didWake");
  // Trace: the first post matches a, b and c; with &other, b's sender filter fails, leaving a and
  // c; didWake reaches c before d because c was registered first.
  EXPECT_EQ(log, (std::vector<std::string>{"any sender:willSleep", "workspace only:willSleep", "every name:willSleep",
                                           "any sender:willSleep", "every name:willSleep", "every name:didWake",
                                           "wake:didWake"}));
}

TEST_F(NotificationCenterTest, CarriesUserInfoAndKeepsNoneDistinctFromEmpty) {
  std::vector<Notification> seen;
  auto token = center.addObserver("state", nullptr, [&](const Notification& n) { seen.push_back(n); });
  // userInfo is optional: an empty dictionary that was passed stays present, while leaving it out
  // makes it absent.
  center.post("state", nullptr, PlistValue::Dictionary{{"mode", "korean"}, {"count", 3}});
  center.post("state", nullptr, PlistValue::Dictionary{});
  center.post("state");
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].userInfo->at("mode"), PlistValue("korean"));
  EXPECT_EQ(seen[0].userInfo->at("count"), PlistValue(3));
  EXPECT_TRUE(seen[1].userInfo.has_value());
  EXPECT_FALSE(seen[2].userInfo.has_value());
}

TEST_F(NotificationCenterTest, TokensRemoveTheirObserver) {
  auto kept = center.addObserver("n", nullptr, note("kept"));
  {
    auto scoped = center.addObserver("n", nullptr, note("scoped"));
    // scoped sees only this post; its token ends with the block.
    center.post("n");
  }
  auto cancelled = center.addObserver("n", nullptr, note("cancelled"));
  cancelled.cancel();
  EXPECT_FALSE(cancelled.isActive());
  Subscription moved = center.addObserver("n", nullptr, note("moved"));
  moved = Subscription();  // assigning over a token ends its observation
  center.post("n");
  // Only kept sees the second post, because scoped, cancelled and moved have all ended.
  EXPECT_EQ(log, (std::vector<std::string>{"kept:n", "scoped:n", "kept:n"}));
}

TEST_F(NotificationCenterTest, ObserverRemovedDuringAPostIsNotCalled) {
  Subscription second;
  auto first = center.addObserver("n", nullptr, [&](const Notification&) {
    log.push_back("first");
    // Cancelling second from inside the first observer during the same post must keep second from
    // being called for that post.
    second.cancel();
  });
  second = center.addObserver("n", nullptr, note("second"));
  center.post("n");
  center.post("n");
  EXPECT_EQ(log, (std::vector<std::string>{"first", "first"}));
}

TEST_F(NotificationCenterTest, ObserverAddedDuringAPostWaitsForTheNextOne) {
  std::vector<Subscription> tokens;
  tokens.push_back(center.addObserver("n", nullptr, [&](const Notification&) {
    log.push_back("first");
    // The size check adds the late observer only once, during the first post, so it sees only the
    // second post.
    if (tokens.size() == 1) tokens.push_back(center.addObserver("n", nullptr, note("late")));
  }));
  center.post("n");
  center.post("n");
  EXPECT_EQ(log, (std::vector<std::string>{"first", "first", "late:n"}));
}

TEST_F(NotificationCenterTest, QueuedObserverReceivesACopyOnItsQueueUnlessRemovedFirst) {
  ManualClock clock;
  RunLoop loop{clock};
  DispatchQueue main{"test.main", loop};
  auto queued = center.addObserver("screenIsLocked", nullptr, main, note("queued"));
  auto direct = center.addObserver("screenIsLocked", nullptr, note("direct"));
  center.post("screenIsLocked");
  // The queued observer has not run at post time; it runs when runPending drains the loop.
  EXPECT_EQ(log, std::vector<std::string>{"direct:screenIsLocked"});
  loop.runPending();
  EXPECT_EQ(log, (std::vector<std::string>{"direct:screenIsLocked", "queued:screenIsLocked"}));

  center.post("screenIsLocked");
  // Cancelling after the post but before the queue runs drops the delivery still pending, so the
  // last log entry stays the direct one.
  queued.cancel();
  loop.runPending();
  EXPECT_EQ(log.back(), "direct:screenIsLocked");
}

// A link to no queue asks for none: the observer runs on the posting
// thread. A link to a queue that went is a queue still: nothing reaches the
// observer, on any thread.
TEST_F(NotificationCenterTest, ALinkToNoQueueIsTheCallersThreadAndAQueueThatWentTakesNothing) {
  ManualClock clock;
  RunLoop loop{clock};
  auto gone = std::make_unique<DispatchQueue>("test.gone", loop);
  // A link taken from a live queue that is then destroyed is a link to a gone queue, which is
  // different from a default-constructed link.
  const WeakDispatchQueue goneLink = *gone;
  gone.reset();
  auto none = center.addObserver("screenIsLocked", nullptr, WeakDispatchQueue(), note("no queue"));
  auto went = center.addObserver("screenIsLocked", nullptr, goneLink, note("gone queue"));
  center.post("screenIsLocked");
  EXPECT_EQ(log, std::vector<std::string>{"no queue:screenIsLocked"});
  loop.runPending();
  // Even after runPending, the observer on the gone queue has received nothing.
  EXPECT_EQ(log, std::vector<std::string>{"no queue:screenIsLocked"});
}

TEST(NotificationCenterLifetimeTest, TokenMayOutliveTheCentre) {
  auto center = std::make_unique<NotificationCenter>();
  auto token = center->addObserver("n", nullptr, [](const Notification&) {});
  center.reset();
  // Cancelling a token after its centre is destroyed must not crash; reaching SUCCEED is the whole
  // test.
  token.cancel();
  SUCCEED();
}

}  // namespace
}  // namespace platform
