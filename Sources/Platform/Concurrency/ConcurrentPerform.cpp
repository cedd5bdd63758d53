#include "Platform/Concurrency/ConcurrentPerform.h"

#include <sched.h>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace platform {
namespace {

struct Job {
  const std::function<void(std::size_t)>* body = nullptr;
  std::size_t iterations = 0;
  std::atomic<std::size_t> next{0};
  std::size_t done = 0;  // guarded by the pool's mutex
  std::condition_variable finished;
};

class Pool {
 public:
  static Pool& shared() {
    // Never destroyed: the workers live as long as the process.
    static Pool* pool = new Pool(activeProcessorCount() - 1);
    return *pool;
  }

  void perform(std::size_t iterations, const std::function<void(std::size_t)>& body) {
    if (iterations == 0) return;
    if (iterations == 1 || workers_ == 0) {
      for (std::size_t i = 0; i < iterations; ++i) body(i);
      return;
    }
    auto job = std::make_shared<Job>();
    job->body = &body;
    job->iterations = iterations;
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(job);
    }
    available_.notify_all();
    runIterations(*job);
    std::unique_lock lock(mutex_);
    job->finished.wait(lock, [&] { return job->done == job->iterations; });
  }

 private:
  explicit Pool(int workers) : workers_(workers < 0 ? 0 : workers) {
    for (int i = 0; i < workers_; ++i) std::thread([this] { workerLoop(); }).detach();
  }

  void runIterations(Job& job) {
    std::size_t ran = 0;
    for (;;) {
      const std::size_t i = job.next.fetch_add(1);
      if (i >= job.iterations) break;
      (*job.body)(i);
      ++ran;
    }
    if (ran == 0) return;
    std::lock_guard lock(mutex_);
    job.done += ran;
    if (job.done == job.iterations) job.finished.notify_all();
  }

  void workerLoop() {
    for (;;) {
      std::shared_ptr<Job> job;
      {
        std::unique_lock lock(mutex_);
        available_.wait(lock, [&] {
          while (!jobs_.empty() && jobs_.front()->next.load() >= jobs_.front()->iterations) jobs_.pop_front();
          return !jobs_.empty();
        });
        job = jobs_.front();
      }
      runIterations(*job);
    }
  }

  const int workers_;
  std::mutex mutex_;
  std::condition_variable available_;
  std::deque<std::shared_ptr<Job>> jobs_;
};

}  // namespace

void concurrentPerform(std::size_t iterations, const std::function<void(std::size_t)>& body) {
  Pool::shared().perform(iterations, body);
}

int activeProcessorCount() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof(set), &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return n;
  }
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? static_cast<int>(n) : 1;
}

}  // namespace platform
