/*
 * Carries notifications between processes of one user over Unix datagram sockets kept in one
 * folder. Posting encodes a notification as JSON and sends it to every ".sock" entry there,
 * removing sockets that refuse it. The first observer binds this process's own socket and starts a
 * reader thread, which checks the sender's credentials, decodes each datagram and queues it. The
 * queue is bounded by count and bytes and is drained by a single task posted to the run loop,
 * which calls the matching observers. Core holds all shared state behind three mutexes; the reader
 * thread keeps it alive, so shutDown must wake and join that thread before the socket and pipe are
 * closed.
 */
#include "Platform/Foundation/DistributedNotificationCenter.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PrivateFolder.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Sockets.h"

namespace platform {

namespace {

constexpr const char* kSocketSuffix = ".sock";

std::string errorText(int error) { return std::strerror(error); }

const Logger& notificationsLog() {
  static const Logger log{"net.pommelfield.pommelbox", "DistributedNotifications"};
  return log;
}

// The text must be strictly longer than the suffix, so "a.sock" matches and a bare ".sock" does
// not.
bool hasSuffix(const std::string& text, const std::string& suffix) {
  return text.size() > suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Only the optional fields that are present are written, so decode can tell an absent field from
// an empty one.
std::string encode(const DistributedNotification& n) {
  PlistValue::Dictionary wire{{"name", n.name}};
  if (n.object) wire.emplace("object", *n.object);
  if (n.userInfo) wire.emplace("userInfo", *n.userInfo);
  return PlistValue(std::move(wire)).toJSON();
}

// A datagram is rejected whole if "object" is not text or "userInfo" is not a dictionary; the bad
// field is not just skipped. Unknown keys are ignored.
std::optional<DistributedNotification> decode(const std::string& datagram) {
  auto value = PlistValue::fromJSON(datagram);
  if (!value || value->dictionary() == nullptr) return std::nullopt;
  DistributedNotification n;
  const PlistValue* name = value->member("name");
  if (name == nullptr || name->text() == nullptr) return std::nullopt;
  n.name = *name->text();
  if (const PlistValue* object = value->member("object")) {
    if (object->text() == nullptr) return std::nullopt;
    n.object = *object->text();
  }
  if (const PlistValue* info = value->member("userInfo")) {
    if (info->dictionary() == nullptr) return std::nullopt;
    n.userInfo = *info->dictionary();
  }
  return n;
}

constexpr std::size_t kTagLength = 16;

// The process whose socket `name` is, when it is named as the centre names
// its own ("<pid>-<16 hex digits>.sock"); none for any other name.
std::optional<pid_t> processOfSocket(const std::string& name) {
  const std::size_t dash = name.find('-');
  // The pid part is one to ten characters and may not start with '0', so "0-…" and "-…" are
  // rejected.
  if (dash == std::string::npos || dash == 0 || dash > 10 || name[0] == '0') return std::nullopt;
  // Example: "123-" plus 16 hex digits plus ".sock" must be exactly 3 + 1 + 16 + 5 = 25
  // characters.
  if (name.size() != dash + 1 + kTagLength + std::strlen(kSocketSuffix) || !hasSuffix(name, kSocketSuffix)) {
    return std::nullopt;
  }
  long long pid = 0;
  // With at most ten digits, the long long cannot overflow; a value above pid_t's range is
  // rejected below.
  for (std::size_t i = 0; i < dash; ++i) {
    if (name[i] < '0' || name[i] > '9') return std::nullopt;
    pid = pid * 10 + (name[i] - '0');
  }
  // Only lowercase hex is accepted, which is what randomTag's "%016llx" writes.
  for (std::size_t i = dash + 1; i < dash + 1 + kTagLength; ++i) {
    const char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
  }
  if (pid > std::numeric_limits<pid_t>::max()) return std::nullopt;
  return static_cast<pid_t>(pid);
}

// A process that ended without closing its centre (killed, crashed) leaves
// its socket behind; only a post that finds it refused would remove it, so
// each start clears those of processes that are gone. Only the centre's own
// kind: sockets of this user named as the centre names them, never through
// a link.
void removeSocketsOfEndedProcesses(const std::string& folder) {
  DIR* directory = opendir(folder.c_str());
  if (directory == nullptr) return;
  // Stat and unlink go through this directory descriptor, so they act on entries of the folder
  // that is already open.
  const int at = dirfd(directory);
  std::size_t removed = 0;
  while (const dirent* item = readdir(directory)) {
    const std::string name = item->d_name;
    const auto pid = processOfSocket(name);
    if (!pid || *pid == getpid()) continue;
    // Alive, or another user's process of that number: left alone.
    if (kill(*pid, 0) == 0 || errno != ESRCH) continue;
    struct stat st {};
    // With AT_SYMLINK_NOFOLLOW a link is judged as itself, so the socket check on the next line
    // rejects it.
    if (fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISSOCK(st.st_mode) || st.st_uid != geteuid()) continue;
    if (unlinkat(at, name.c_str(), 0) == 0) ++removed;
  }
  closedir(directory);
  if (removed > 0) notificationsLog().info("removed {} sockets of processes that ended", {pub(removed)});
}

// Prints 64 random bits as exactly 16 lowercase hex digits, padded with zeros; the buffer holds 16
// characters plus the terminator.
std::string randomTag() {
  std::random_device device;
  std::uniform_int_distribution<unsigned long long> pick;
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", pick(device));
  return text;
}

struct Delivery {
  enum Outcome { sent, stale, noPeer, failed } outcome;
  int error = 0;  // failed: why
};

// Sends one datagram to the socket at `address`, waiting for room in it
// until `giveUp` at most: a peer that reads, however busy, gets it; one
// whose socket stays full does not hold up the poster beyond that.
Delivery sendWithin(int fd, const std::string& datagram, const sockaddr_un& address,
                    std::chrono::steady_clock::time_point giveUp) {
  for (;;) {
    // The time left is measured again on every try, so retries share one deadline. If 40 ms remain
    // and a wait uses 30, the next try waits at most 10 ms.
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(giveUp - std::chrono::steady_clock::now());
    int flags = MSG_NOSIGNAL;
    if (left.count() > 0) {
      // Splits microseconds into a timeval: 1500000 µs becomes {1, 500000}.
      const timeval tv{static_cast<time_t>(left.count() / 1000000), static_cast<suseconds_t>(left.count() % 1000000)};
      setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    } else {
      // Once the deadline has passed, the send never blocks: a peer with room still gets the
      // datagram, and a full one fails at once with EAGAIN.
      flags |= MSG_DONTWAIT;
    }
    const ssize_t sent = sendto(fd, datagram.data(), datagram.size(), flags,
                                reinterpret_cast<const sockaddr*>(&address), sizeof address);
    if (sent >= 0) return {Delivery::sent};
    switch (errno) {
      case EINTR: continue;
      case EAGAIN:
        // `left` was measured before the send. After a timed-out wait the loop therefore tries
        // once more with MSG_DONTWAIT, and only then fails.
        if (left.count() > 0) continue;
        return {Delivery::failed, EAGAIN};
      // The path is still bound but nobody reads it; post removes such a socket.
      case ECONNREFUSED: return {Delivery::stale};
      // Gone since the folder was read, or a socket of another kind (the
      // app's own stream socket lives in the same folder).
      case ENOENT:
      case EPROTOTYPE: return {Delivery::noPeer};
      default: return {Delivery::failed, errno};
    }
  }
}

// One observer registration, shared by `entries` and the returned Subscription. `active` is atomic
// because the destructor clears it while the loop thread may be reading it in deliver.
struct Entry {
  std::string name;
  std::optional<std::string> object;
  DistributedNotificationCenter::Observer observer;
  std::atomic<bool> active{true};

  bool matches(const DistributedNotification& n) const {
    // An empty name matches any name, and no object matches any object. A set object must be
    // equal, so an observer for "x" misses notifications that carry no object.
    return (name.empty() || name == n.name) && (!object || object == n.object);
  }
};

}  // namespace

struct DistributedNotificationCenter::Core : std::enable_shared_from_this<Core> {
  std::string folder;
  WeakRunLoop loop;
  std::size_t maximumPendingCount = 0;
  std::size_t maximumPendingBytes = 0;
  double postPatience = 0;

  // Received, not yet delivered: filled by the reader, emptied on the loop.
  struct Pending {
    DistributedNotification notification;
    std::size_t bytes = 0;
  };
  // Guards pending, pendingBytes, dropped and deliveryPosted. The reader takes only this lock,
  // never `mutex`.
  std::mutex pendingMutex;
  std::deque<Pending> pending;
  std::size_t pendingBytes = 0;
  std::size_t dropped = 0;  // since the last delivery
  // Keeps at most one delivery task queued on the loop at a time.
  bool deliveryPosted = false;

  // Guards status, failure, entries and the receiving side (socket, pipe, path, thread).
  mutable std::mutex mutex;
  Status status = Status::ready;
  std::string failure;
  std::vector<std::shared_ptr<Entry>> entries;

  // Peers a post could not reach, by socket path: each is logged once per
  // burst, until a post reaches it again.
  std::mutex unreachableMutex;
  std::set<std::string> unreachable;

  // The receiving side, made with the first observer.
  int socket = -1;
  int wakePipe[2] = {-1, -1};
  std::string socketPath;
  std::thread reader;

  void reached(const std::string& path) {
    std::lock_guard lock(unreachableMutex);
    unreachable.erase(path);
  }

  void missed(const std::string& path, const std::string& peer, int error) {
    {
      std::lock_guard lock(unreachableMutex);
      // insert fails when the path is already present, so a peer that keeps failing is logged only
      // once.
      if (!unreachable.insert(path).second) return;
    }
    const std::string why = error == EAGAIN ? std::string("its socket stays full") : errorText(error);
    notificationsLog().error("a distributed notification did not reach {}: {}", {pub(peer), pub(why)});
  }

  // Peers that are gone are not remembered.
  void forgetAllBut(const std::set<std::string>& peers) {
    std::lock_guard lock(unreachableMutex);
    std::erase_if(unreachable, [&](const std::string& path) { return !peers.contains(path); });
  }

  // Nothing resets the status, so after a failure listenLocked refuses every later observer.
  void fail(Status s, std::string why) {
    notificationsLog().error("distributed notifications off: {}", {pub(why)});
    status = s;
    failure = std::move(why);
  }

  // The caller holds `mutex`. The socket, bind and pipe are made in that order, and each failure
  // closes what was already made. SO_PASSCRED makes the kernel attach the sender's credentials,
  // which fromSameUser requires.
  bool listenLocked() {
    if (socket >= 0) return true;
    if (status != Status::ready) return false;
    // Uses the same "<pid>-<tag>.sock" form that processOfSocket accepts, so a socket left by a
    // crash is swept at a later start.
    socketPath = folder + "/" + std::to_string(getpid()) + "-" + randomTag() + kSocketSuffix;
    sockaddr_un address{};
    if (!sockets::fillAddress(socketPath, address)) {
      fail(Status::failed, "socket path too long: " + socketPath);
      return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      fail(Status::failed, "cannot create socket: " + errorText(errno));
      return false;
    }
    const int on = 1;
    if (setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0 ||
        bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      fail(Status::failed, "cannot listen on " + socketPath + ": " + errorText(errno));
      close(fd);
      return false;
    }
    // The pipe lets shutDown wake the reader out of its endless poll.
    if (pipe2(wakePipe, O_CLOEXEC) != 0) {
      fail(Status::failed, "cannot create wake pipe: " + errorText(errno));
      close(fd);
      unlink(socketPath.c_str());
      return false;
    }
    socket = fd;
    // The thread owns a shared_ptr, so Core outlives the centre until receive returns.
    reader = std::thread([self = shared_from_this()] { self->receive(); });
    return true;
  }

  void receive() {
    // A datagram larger than this arrives truncated and is dropped by the MSG_TRUNC check.
    std::vector<char> buffer(maximumDatagramSize);
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
    for (;;) {
      pollfd fds[2] = {{socket, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
      // A poll error other than EINTR ends the reader for good.
      if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      // Any event on the pipe, or an error on the socket, ends the loop.
      if (fds[1].revents != 0 || (fds[0].revents & (POLLERR | POLLNVAL)) != 0) return;
      if ((fds[0].revents & POLLIN) == 0) continue;

      // The header is rebuilt each round because recvmsg shrinks msg_controllen to what it filled.
      iovec io{buffer.data(), buffer.size()};
      msghdr message{};
      message.msg_iov = &io;
      message.msg_iovlen = 1;
      message.msg_control = control;
      message.msg_controllen = sizeof control;
      const ssize_t size = recvmsg(socket, &message, MSG_DONTWAIT);
      if (size < 0) continue;
      // Truncated data or credentials are dropped rather than decoded in part.
      if ((message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0) continue;
      if (!fromSameUser(message)) continue;
      auto notification = decode(std::string(buffer.data(), static_cast<std::size_t>(size)));
      if (!notification) continue;
      enqueue(std::move(*notification), static_cast<std::size_t>(size));
    }
  }

  // A busy loop must not let a flood of notifications grow without bound:
  // the oldest give way.
  void enqueue(DistributedNotification n, std::size_t bytes) {
    {
      std::lock_guard lock(pendingMutex);
      pending.push_back({std::move(n), bytes});
      pendingBytes += bytes;
      // The oldest entries go until both bounds hold. With a count bound of 2, a third arrival
      // drops the first and sets dropped to 1. With a bound of 0 even the new entry goes, and no
      // task is posted.
      while (!pending.empty() && (pending.size() > maximumPendingCount || pendingBytes > maximumPendingBytes)) {
        pendingBytes -= pending.front().bytes;
        pending.pop_front();
        ++dropped;
      }
      // A task that is already posted will take this entry too.
      if (deliveryPosted || pending.empty()) return;
      deliveryPosted = true;
    }
    // The task holds only a weak reference, so after Core is gone it does nothing.
    loop.post([weak = weak_from_this()] {
      if (auto core = weak.lock()) core->deliverPending();
    });
  }

  // Swapping under the lock and delivering outside it lets observers run long without blocking the
  // reader. Clearing deliveryPosted lets new arrivals post a fresh task.
  void deliverPending() {
    std::deque<Pending> batch;
    std::size_t lost = 0;
    {
      std::lock_guard lock(pendingMutex);
      batch.swap(pending);
      pendingBytes = 0;
      lost = std::exchange(dropped, 0);
      deliveryPosted = false;
    }
    if (lost > 0) {
      notificationsLog().notice("dropped {} distributed notifications received while the run loop was busy",
                                {pub(lost)});
    }
    for (const Pending& p : batch) deliver(p.notification);
  }

  // A datagram without one well-sized SCM_CREDENTIALS message is rejected. The sender's uid may
  // equal either the real or the effective uid.
  static bool fromSameUser(msghdr& message) {
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
      if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS && c->cmsg_len == CMSG_LEN(sizeof(ucred))) {
        ucred credentials{};
        std::memcpy(&credentials, CMSG_DATA(c), sizeof credentials);
        return credentials.uid == getuid() || credentials.uid == geteuid();
      }
    }
    return false;
  }

  // Entries are copied under the lock and observers are called without it, so an observer may add
  // observers or post without deadlock. `active` is checked again for entries cleared after the
  // copy.
  void deliver(const DistributedNotification& n) {
    std::vector<std::shared_ptr<Entry>> matching;
    {
      std::lock_guard lock(mutex);
      for (const auto& e : entries) {
        if (e->matches(n)) matching.push_back(e);
      }
    }
    for (const auto& e : matching) {
      if (e->active) e->observer(n);
    }
  }

  // The reader is taken out under the lock but joined outside it. Setting socket to -1 makes a
  // second call return early.
  void shutDown() {
    std::thread finished;
    {
      std::lock_guard lock(mutex);
      if (socket < 0) return;
      const char byte = 0;
      [[maybe_unused]] auto written = write(wakePipe[1], &byte, 1);
      finished = std::move(reader);
    }
    if (finished.joinable()) finished.join();
    std::lock_guard lock(mutex);
    close(socket);
    close(wakePipe[0]);
    close(wakePipe[1]);
    unlink(socketPath.c_str());
    socket = -1;
  }
};

// Throws before anything is made. A refused folder gives `refused`; any other preparation error
// gives `failed`.
DistributedNotificationCenter::DistributedNotificationCenter(Options options) : core_(std::make_shared<Core>()) {
  if (options.loop.isNull()) throw std::invalid_argument("a distributed notification centre needs a run loop");
  core_->loop = options.loop;
  core_->maximumPendingCount = options.maximumPendingCount;
  core_->maximumPendingBytes = options.maximumPendingBytes;
  core_->postPatience = options.postPatience;
  core_->folder = options.folder.empty() ? defaultFolder() : options.folder;
  // Made after its program's machine went: the folder is neither made nor
  // swept.
  if (core_->loop.expired()) return;
  if (auto ready = preparePrivateFolder(core_->folder); !ready) {
    core_->fail(ready.error().refused ? Status::refused : Status::failed, std::move(ready.error().reason));
    return;
  }
  removeSocketsOfEndedProcesses(core_->folder);
}

// Shuts the reader down first, so nothing new arrives. A delivery already running on the loop
// skips the cleared entries through `active`.
DistributedNotificationCenter::~DistributedNotificationCenter() {
  core_->shutDown();
  std::vector<std::shared_ptr<Entry>> entries;
  std::lock_guard lock(core_->mutex);
  entries.swap(core_->entries);
  for (const auto& e : entries) e->active = false;
}

std::string DistributedNotificationCenter::defaultFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') return std::string(runtime) + "/pommelbox/notifications";
  return "/tmp/pommelbox-" + std::to_string(getuid()) + "/notifications";
}

const std::string& DistributedNotificationCenter::folder() const { return core_->folder; }

DistributedNotificationCenter::Status DistributedNotificationCenter::status() const {
  std::lock_guard lock(core_->mutex);
  return core_->status;
}

std::string DistributedNotificationCenter::failureReason() const {
  std::lock_guard lock(core_->mutex);
  return core_->failure;
}

// The entry is built before the lock. listenLocked runs under the same lock, so the socket is
// bound only once. On failure the entry is not stored and an empty Subscription is returned.
Subscription DistributedNotificationCenter::addObserver(std::string name, std::optional<std::string> object,
                                                        Observer observer) {
  // Nothing would deliver to it, and it would make the folder again.
  if (core_->loop.expired()) return Subscription();
  auto entry = std::make_shared<Entry>();
  entry->name = std::move(name);
  entry->object = std::move(object);
  entry->observer = std::move(observer);
  {
    std::lock_guard lock(core_->mutex);
    if (!core_->listenLocked()) return Subscription();
    core_->entries.push_back(entry);
  }
  return observerRemoval(core_, &Core::entries, entry);
}

bool DistributedNotificationCenter::post(const DistributedNotification& notification) {
  if (core_->loop.expired()) return false;
  {
    std::lock_guard lock(core_->mutex);
    // Only `refused` stops posting. A `failed` status concerns the receiving socket, and this
    // process can still send.
    if (core_->status == Status::refused) return false;
  }
  const std::string datagram = encode(notification);
  // The bound applies to the encoded JSON bytes.
  if (datagram.size() > maximumDatagramSize) return false;

  DIR* directory = opendir(core_->folder.c_str());
  if (directory == nullptr) return false;
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    closedir(directory);
    return false;
  }
  // One deadline covers all peers: a patience of 0.04 gives 40000 µs for the whole post.
  const auto giveUp =
      std::chrono::steady_clock::now() + std::chrono::microseconds(static_cast<long long>(core_->postPatience * 1e6));
  bool reachedAll = true;
  std::set<std::string> peers;
  while (const dirent* item = readdir(directory)) {
    const std::string file = item->d_name;
    // The poster's own socket matches too, so its own observers also receive the notification.
    if (!hasSuffix(file, kSocketSuffix)) continue;
    const std::string path = core_->folder + "/" + file;
    sockaddr_un address{};
    // A path too long for a socket address is skipped without counting as a failure.
    if (!sockets::fillAddress(path, address)) continue;
    const Delivery delivery = sendWithin(fd, datagram, address, giveUp);
    switch (delivery.outcome) {
      case Delivery::sent:
        // Reached and failed paths are kept for forgetAllBut; stale and missing ones are not.
        peers.insert(path);
        core_->reached(path);
        break;
      case Delivery::stale: {
        // Nobody listens there any more: its process ended without cleaning
        // up. Only a socket goes, never what a link or a file stands for.
        struct stat st {};
        // lstat confirms that the entry itself is a socket before unlinking it.
        if (lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) unlink(path.c_str());
        break;
      }
      case Delivery::noPeer: break;
      case Delivery::failed:
        peers.insert(path);
        reachedAll = false;
        core_->missed(path, file, delivery.error);
        break;
    }
  }
  close(fd);
  closedir(directory);
  core_->forgetAllBut(peers);
  // This stays true when the folder holds no peers.
  return reachedAll;
}

bool DistributedNotificationCenter::post(std::string name, std::optional<std::string> object,
                                         std::optional<PlistValue::Dictionary> userInfo) {
  return post(DistributedNotification{std::move(name), std::move(object), std::move(userInfo)});
}

}  // namespace platform
