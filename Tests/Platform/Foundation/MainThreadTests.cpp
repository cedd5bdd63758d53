/*
 * Checks the main-thread contract of Published, Setting and the change signal. While a
 * MainThreadBinding is alive, calling any of them from a thread with no binding ends the process
 * with a message that names the call, and the bound thread may use them freely. With no binding
 * alive every thread counts as main, and a thread holding its own binding counts as main alongside
 * the first. The fixture skips every test when mainThreadChecked is false.
 */
#include "Platform/Foundation/MainThread.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "Platform/Foundation/Defaults.h"
#include "Platform/Foundation/Published.h"
#include "Platform/Foundation/Setting.h"

namespace platform {
namespace {

// A model of the usual shape: a published value and a setting.
class Model : public ObservableObject {
 public:
  explicit Model(const std::shared_ptr<DefaultsDomain>& defaults)
      : setting(this, defaults, {.key = "sample.level", .defaultValue = 1}) {}
  Published<int> value{this, 1};
  Setting<int> setting;
};

// Runs call on a new thread and waits for it, so the call happens on a thread that holds no
// binding.
void onAnotherThread(const std::function<void()>& call) { std::thread(call).join(); }

struct OffThreadCall {
  const char* contract;  // what the message names
  std::function<void(Model&)> call;
};

// One table drives the death test, the main-thread test and the unbound test, so every entry is
// checked all three ways.
const OffThreadCall offThreadCalls[] = {
    {"Published::set", [](Model& m) { m.value.set(2); }},
    {"Published::get", [](Model& m) { (void)m.value.get(); }},
    {"ChangeSignal::send", [](Model& m) { m.objectWillChange().send(); }},
    {"Setting::set", [](Model& m) { (void)m.setting.set(2); }},
    {"Setting::get", [](Model& m) { (void)m.setting.get(); }},
};

class MainThreadCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!mainThreadChecked) GTEST_SKIP() << "built without main-thread checks";
    // The threadsafe style re-runs the test binary for each death test instead of forking the
    // running process, which matters because these tests start threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }

  // The fixture member is built before the test body creates its binding, so each test starts with
  // a fresh model.
  Model model{DefaultsDomain::ephemeral("net.pommelfield.tests.mainthread")};
};

TEST_F(MainThreadCheck, AnOffThreadCallStopsTheProgramAndNamesTheContract) {
  const MainThreadBinding main;
  for (const OffThreadCall& c : offThreadCalls) {
    SCOPED_TRACE(c.contract);
    // The expected text is a pattern; the contract names hold only letters and colons, which match
    // themselves.
    EXPECT_DEATH(onAnotherThread([&] { c.call(model); }),
                 std::string("main-thread check: ") + c.contract + " is used on the main thread only");
  }
}

TEST_F(MainThreadCheck, TheSameCallsPassOnTheMainThread) {
  const MainThreadBinding main;
  for (const OffThreadCall& c : offThreadCalls) c.call(model);
  // The set calls in the table wrote 2, so both reads see 2 after the loop.
  EXPECT_EQ(model.value.get(), 2);
  EXPECT_EQ(model.setting.get(), 2);
}

TEST_F(MainThreadCheck, EveryThreadPassesWhileNoneIsBound) {
  { const MainThreadBinding gone; }
  EXPECT_TRUE(isOnMainThread());
  onAnotherThread([&] {
    EXPECT_TRUE(isOnMainThread());
    for (const OffThreadCall& c : offThreadCalls) c.call(model);
  });
  // join orders the other thread's write before this read, so the test thread sees 2.
  EXPECT_EQ(model.value.get(), 2);
}

// Two programs in one process, each bound on its own thread: both are main
// threads, and a third thread is neither.
TEST_F(MainThreadCheck, EachBoundThreadIsAMainThread) {
  const MainThreadBinding main;
  bool otherBound = false;
  bool thirdPasses = true;
  std::thread other([&] {
    const MainThreadBinding second;
    // other holds its own binding, so it counts as main while the test thread's binding is still
    // alive.
    otherBound = isOnMainThread();
    onAnotherThread([&] { thirdPasses = isOnMainThread(); });
  });
  other.join();
  EXPECT_TRUE(otherBound);
  // The thread started from other holds no binding, so it is not main even though two bindings
  // exist.
  EXPECT_FALSE(thirdPasses);
  EXPECT_TRUE(isOnMainThread());
}

}  // namespace
}  // namespace platform
