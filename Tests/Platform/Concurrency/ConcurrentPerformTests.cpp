#include "Platform/Concurrency/ConcurrentPerform.h"

#include <pthread.h>
#include <atomic>
#include <chrono>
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
TEST(ConcurrentPerformTests, ThePoolsThreadsHaveTheirOwnName) {
  std::mutex lock;
  std::set<std::string> names;
  std::thread caller([&] {
    pthread_setname_np(pthread_self(), "pommelbox.caller");
    for (int round = 0; round < 20 && names.size() < 2; ++round) {
      concurrentPerform(64, [&](std::size_t) {
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        std::lock_guard guard(lock);
        names.insert(name);
      });
    }
  });
  caller.join();
  if (activeProcessorCount() > 1) {
    EXPECT_TRUE(names.count("pommelbox.pool")) << testing::PrintToString(names);
  }
  names.erase("pommelbox.caller");
  for (const std::string& name : names) EXPECT_NE(name, "pommelbox.caller");
}

}  // namespace
}  // namespace platform
