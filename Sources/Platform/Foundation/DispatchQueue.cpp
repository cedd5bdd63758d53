#include "Platform/Foundation/DispatchQueue.h"

#include <pthread.h>

#include <exception>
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

struct DispatchQueue::State {
  std::string label;
  // The worker's own loop, or the loop the queue is bound to.
  WeakRunLoop loop;

  bool isCurrent() const { return loop.isCurrent(); }

  void async(std::function<void()> job) const { loop.post(std::move(job)); }

  void async(const std::shared_ptr<WorkItem>& item) const {
    if (!item) return;
    loop.post([item] { item->perform(); });
  }

  void asyncAfter(double seconds, const std::shared_ptr<WorkItem>& item) const {
    if (!item || item->isCancelled()) return;
    auto schedule = [loop = loop, seconds, item] {
      if (item->isCancelled()) return;
      auto timer = loop.addTimer(
          seconds, false, [item] { item->perform(); }, RunLoop::commonModes);
      item->attach(timer);
    };
    // A virtual clock is only read and moved on its loop's thread.
    if (loop.usesManualClock() && !loop.isCurrent()) {
      loop.post(std::move(schedule));
    } else {
      schedule();
    }
  }

  bool sync(const std::function<void()>& job) const {
    if (isCurrent()) throw std::logic_error("sync onto the current queue \"" + label + "\" would never return");
    // Only the job holds the promise: a loop that goes before running it
    // drops the job, which breaks the promise, rather than leaving this call
    // waiting. What the job throws travels beside the promise, so that a
    // broken promise says one thing only. The job reaches this frame only
    // while the call waits for it.
    std::promise<void> promise;
    auto finished = promise.get_future();
    std::exception_ptr thrown;
    loop.post([&job, &thrown, done = std::make_shared<std::promise<void>>(std::move(promise))] {
      try {
        job();
      } catch (...) {
        thrown = std::current_exception();
      }
      done->set_value();
    });
    try {
      finished.get();
    } catch (const std::future_error&) {
      return false;
    }
    if (thrown) std::rethrow_exception(thrown);
    return true;
  }
};

DispatchQueue::DispatchQueue(std::string label) {
  // The loop is made here and bound by the worker, so the queue takes jobs
  // at once instead of waiting for its thread to be scheduled (a dozen
  // queues start with the app). The worker owns the loop, so a worker left
  // running by a queue destroyed from its own job never touches the queue
  // again.
  auto loop = std::make_shared<RunLoop>(RunLoop::Unbound{});
  state_ = std::make_shared<const State>(State{std::move(label), WeakRunLoop(*loop)});
  worker_ = std::thread([loop = std::move(loop), name = state_->label.substr(0, 15)] {
    pthread_setname_np(pthread_self(), name.c_str());
    loop->bindToCurrentThread();
    loop->run();
  });
}

DispatchQueue::DispatchQueue(std::string label, WeakRunLoop loop)
    : state_(std::make_shared<const State>(State{std::move(label), loop})) {}

DispatchQueue::~DispatchQueue() {
  if (!worker_.joinable()) return;
  // Posted last, so every job submitted before this point runs first.
  const WeakRunLoop loop = state_->loop;
  loop.post([loop] { loop.stop(); });
  if (worker_.get_id() == std::this_thread::get_id()) {
    worker_.detach();
  } else {
    worker_.join();
  }
}

const std::string& DispatchQueue::label() const { return state_->label; }

bool DispatchQueue::isCurrent() const { return state_->isCurrent(); }

WeakRunLoop DispatchQueue::runLoop() const { return state_->loop; }

void DispatchQueue::async(std::function<void()> job) { state_->async(std::move(job)); }

void DispatchQueue::async(const std::shared_ptr<WorkItem>& item) { state_->async(item); }

void DispatchQueue::asyncAfter(double seconds, std::function<void()> job) {
  state_->asyncAfter(seconds, WorkItem::make(std::move(job)));
}

void DispatchQueue::asyncAfter(double seconds, const std::shared_ptr<WorkItem>& item) {
  state_->asyncAfter(seconds, item);
}

// A sync in progress holds what it syncs through, so that the queue let go
// while it waits ends the wait rather than the state under it.
bool DispatchQueue::sync(const std::function<void()>& job) {
  const auto state = state_;
  return state->sync(job);
}

// MARK: WeakDispatchQueue

WeakDispatchQueue::WeakDispatchQueue(DispatchQueue& queue) : state_(queue.state_) {}

WeakDispatchQueue::WeakDispatchQueue(DispatchQueue* queue) {
  if (queue != nullptr) state_ = queue->state_;
}

bool WeakDispatchQueue::isNull() const {
  // Only a link made over no queue shares no owner with an empty one.
  using Link = std::weak_ptr<const DispatchQueue::State>;
  return !state_.owner_before(Link()) && !Link().owner_before(state_);
}

bool WeakDispatchQueue::expired() const {
  const auto state = state_.lock();
  return !state || state->loop.expired();
}

bool WeakDispatchQueue::isCurrent() const {
  const auto state = state_.lock();
  return state && state->isCurrent();
}

WeakRunLoop WeakDispatchQueue::runLoop() const {
  if (const auto state = state_.lock()) return state->loop;
  return isNull() ? WeakRunLoop() : WeakRunLoop::gone();
}

void WeakDispatchQueue::async(std::function<void()> job) const {
  if (const auto state = state_.lock()) state->async(std::move(job));
}

void WeakDispatchQueue::async(const std::shared_ptr<WorkItem>& item) const {
  if (const auto state = state_.lock()) state->async(item);
}

void WeakDispatchQueue::asyncAfter(double seconds, std::function<void()> job) const {
  if (const auto state = state_.lock()) state->asyncAfter(seconds, WorkItem::make(std::move(job)));
}

void WeakDispatchQueue::asyncAfter(double seconds, const std::shared_ptr<WorkItem>& item) const {
  if (const auto state = state_.lock()) state->asyncAfter(seconds, item);
}

bool WeakDispatchQueue::sync(const std::function<void()>& job) const {
  const auto state = state_.lock();
  return state && state->sync(job);
}

}  // namespace platform
