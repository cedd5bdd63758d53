#pragma once
// Serial dispatch queues.
//
// A background queue owns one worker thread running a run loop of its own:
// jobs run one at a time, in the order they were submitted, on that thread.
// A queue can also be bound to an existing run loop; a program's main queue
// is bound to its main loop (both owned by its composition root), so its jobs
// run on the main thread between the loop's other work (in the common modes),
// and its delayed jobs are one-shot timers on that loop. A queue bound to a
// loop over a ManualClock is therefore driven by that clock:
// `asyncAfter(300, ...)` runs when the loop's virtual time reaches it,
// without sleeping.
//
// Links. Whatever uses a queue it does not own (the main queue, above all)
// keeps a WeakDispatchQueue: once the queue is gone, what it submits through
// the link is dropped, so nothing reaches a queue that went before it.
//
// Destruction of a background queue waits for the job in progress and for
// every job already submitted with `async` (in order), then joins the worker.
// Delayed jobs that are not yet due are discarded, and so are jobs that the
// drained jobs submit to the same queue. A bound queue owns no thread and
// discards nothing: its work stays on the loop.
//
// Owners. A queue's owner destroys it from another thread, which joins the
// worker; so a job that holds the owner (a locked weak reference) must never
// be the one to let go of it last. Only a queue let go of on purpose by its
// own last job (so that nobody waits for work in hand, such as a network
// check at quit) is destroyed from its own thread: that does not wait, the
// jobs already submitted still run, and the worker then ends on its own,
// touching nothing of the queue.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Foundation/RunLoop.h"

namespace platform {

// A job that can be cancelled until it starts. Cancelling also removes any
// pending `asyncAfter` timer that would run it.
class WorkItem {
 public:
  explicit WorkItem(std::function<void()> block) : block_(std::move(block)) {}
  static std::shared_ptr<WorkItem> make(std::function<void()> block) {
    return std::make_shared<WorkItem>(std::move(block));
  }
  WorkItem(const WorkItem&) = delete;
  WorkItem& operator=(const WorkItem&) = delete;

  // Any thread. A cancelled item never starts; one already running finishes.
  void cancel();
  bool isCancelled() const { return cancelled_.load(); }
  // Runs the block on the calling thread unless the item was cancelled.
  void perform();

 private:
  friend class DispatchQueue;
  void attach(const std::shared_ptr<Timer>& timer);

  std::function<void()> block_;
  std::atomic<bool> cancelled_{false};
  std::mutex mutex_;
  std::vector<std::weak_ptr<Timer>> timers_;
};

class DispatchQueue {
 public:
  // A serial background queue with its own worker thread (named after the
  // label, as far as the system allows).
  explicit DispatchQueue(std::string label);
  // A queue whose jobs run on `loop`'s main queue; once the loop is gone it
  // takes nothing.
  DispatchQueue(std::string label, WeakRunLoop loop);
  ~DispatchQueue();
  DispatchQueue(const DispatchQueue&) = delete;
  DispatchQueue& operator=(const DispatchQueue&) = delete;

  const std::string& label() const;
  // True when called from a job of this queue (for a bound queue: on the
  // loop's thread).
  bool isCurrent() const;
  WeakRunLoop runLoop() const;

  // All of these are safe from any thread.
  void async(std::function<void()> job);
  void async(const std::shared_ptr<WorkItem>& item);
  // Runs the job `seconds` from now on the queue's clock; delayed jobs take
  // their turn after the jobs already waiting when they come due.
  void asyncAfter(double seconds, std::function<void()> job);
  void asyncAfter(double seconds, const std::shared_ptr<WorkItem>& item);
  // Runs the job on the queue and waits for it; an exception it throws is
  // rethrown here. Throws std::logic_error when called from the queue itself
  // (that would wait forever). Syncing onto a bound queue needs its loop to be
  // running on its own thread. Answers whether the job ran: false when the
  // queue's loop went before it ran, and the call returned without it.
  //
  //   int count = 0;
  //   if (!queue.sync([&] { count = store.count(); })) return std::nullopt;  // count was never set
  [[nodiscard]] bool sync(const std::function<void()>& job);

  struct State;

 private:
  friend class WeakDispatchQueue;
  // What the queue's links share, and lose when the queue goes.
  std::shared_ptr<const State> state_;
  std::thread worker_;
};

// A queue as something that uses it without owning it keeps it: the main
// queue in a service, a controller or a scheduler. It keeps nothing of the
// queue alive. While the queue lives, each call is the queue's own; once it
// is gone, or its loop is, (or for a link to no queue) a job is dropped,
// sync() returns false without it and isCurrent() answers false. Made from
// the queue (a pointer may be null: a link to none) and copied freely; any
// thread.
//
// As with WeakRunLoop, a link to no queue and a link whose queue went are two
// things: whatever needs a queue refuses a null link when it is made, and is
// inert over one that went; and a null link says "none" where a queue is
// optional (a subscription delivered synchronously).
class WeakDispatchQueue {
 public:
  WeakDispatchQueue() = default;
  // NOLINTBEGIN(google-explicit-constructor): handed the queue wherever a link is taken
  WeakDispatchQueue(DispatchQueue& queue);
  WeakDispatchQueue(DispatchQueue* queue);
  // NOLINTEND(google-explicit-constructor)

  // True for a link to no queue (made empty, or from a null pointer); a
  // link whose queue went is not null.
  bool isNull() const;
  // True once the queue or its loop is gone, and for a link to no queue.
  bool expired() const;

  bool isCurrent() const;
  // The loop the queue's jobs run on; once the queue is gone, a link whose
  // loop went (for a link to no queue, a link to no loop).
  WeakRunLoop runLoop() const;
  void async(std::function<void()> job) const;
  void async(const std::shared_ptr<WorkItem>& item) const;
  void asyncAfter(double seconds, std::function<void()> job) const;
  void asyncAfter(double seconds, const std::shared_ptr<WorkItem>& item) const;
  // As DispatchQueue::sync; false also once the queue is gone.
  [[nodiscard]] bool sync(const std::function<void()>& job) const;

 private:
  std::weak_ptr<const DispatchQueue::State> state_;
};

}  // namespace platform
