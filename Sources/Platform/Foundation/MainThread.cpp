#include "Platform/Foundation/MainThread.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace platform {

namespace {

struct MainThreads {
  std::mutex mutex;
  std::vector<std::thread::id> threads;  // one entry per binding
  // How many bindings there are, read without the lock: a program or test
  // with no root asks nothing more.
  std::atomic<std::size_t> count{0};
};

MainThreads& mainThreads() {
  // Never destroyed: objects destroyed at exit may still check.
  static MainThreads* const threads = new MainThreads;
  return *threads;
}

}  // namespace

MainThreadBinding::MainThreadBinding() : thread_(std::this_thread::get_id()) {
  MainThreads& main = mainThreads();
  std::lock_guard lock(main.mutex);
  main.threads.push_back(thread_);
  main.count.store(main.threads.size());
}

MainThreadBinding::~MainThreadBinding() {
  MainThreads& main = mainThreads();
  std::lock_guard lock(main.mutex);
  if (const auto it = std::find(main.threads.begin(), main.threads.end(), thread_); it != main.threads.end())
    main.threads.erase(it);
  main.count.store(main.threads.size());
}

bool isOnMainThread() {
  MainThreads& main = mainThreads();
  if (main.count.load() == 0) return true;
  std::lock_guard lock(main.mutex);
  return main.threads.empty() ||
         std::find(main.threads.begin(), main.threads.end(), std::this_thread::get_id()) != main.threads.end();
}

namespace detail {

void mainThreadContractBroken(const char* contract) {
  std::fprintf(stderr, "main-thread check: %s is used on the main thread only, and was called on another thread\n",
               contract);
  std::fflush(stderr);
  std::abort();
}

}  // namespace detail

}  // namespace platform
