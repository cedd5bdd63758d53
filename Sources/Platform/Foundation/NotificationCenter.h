#pragma once
// In-process notifications by name.
//
// Threads: `post` delivers synchronously, on the posting thread, to every
// matching observer in the order they were added, unless an observer asked
// for a queue: it then receives a copy of the notification as a job on that
// queue (the program's main queue for "on the main queue"). Observers may be
// added and removed from any thread, also from inside a delivery; an observer
// removed during a post is not called after its token is gone.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/Subscription.h"

namespace platform {

struct Notification {
  std::string name;
  // The sender, compared by identity only; never dereferenced.
  const void* object = nullptr;
  std::optional<PlistValue::Dictionary> userInfo;

  bool operator==(const Notification&) const = default;
};

class NotificationCenter {
 public:
  // Posted to a program's own centre when the user sets the clock or the
  // time zone changes.
  static constexpr const char* systemClockDidChangeNotification = "NSSystemClockDidChangeNotification";
  static constexpr const char* systemTimeZoneDidChangeNotification = "NSSystemTimeZoneDidChangeNotification";

  using Observer = std::function<void(const Notification&)>;

  NotificationCenter();
  ~NotificationCenter();
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  // Observes `name` (empty: every name) from `object` (null: any sender).
  // The token removes the observer; it may outlive the centre. Delivered on
  // `queue` for as long as the queue is there; without one (or with a link
  // to none), on the posting thread.
  Subscription addObserver(std::string name, const void* object, Observer observer);
  Subscription addObserver(std::string name, const void* object, WeakDispatchQueue queue, Observer observer);

  void post(const Notification& notification);
  void post(std::string name, const void* object = nullptr,
            std::optional<PlistValue::Dictionary> userInfo = std::nullopt);

 private:
  struct Entry;
  struct Core;
  std::shared_ptr<Core> core_;
};

}  // namespace platform
