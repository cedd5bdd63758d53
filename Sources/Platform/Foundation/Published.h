#pragma once
// Observable state: `Published<T>` fields and the `ObservableObject` change
// signal that views subscribe to.
//
//   class BatteryModel : public platform::ObservableObject {
//    public:
//     platform::Published<int> level{this, 100};
//   };
//   auto token = model->level.subscribe([](const int& v) { ... }, {.queue = mainQueue});
//
// Defaults: a subscription skips the value current when it subscribes and
// drops values equal to the last one it saw; `SubscribeOptions` turns each
// off. Every subscription names where it is delivered: on a queue (the
// program's main queue, from its composition root, for model state) or, with
// `queue = nullptr`, synchronously on the thread that calls `set`. There is
// no process-wide main queue to fall back on, so two composition roots in
// one process never deliver onto each other's loops.
//
// Threads: a published value is read and set on the main thread, and an
// object's change signal is sent there (checked, MainThread.h).
// Subscribing and cancelling are safe from any thread; a queued delivery
// whose token is gone by the time it runs does nothing. Queued deliveries
// carry the value as it was set, in order.

#include <atomic>
#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/MainThread.h"
#include "Platform/Foundation/Subscription.h"

namespace platform {

// Where a subscription is delivered: a queue, or none (a null pointer or a
// link to no queue) for synchronous delivery. Deliberately not
// default-constructible, so that leaving it out of `SubscribeOptions` does
// not compile. The queue is held weakly: once it is gone, deliveries are
// dropped, never made synchronous.
class DeliveryQueue {
 public:
  // NOLINTBEGIN: implicit, so that `.queue = &main` and `.queue = nullptr` read naturally
  DeliveryQueue(DispatchQueue& queue) : queue_(queue) {}
  DeliveryQueue(DispatchQueue* queue) : queue_(queue) {}
  DeliveryQueue(WeakDispatchQueue queue) : queue_(queue) {}
  DeliveryQueue(std::nullptr_t) {}
  // NOLINTEND
  bool isSynchronous() const { return queue_.isNull(); }
  // Runs `job` where the deliveries go: at once when synchronous, else on
  // the queue while it lives.
  void deliver(std::function<void()> job) const {
    if (queue_.isNull()) {
      job();
    } else {
      queue_.async(std::move(job));
    }
  }

 private:
  WeakDispatchQueue queue_;  // null: synchronous
};

struct SubscribeOptions {
  bool dropDuplicates = true;  // no effect for types without operator==
  bool skipInitial = true;
  DeliveryQueue queue;  // required
};

// A signal without payload. Queued subscribers are coalesced: changes sent
// while a delivery is still waiting on the queue ride on that delivery, so a
// burst of changes causes one rebuild.
class ChangeSignal {
 public:
  ChangeSignal();
  ~ChangeSignal();
  ChangeSignal(const ChangeSignal&) = delete;
  ChangeSignal& operator=(const ChangeSignal&) = delete;

  // `queue` null: called synchronously on the sending thread.
  Subscription subscribe(std::function<void()> callback, DeliveryQueue queue);
  void send();

 private:
  struct Core;
  std::shared_ptr<Core> core_;
};

class ObservableObject {
 public:
  ObservableObject() = default;
  virtual ~ObservableObject() = default;
  ObservableObject(const ObservableObject&) = delete;
  ObservableObject& operator=(const ObservableObject&) = delete;

  // Sent whenever one of the object's published values changes (after the
  // new value is stored, so a synchronous subscriber reads it), or when the
  // object calls send() itself for state that is not published.
  ChangeSignal& objectWillChange() { return objectWillChange_; }

 private:
  ChangeSignal objectWillChange_;
};

template <class T>
class Published {
 public:
  using Callback = std::function<void(const T&)>;

  explicit Published(T initial = T{}) : value_(std::move(initial)) {}
  // A field of `owner`: every change also sends owner->objectWillChange().
  explicit Published(ObservableObject* owner, T initial = T{}) : value_(std::move(initial)), owner_(owner) {}
  Published(const Published&) = delete;
  Published& operator=(const Published&) = delete;

  const T& get() const {
    assertMainThread("Published::get");
    return value_;
  }
  operator const T&() const { return get(); }  // NOLINT(google-explicit-constructor): a field reads as its value

  // Stores and announces the value. Setting a value equal to the current one
  // does not send the owner's change signal.
  void set(T value) {
    assertMainThread("Published::set");
    bool changed = true;
    if constexpr (std::equality_comparable<T>) changed = !(value_ == value);
    value_ = std::move(value);
    if (owner_ != nullptr && changed) owner_->objectWillChange().send();

    std::vector<std::shared_ptr<Subscriber>> subscribers;
    {
      std::lock_guard lock(core_->mutex);
      subscribers = core_->subscribers;
    }
    for (const auto& s : subscribers) offer(s);
  }
  Published& operator=(T value) {
    set(std::move(value));
    return *this;
  }

  Subscription subscribe(Callback callback, SubscribeOptions options) {
    auto s = std::make_shared<Subscriber>();
    s->callback = std::move(callback);
    s->queue = options.queue;
    if constexpr (std::equality_comparable<T>) {
      if (options.dropDuplicates) s->last = value_;
    }
    {
      std::lock_guard lock(core_->mutex);
      core_->subscribers.push_back(s);
    }
    if (!options.skipInitial) deliver(s, value_);
    return observerRemoval(core_, &Core::subscribers, s);
  }

 private:
  struct Subscriber {
    Callback callback;
    DeliveryQueue queue = nullptr;
    std::optional<T> last;  // set when duplicates are dropped
    std::atomic<bool> active{true};
  };
  struct Core {
    std::mutex mutex;
    std::vector<std::shared_ptr<Subscriber>> subscribers;
  };

  void offer(const std::shared_ptr<Subscriber>& s) {
    if (!s->active) return;
    if constexpr (std::equality_comparable<T>) {
      if (s->last) {
        if (*s->last == value_) return;
        s->last = value_;
      }
    }
    deliver(s, value_);
  }

  static void deliver(const std::shared_ptr<Subscriber>& s, const T& value) {
    if (s->queue.isSynchronous()) {
      if (s->active) s->callback(value);
      return;
    }
    s->queue.deliver([s, value] {
      if (s->active) s->callback(value);
    });
  }

  T value_;
  ObservableObject* owner_ = nullptr;
  std::shared_ptr<Core> core_ = std::make_shared<Core>();
};

}  // namespace platform
