/*
 * Tests Published values and ObservableObject against a RunLoop on a ManualClock, so queued
 * deliveries happen only when a test calls runPending. By default a subscription skips the value
 * current at subscription, drops equal repeats and delivers on a DispatchQueue. Options turn each
 * default off, and a null or empty queue makes delivery synchronous. A queue that was destroyed
 * drops its deliveries, and cancelling a token stops even deliveries already queued.
 */
#include "Platform/Foundation/Published.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace platform {
namespace {

class PublishedTest : public ::testing::Test {
 protected:
  ManualClock clock;
  RunLoop loop{clock};
  DispatchQueue main{"test.main", loop};
};

TEST_F(PublishedTest, DefaultsSkipTheInitialValueDropDuplicatesAndDeliverOnTheQueue) {
  Published<std::string> mode{"english"};
  std::vector<std::string> seen;
  auto token = mode.subscribe([&](const std::string& v) { seen.push_back(v); }, {.queue = &main});
  // This "english" equals the value at subscription, so it is not announced. The second "korean"
  // repeats the last value and is dropped, while the final "english" differs from "korean" and is
  // kept.
  mode.set("english");  // equal to the value at subscription
  mode.set("korean");
  mode.set("korean");
  mode.set("english");
  EXPECT_TRUE(seen.empty());  // queued, not synchronous
  EXPECT_EQ(mode.get(), "english");
  loop.runPending();
  EXPECT_EQ(seen, (std::vector<std::string>{"korean", "english"}));
}

TEST_F(PublishedTest, DeliveryRunsOnlyOnTheQueueNamed) {
  // Another program's main loop in the same process.
  ManualClock otherClock;
  RunLoop otherLoop{otherClock};
  DispatchQueue otherMain{"other.main", otherLoop};
  Published<int> level{50};
  std::vector<int> seen;
  std::vector<int> seenByOther;
  // A queue can be given by reference here or by pointer as above.
  auto token = level.subscribe([&](const int& v) { seen.push_back(v); }, {.queue = main});
  auto other = level.subscribe([&](const int& v) { seenByOther.push_back(v); }, {.queue = otherMain});
  level = 40;
  // Running only the other loop delivers only to the subscriber on that loop's queue.
  otherLoop.runPending();
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(seenByOther, std::vector<int>{40});
  loop.runPending();
  EXPECT_EQ(seen, std::vector<int>{40});
  EXPECT_EQ(seenByOther, std::vector<int>{40});
}

// None (a null pointer, or a link to no queue) is synchronous; a queue that
// went is still a queue: what it would deliver is dropped, never delivered
// on the setting thread instead.
TEST_F(PublishedTest, NoQueueDeliversAtOnceAndAQueueThatWentDropsDeliveries) {
  auto gone = std::make_unique<DispatchQueue>("test.gone", loop);
  const WeakDispatchQueue goneLink = *gone;
  // goneLink still names a queue, but that queue no longer exists, which is unlike an empty
  // WeakDispatchQueue.
  gone.reset();
  struct Case {
    const char* what;
    DeliveryQueue queue;
    bool synchronous;
    bool delivered;
  };
  const std::vector<Case> cases{
      {"no queue", nullptr, true, true},
      {"a null pointer", static_cast<DispatchQueue*>(nullptr), true, true},
      {"a link to no queue", WeakDispatchQueue(), true, true},
      {"a queue", WeakDispatchQueue(main), false, true},
      {"a queue that went", goneLink, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.queue.isSynchronous(), c.synchronous);
    Published<int> value{1};
    std::vector<int> seen;
    auto token = value.subscribe([&](const int& v) { seen.push_back(v); }, {.queue = c.queue});
    value = 2;
    // Synchronous cases hold 2 before runPending, the live queue holds it only after, and the
    // destroyed queue never delivers it.
    EXPECT_EQ(seen, c.synchronous ? std::vector<int>{2} : std::vector<int>{});
    loop.runPending();
    EXPECT_EQ(seen, c.delivered ? std::vector<int>{2} : std::vector<int>{});
  }
}

TEST_F(PublishedTest, OptionsTurnEachDefaultOff) {
  struct Case {
    const char* what;
    SubscribeOptions options;
    std::vector<int> expected;
  };
  // Starting at 1 and setting 1, 2, 2, 3: the defaults drop the first 1, which equals the
  // subscribed value, and the second 2. Keeping both gives 1 at subscription plus all four sets.
  const std::vector<Case> cases{
      {"all defaults", {.queue = nullptr}, {2, 3}},
      {"keep initial", {.skipInitial = false, .queue = nullptr}, {1, 2, 3}},
      {"keep duplicates", {.dropDuplicates = false, .queue = nullptr}, {1, 2, 2, 3}},
      {"keep both", {.dropDuplicates = false, .skipInitial = false, .queue = nullptr}, {1, 1, 2, 2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Published<int> value{1};
    std::vector<int> seen;
    auto token = value.subscribe([&](const int& v) { seen.push_back(v); }, c.options);
    for (int v : {1, 2, 2, 3}) value.set(v);
    EXPECT_EQ(seen, c.expected);
  }
}

TEST_F(PublishedTest, CancelledSubscriptionGetsNothingAlreadyQueued) {
  Published<int> value{0};
  std::vector<int> seen;
  auto token = value.subscribe([&](const int& v) { seen.push_back(v); }, {.queue = &main});
  value.set(1);
  // Cancelling after set(1) was queued must stop that queued delivery too.
  token.cancel();
  value.set(2);
  loop.runPending();
  EXPECT_TRUE(seen.empty());
}

TEST_F(PublishedTest, QueuedDeliveryOutlivesThePublishedValue) {
  std::vector<int> seen;
  Subscription token;
  {
    Published<int> value{0};
    // A default-built Subscription can be assigned a live one and outlive the Published that made
    // it.
    token = value.subscribe([&](const int& v) { seen.push_back(v); }, {.queue = &main});
    value.set(7);
  }
  loop.runPending();
  // The queued delivery still carries 7 after the value was destroyed.
  EXPECT_EQ(seen, std::vector<int>{7});
  token.cancel();  // after the value is gone
}

struct Opaque {
  int n = 0;  // no operator==: duplicates cannot be told apart
};

TEST_F(PublishedTest, TypesWithoutEqualityAnnounceEverySet) {
  Published<Opaque> value;
  int calls = 0;
  // With no equality to compare, two identical sets give two calls.
  auto token = value.subscribe([&](const Opaque&) { ++calls; }, {.queue = nullptr});
  value.set(Opaque{});
  value.set(Opaque{});
  EXPECT_EQ(calls, 2);
}

class SwitchModel : public ObservableObject {
 public:
  // Passing this ties each Published to the owning object, so its real changes fire
  // objectWillChange.
  Published<bool> enabled{this, false};
  Published<std::string> current{this, "ABC"};
};

TEST_F(PublishedTest, ObservableObjectAnnouncesRealChangesAndCoalescesQueuedOnes) {
  auto model = std::make_shared<SwitchModel>();
  int rebuilds = 0;
  std::vector<std::string> readSynchronously;
  auto view = model->objectWillChange().subscribe([&] { ++rebuilds; }, &main);
  // At each announcement the synchronous subscriber records current: "ABC" for the enabled change
  // and "Korean" for the current change.
  auto sync = model->objectWillChange().subscribe([&] { readSynchronously.push_back(model->current); }, nullptr);

  model->enabled = true;
  model->current = "Korean";
  model->current = "Korean";  // no change, no announcement
  EXPECT_EQ(readSynchronously, (std::vector<std::string>{"ABC", "Korean"}));
  loop.runPending();
  // Three assignments hold two real changes, and they give one queued call.
  EXPECT_EQ(rebuilds, 1);  // one rebuild for the burst

  model->enabled = false;
  loop.runPending();
  EXPECT_EQ(rebuilds, 2);
  // After cancel, later changes reach the view subscriber no more.
  view.cancel();
  model->enabled = true;
  loop.runPending();
  EXPECT_EQ(rebuilds, 2);
}

TEST_F(PublishedTest, ChangeMadeByAQueuedCallbackIsAnnouncedAgain) {
  SwitchModel model;
  int calls = 0;
  auto token = model.objectWillChange().subscribe(
      [&] {
        // Only the first call flips enabled. That change must queue a second announcement, which
        // the second runPending delivers, and that call changes nothing more.
        if (++calls == 1) model.enabled = !model.enabled.get();
      },
      &main);
  model.enabled = true;
  loop.runPending();
  loop.runPending();
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace platform
