#include "Platform/Concurrency/ConcurrentPerform.h"

#include <pthread.h>
#include <sched.h>
#include <atomic>
#include <chrono>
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

// Waking a sleeping thread takes tens of microseconds on a quiet machine and
// up to a millisecond on a busy or virtual one, longer than a whole slice of
// most jobs. So a worker that ran a job watches for the next one for a
// millisecond before it sleeps: the calls of one burst (a search's regions,
// or searches typed in quick succession) find the workers already running.
constexpr auto kWatch = std::chrono::milliseconds(1);

class Pool {
 public:
  static Pool& shared() {
    // Never destroyed: the workers live as long as the process.
    static Pool* pool = new Pool(activeProcessorCount() - 1);
    return *pool;
  }

  void perform(std::size_t iterations, const std::function<void(std::size_t)>& body) {
    if (iterations == 1 || workers_ == 0) {
      for (std::size_t i = 0; i < iterations; ++i) body(i);
      return;
    }
    auto job = std::make_shared<Job>();
    job->body = &body;
    job->iterations = iterations;
    int sleeping = 0;
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(job);
      posted_.fetch_add(1, std::memory_order_release);
      sleeping = sleeping_;
    }
    // Watching workers see the count change; only sleepers need a call.
    const auto helpers = static_cast<int>(std::min<std::size_t>(iterations - 1, static_cast<std::size_t>(workers_)));
    for (int i = 0; i < std::min(sleeping, helpers); ++i) available_.notify_one();
    runIterations(*job);
    std::unique_lock lock(mutex_);
    job->finished.wait(lock, [&] { return job->done == job->iterations; });
  }

 private:
  explicit Pool(int workers) : workers_(workers < 0 ? 0 : workers) {
    for (int i = 0; i < workers_; ++i) {
      std::thread([this] {
        // A thread starts with its creator's name; the pool's serve everyone.
        pthread_setname_np(pthread_self(), "pommelbox.pool");
        workerLoop();
      }).detach();
    }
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

  // The front job with iterations left, dropping finished ones; the mutex
  // must be held.
  std::shared_ptr<Job> frontJob() {
    while (!jobs_.empty() && jobs_.front()->next.load() >= jobs_.front()->iterations) jobs_.pop_front();
    return jobs_.empty() ? nullptr : jobs_.front();
  }

  void workerLoop() {
    std::uint64_t seen = posted_.load(std::memory_order_acquire);
    for (;;) {
      const auto until = std::chrono::steady_clock::now() + kWatch;
      while (posted_.load(std::memory_order_acquire) == seen && std::chrono::steady_clock::now() < until) {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
      }
      std::shared_ptr<Job> job;
      {
        std::unique_lock lock(mutex_);
        job = frontJob();
        if (!job) {
          ++sleeping_;
          available_.wait(lock, [&] { return (job = frontJob()) != nullptr; });
          --sleeping_;
        }
        seen = posted_.load(std::memory_order_acquire);
      }
      runIterations(*job);
    }
  }

  const int workers_;
  std::mutex mutex_;
  std::condition_variable available_;
  std::deque<std::shared_ptr<Job>> jobs_;
  std::atomic<std::uint64_t> posted_{0};
  int sleeping_ = 0;  // guarded by mutex_
};

}  // namespace

void concurrentPerform(std::size_t iterations, const std::function<void(std::size_t)>& body) {
  if (iterations == 0) return;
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
