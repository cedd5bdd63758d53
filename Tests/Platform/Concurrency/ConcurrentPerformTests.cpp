#include "Platform/Concurrency/ConcurrentPerform.h"

#include <pthread.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(ConcurrentPerformTests, RunsEveryIterationOnceAlsoFromSeveralCallers) {
  EXPECT_GE(activeProcessorCount(), 1);
  concurrentPerform(0, [](std::size_t) { FAIL(); });
  std::vector<std::thread> callers;
  std::vector<std::vector<std::atomic<int>>> counts(4);
  for (auto& c : counts) c = std::vector<std::atomic<int>>(37);
  for (std::size_t k = 0; k < counts.size(); ++k) {
    callers.emplace_back([&, k] {
      for (int round = 0; round < 20; ++round) concurrentPerform(37, [&](std::size_t i) { ++counts[k][i]; });
    });
  }
  for (auto& t : callers) t.join();
  for (const auto& c : counts) {
    for (const auto& n : c) EXPECT_EQ(n.load(), 20);
  }
}

// Threads start with their creator's name, and tests (and crash reports)
// tell threads apart by name: the pool's first caller must not lend its own.
// Each of the two iterations waits for the other to start, so with a pool
// at least one of them runs on a pool thread, however busy the machine;
// the caller may run the other, or the pool both.
TEST(ConcurrentPerformTests, ThePoolsThreadsHaveTheirOwnName) {
  const bool pooled = activeProcessorCount() > 1;
  std::mutex lock;
  std::condition_variable started;
  std::set<std::string> names;
  std::size_t running = 0;
  std::thread caller([&] {
    pthread_setname_np(pthread_self(), "test.caller");
    concurrentPerform(2, [&](std::size_t) {
      char name[16] = {};
      pthread_getname_np(pthread_self(), name, sizeof name);
      std::unique_lock guard(lock);
      names.insert(name);
      ++running;
      started.notify_all();
      // The bound only guards against a hang.
      if (pooled) started.wait_for(guard, std::chrono::seconds(30), [&] { return running == 2; });
    });
  });
  caller.join();
  if (pooled) {
    EXPECT_TRUE(names.count("pommelbox.pool")) << testing::PrintToString(names);
    names.erase("pommelbox.pool");
    for (const std::string& name : names) EXPECT_EQ(name, "test.caller");
  } else {
    EXPECT_EQ(names, std::set<std::string>{"test.caller"});
  }
}

}  // namespace
}  // namespace platform
