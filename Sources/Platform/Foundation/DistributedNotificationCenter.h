#pragma once
// Notifications between processes of the same user.
//
// Every observing process binds one Unix datagram socket in a per-user folder
// (`defaultFolder()`); posting sends the notification, as one JSON datagram,
// to every socket in that folder, the poster's own included, and removes
// sockets nobody listens on any more. A process that only posts binds
// nothing.
//
// Safety. The folder must be one this user can trust (PrivateFolder.h): a
// real directory owned by the user with no access for group or others
// (0700), on a path no other user can change. The centre creates it that way
// when it is missing; when it, or a folder on the way to it, fails the
// check, the centre refuses it at start (`status()` says so and why) and
// post/observe do nothing. Received datagrams also carry the sender's
// credentials, and a datagram from another user is dropped.
//
// Size. A notification larger than `maximumDatagramSize` bytes once encoded
// is not sent (`post` answers false).
//
// Delivery. `post` sends synchronously. A peer whose socket is full (it is
// busy, or another process floods it) is waited for, `Options::postPatience`
// seconds at most for the whole post; one that still has no room misses
// the notification, and the post says so: it answers false, and the log
// names the peer once, until a post reaches it again. Sockets of processes
// that are gone are removed: by a post that finds nobody listening, and at
// start, for those of this user named as the centre names its own
// ("<pid>-<hex>.sock") whose process has ended.
//
// Threads. `post` and `addObserver` are safe from any thread. A reader thread receives
// datagrams and queues them for the centre's run loop (a program's
// main loop); observers run there, in the order they were added,
// so they see notifications in the order each poster sent them.
//
// Memory. While the run loop is busy, received notifications wait in a queue
// bounded by count and by bytes (`Options`); past either bound the oldest
// are dropped, and the number dropped is logged when delivery resumes.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Subscription.h"

namespace platform {

struct DistributedNotification {
  std::string name;
  std::optional<std::string> object;
  std::optional<PlistValue::Dictionary> userInfo;

  bool operator==(const DistributedNotification&) const = default;
};

class DistributedNotificationCenter {
 public:
  using Observer = std::function<void(const DistributedNotification&)>;
  enum class Status { ready, refused, failed };

  static constexpr std::size_t maximumDatagramSize = 64 * 1024;
  // How long one post waits, in all, for peers whose sockets are full,
  // unless the options say otherwise.
  static constexpr double defaultPostPatience = 0.04;

  struct Options {
    std::string folder;  // empty: defaultFolder()
    // Where observers run; required. Once it is gone (the program's
    // machine went), the centre takes nothing: no observer is added, nothing
    // is posted and nothing is made in its folder.
    WeakRunLoop loop;
    // Bounds of the queue of received notifications not yet delivered; the
    // bytes are those of the datagrams.
    std::size_t maximumPendingCount = 1024;
    std::size_t maximumPendingBytes = 4 * 1024 * 1024;
    // Seconds one post waits, in all, for peers whose sockets are full.
    double postPatience = defaultPostPatience;
  };

  // Throws std::invalid_argument without a run loop (a link to none). Made
  // over a loop that went, it takes nothing from the start, as above.
  explicit DistributedNotificationCenter(Options options);
  ~DistributedNotificationCenter();
  DistributedNotificationCenter(const DistributedNotificationCenter&) = delete;
  DistributedNotificationCenter& operator=(const DistributedNotificationCenter&) = delete;

  // "$XDG_RUNTIME_DIR/pommelbox/notifications" when the variable names an
  // absolute path, else "/tmp/pommelbox-<uid>/notifications".
  static std::string defaultFolder();

  const std::string& folder() const;
  // `refused`: the folder is unsafe; `failed`: it or the socket could not be
  // made. `failureReason()` tells which and why.
  Status status() const;
  std::string failureReason() const;

  // Observes `name` (empty: every name) with `object` (none: any object). The
  // first observer binds the process's socket.
  Subscription addObserver(std::string name, std::optional<std::string> object, Observer observer);

  // True when the notification reached every peer in the folder (there may
  // be none; stale sockets are removed); false when the centre is unusable,
  // the notification is too large, or a peer had no room for it in time.
  bool post(const DistributedNotification& notification);
  bool post(std::string name, std::optional<std::string> object = std::nullopt,
            std::optional<PlistValue::Dictionary> userInfo = std::nullopt);

 private:
  struct Core;
  std::shared_ptr<Core> core_;
};

}  // namespace platform
