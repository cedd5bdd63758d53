/*
 * Implements ChangeSignal: subscribers live in a shared core guarded by its mutex, and send()
 * takes a snapshot of them on the main thread. Synchronous subscribers are called at once, while
 * queued ones get at most one waiting delivery each.
 */
#include "Platform/Foundation/Published.h"

namespace platform {

namespace {

struct SignalSubscriber {
  std::function<void()> callback;
  DeliveryQueue queue = nullptr;
  std::atomic<bool> active{true};
  std::atomic<bool> queued{false};  // a delivery waits on the queue
};

}  // namespace

struct ChangeSignal::Core {
  std::mutex mutex;
  std::vector<std::shared_ptr<SignalSubscriber>> subscribers;
};

ChangeSignal::ChangeSignal() : core_(std::make_shared<Core>()) {}

// Each subscriber is marked inactive, so a delivery already waiting on a queue, which holds its
// subscriber, skips the callback.
ChangeSignal::~ChangeSignal() {
  std::vector<std::shared_ptr<SignalSubscriber>> subscribers;
  std::lock_guard lock(core_->mutex);
  subscribers.swap(core_->subscribers);
  for (const auto& s : subscribers) s->active = false;
}

Subscription ChangeSignal::subscribe(std::function<void()> callback, DeliveryQueue queue) {
  auto s = std::make_shared<SignalSubscriber>();
  s->callback = std::move(callback);
  s->queue = queue;
  {
    std::lock_guard lock(core_->mutex);
    core_->subscribers.push_back(s);
  }
  return observerRemoval(core_, &Core::subscribers, s);
}

void ChangeSignal::send() {
  assertMainThread("ChangeSignal::send");
  std::vector<std::shared_ptr<SignalSubscriber>> subscribers;
  {
    std::lock_guard lock(core_->mutex);
    // Copied so that callbacks run without the lock, free to subscribe or cancel.
    subscribers = core_->subscribers;
  }
  for (const auto& s : subscribers) {
    if (!s->active) continue;
    if (s->queue.isSynchronous()) {
      s->callback();
    } else if (!s->queued.exchange(true)) {
      s->queue.deliver([s] {
        // Cleared first, so a change made by the callback itself is announced again.
        s->queued = false;
        if (s->active) s->callback();
      });
    }
  }
}

}  // namespace platform
