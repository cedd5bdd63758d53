#include "Platform/Foundation/DispatchQueue.h"

#include <pthread.h>

#include <future>
#include <memory>
#include <stdexcept>

namespace platform {

// MARK: WorkItem

void WorkItem::cancel() {
  cancelled_.store(true);
  std::vector<std::weak_ptr<Timer>> timers;
  {
    std::lock_guard lock(mutex_);
    timers.swap(timers_);
  }
  for (const auto& weak : timers) {
    if (auto timer = weak.lock()) timer->invalidate();
  }
}

void WorkItem::perform() {
  if (!cancelled_.load() && block_) block_();
}

void WorkItem::attach(const std::shared_ptr<Timer>& timer) {
  std::lock_guard lock(mutex_);
  std::erase_if(timers_, [](const auto& weak) { return weak.expired(); });
  timers_.push_back(timer);
}

// MARK: DispatchQueue

DispatchQueue::DispatchQueue(std::string label) : label_(std::move(label)) {
  // The loop is made here and bound by the worker, so the queue takes jobs
  // at once instead of waiting for its thread to be scheduled (a dozen
  // queues start with the app). The worker shares the loop, so a worker
  // left running by a queue destroyed from its own job never touches the
  // queue again.
  auto loop = std::make_shared<RunLoop>(RunLoop::Unbound{});
  loop_ = loop.get();
  worker_ = std::thread([loop = std::move(loop), name = label_.substr(0, 15)] {
    pthread_setname_np(pthread_self(), name.c_str());
    loop->bindToCurrentThread();
    loop->run();
  });
}

DispatchQueue::DispatchQueue(std::string label, RunLoop& loop) : label_(std::move(label)), loop_(&loop) {}

DispatchQueue::~DispatchQueue() {
  if (!worker_.joinable()) return;
  // Posted last, so every job submitted before this point runs first.
  RunLoop* loop = loop_;
  loop->post([loop] { loop->stop(); });
  if (worker_.get_id() == std::this_thread::get_id()) {
    worker_.detach();
  } else {
    worker_.join();
  }
}

bool DispatchQueue::isCurrent() const { return loop_->isCurrent(); }

void DispatchQueue::async(std::function<void()> job) { loop_->post(std::move(job)); }

void DispatchQueue::async(const std::shared_ptr<WorkItem>& item) {
  if (!item) return;
  loop_->post([item] { item->perform(); });
}

void DispatchQueue::asyncAfter(double seconds, std::function<void()> job) {
  asyncAfter(seconds, WorkItem::make(std::move(job)));
}

void DispatchQueue::asyncAfter(double seconds, const std::shared_ptr<WorkItem>& item) {
  if (!item || item->isCancelled()) return;
  RunLoop* loop = loop_;
  auto schedule = [loop, seconds, item] {
    if (item->isCancelled()) return;
    auto timer = loop->addTimer(
        seconds, false, [item] { item->perform(); }, RunLoop::commonModes);
    item->attach(timer);
  };
  // A virtual clock is only read and moved on its loop's thread.
  if (loop->usesManualClock() && !loop->isCurrent()) {
    loop->post(std::move(schedule));
  } else {
    schedule();
  }
}

void DispatchQueue::sync(const std::function<void()>& job) {
  if (isCurrent()) throw std::logic_error("sync onto the current queue \"" + label_ + "\" would never return");
  std::promise<void> done;
  auto finished = done.get_future();
  loop_->post([&job, &done] {
    try {
      job();
      done.set_value();
    } catch (...) {
      done.set_exception(std::current_exception());
    }
  });
  finished.get();
}

}  // namespace platform
