#include "Platform/Concurrency/ConcurrentPerform.h"

#include <atomic>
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

}  // namespace
}  // namespace platform
