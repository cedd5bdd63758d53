/*
 * Observers live as shared entries in a mutex-guarded list inside a Core that the centre owns and
 * hands, together with the entry, to observerRemoval for the returned token. A post copies the
 * matching entries while holding the lock and calls them after releasing it. Each entry's active
 * flag is read just before every call, whether that call is direct or queued.
 */
#include "Platform/Foundation/NotificationCenter.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "Platform/Foundation/DispatchQueue.h"

namespace platform {

struct NotificationCenter::Entry {
  std::string name;
  const void* object = nullptr;
  WeakDispatchQueue queue;  // null: on the posting thread
  NotificationCenter::Observer observer;
  // Cleared by the centre's destructor; a job already queued for this entry sees the cleared flag
  // and calls nothing.
  std::atomic<bool> active{true};

  // An empty name and a null object act as wildcards: ("", null) matches every notification, while
  // ("X", p) matches only "X" sent by p.
  bool matches(const Notification& n) const {
    return (name.empty() || name == n.name) && (object == nullptr || object == n.object);
  }
};

struct NotificationCenter::Core {
  std::mutex mutex;
  std::vector<std::shared_ptr<Entry>> entries;
};

NotificationCenter::NotificationCenter() : core_(std::make_shared<Core>()) {}

NotificationCenter::~NotificationCenter() {
  // Declared before the lock, so the entries' last references, and whatever their observers
  // capture, are released after the mutex is unlocked.
  std::vector<std::shared_ptr<Entry>> entries;
  std::lock_guard lock(core_->mutex);
  entries.swap(core_->entries);
  for (const auto& e : entries) e->active = false;
}

Subscription NotificationCenter::addObserver(std::string name, const void* object, Observer observer) {
  return addObserver(std::move(name), object, WeakDispatchQueue(), std::move(observer));
}

Subscription NotificationCenter::addObserver(std::string name, const void* object, WeakDispatchQueue queue,
                                             Observer observer) {
  auto entry = std::make_shared<Entry>();
  entry->name = std::move(name);
  entry->object = object;
  entry->queue = queue;
  entry->observer = std::move(observer);
  {
    std::lock_guard lock(core_->mutex);
    core_->entries.push_back(entry);
  }
  return observerRemoval(core_, &Core::entries, entry);
}

void NotificationCenter::post(const Notification& notification) {
  // Matching happens under the lock and calls happen outside it, so an observer may add observers,
  // remove them or post without deadlocking.
  std::vector<std::shared_ptr<Entry>> matching;
  {
    std::lock_guard lock(core_->mutex);
    for (const auto& e : core_->entries) {
      if (e->matches(notification)) matching.push_back(e);
    }
  }
  for (const auto& e : matching) {
    if (!e->queue.isNull()) {
      // The job holds the entry and its own copy, since the caller's notification may be gone
      // before the queue runs the job.
      e->queue.async([e, copy = notification] {
        if (e->active) e->observer(copy);
      });
    } else if (e->active) {
      e->observer(notification);
    }
  }
}

void NotificationCenter::post(std::string name, const void* object, std::optional<PlistValue::Dictionary> userInfo) {
  post(Notification{std::move(name), object, std::move(userInfo)});
}

}  // namespace platform
