#pragma once
// Jobs held until the test runs them, on the test's thread: a serial
// background queue that a test steps through by hand. Any thread may submit.

#include <deque>
#include <functional>
#include <mutex>

namespace testing_support {

class ManualQueue {
 public:
  using Scheduler = std::function<void(std::function<void()>)>;

  Scheduler scheduler() {
    return [this](std::function<void()> job) {
      std::lock_guard guard(lock_);
      jobs_.push_back(std::move(job));
    };
  }
  bool runOne() {
    std::function<void()> job;
    {
      std::lock_guard guard(lock_);
      if (jobs_.empty()) return false;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
    return true;
  }
  void runAll() {
    while (runOne()) {}
  }
  std::size_t size() {
    std::lock_guard guard(lock_);
    return jobs_.size();
  }

 private:
  std::mutex lock_;
  std::deque<std::function<void()>> jobs_;
};

}  // namespace testing_support
