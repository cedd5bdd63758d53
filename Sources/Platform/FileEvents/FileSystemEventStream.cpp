/*
 * Watches every folder under a root with inotify and hands batches of translated events to the
 * owner's executor, recording each event in a process-wide journal so later streams can replay it.
 * start() opens the inotify and wake descriptors, registers an open coverage stretch in the
 * journal, queues either the replayed events or a loss marker (then historyDone) when a "since" id
 * was given, watches the tree, delivers that first batch and launches the reader thread. The
 * reader polls, turns kernel records into flagged events, watches or unwatches folders as they
 * come and go, and flushes a batch once the latency has passed since the batch's first event.
 * stop() wakes and joins the reader, then marks the state stopped under the delivery lock so
 * queued deliveries turn into no-ops, and closes the coverage stretch.
 */
#include "Platform/FileEvents/FileSystemEventStream.h"
#include "Platform/FileEvents/FileSystemEventStreamControl.h"

#include <dirent.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace platform {
namespace {

// The process's journal: every event any stream saw, with the stretches of
// ids during which a stream watched its root. A stream started "since" an id
// replays from it when some stream watched that root without a gap from that
// id up to now, as the system's own journal would; otherwise the history is
// lost. Ids continue from the wall clock in microseconds, so an id saved by an
// earlier run is always older than anything this process watched.
struct Journal {
  // One stretch of ids during which a stream watched `root`; stop() sets `until` to the newest id
  // at that moment.
  struct Coverage {
    std::string root;
    std::uint64_t from = 0;
    std::optional<std::uint64_t> until;  // absent while the stream runs
  };
  // With 65536 events held, recording one more evicts the oldest, and `evictedThrough` takes its
  // id, so no "since" older than that can replay.
  static constexpr std::size_t capacity = 1 << 16;

  std::mutex lock;
  std::deque<FileSystemEvent> events;  // ascending ids
  std::uint64_t evictedThrough = 0;    // the newest id no longer held
  std::vector<std::shared_ptr<Coverage>> coverages;

  // Callers hold `lock`; since every id is taken and pushed under it, `events` stays in ascending
  // id order.
  std::uint64_t recordLocked(const std::string& path, std::uint32_t flags) {
    const std::uint64_t id = ++gLastEventID;
    if (events.size() == capacity) {
      evictedThrough = events.front().id;
      events.pop_front();
    }
    events.push_back({path, flags, id});
    return id;
  }

  static std::atomic<std::uint64_t> gLastEventID;
};

// Seeded once from the wall clock in microseconds; every id after that is a plain increment.
std::atomic<std::uint64_t> Journal::gLastEventID{static_cast<std::uint64_t>(
    std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count())};

Journal& journal() {
  static Journal* const instance = new Journal;  // streams may outlive static destruction
  return *instance;
}

// The folder must match the whole path or be followed by '/', so "/a/bc" is not within "/a" while
// "/a/b" is; for "/" any absolute path matches.
bool isWithin(const std::string& path, const std::string& folder) {
  if (folder == "/") return path.starts_with('/');
  return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

std::uint64_t nextEventID(const std::string& path, std::uint32_t flags) {
  Journal& j = journal();
  std::lock_guard guard(j.lock);
  return j.recordLocked(path, flags);
}

// IN_ONLYDIR makes adding a watch on a non-folder fail, IN_DONT_FOLLOW keeps symlinks from being
// followed, and IN_EXCL_UNLINK drops events for children after they are unlinked.
constexpr std::uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB |
                                     IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;

}  // namespace

struct FileSystemEventStream::State {
  std::string root;
  std::optional<std::uint64_t> since;
  double latency;
  Executor deliver;
  Handler handler;

  // Non-negative exactly while the stream is started; start() and stop() test it to become no-ops.
  int inotifyFd = -1;
  // An eventfd that stop() writes so that a blocked poll returns at once.
  int wakeFd = -1;
  std::thread reader;
  std::atomic<bool> stopping{false};
  // Deliveries check this under `deliveryLock`, so none runs after stop();
  // recursive so that a handler may stop its own stream.
  std::recursive_mutex deliveryLock;
  bool stopped = false;

  std::mutex pauseLock;
  std::condition_variable pauseChanged;
  bool paused = false;
  // Set by the reader while it waits out a pause, so setReadingPaused can tell that reading has
  // actually stopped.
  bool parked = false;  // the reader is waiting out a pause

  std::unordered_map<int, std::string> pathsByWatch;  // reader thread only
  // When set, addTree acts as if the kernel refused the watch once the map holds this many
  // folders.
  std::optional<std::size_t> watchLimit;              // set before start
  // Filled by start() before the reader exists and afterwards by the reader alone.
  std::vector<FileSystemEvent> pending;

  std::shared_ptr<Journal::Coverage> coverage;

  // The event gets its id from the journal, so it can be replayed by a later stream.
  void push(const std::string& path, std::uint32_t flags) {
    pending.push_back({path, flags, nextEventID(path, flags)});
  }

  // Iterative depth-first walk with an explicit stack; each folder is watched before it is listed,
  // and subfolders are pushed for their own turn.
  void addTree(const std::string& folder, bool reportFailures) {
    std::vector<std::string> stack{folder};
    while (!stack.empty()) {
      const std::string dir = std::move(stack.back());
      stack.pop_back();
      // Setting ENOSPC lets the limit take the same reporting branch as a real shortage of
      // watches.
      const bool overLimit = watchLimit && pathsByWatch.size() >= *watchLimit;
      const int wd = overLimit ? -1 : ::inotify_add_watch(inotifyFd, dir.c_str(), kWatchMask);
      if (overLimit) errno = ENOSPC;
      if (wd < 0) {
        // Out of watches: changes below it would go unseen, so tell the
        // client to scan it. A folder that went away, or one this user may
        // not read (no walk can list it either), has nothing to keep current.
        if (reportFailures && errno != ENOENT && errno != ENOTDIR && errno != EACCES && errno != EPERM) {
          push(dir, fs_event_flags::mustScanSubDirs | fs_event_flags::userDropped);
        }
        continue;
      }
      pathsByWatch[wd] = dir;
      DIR* d = ::opendir(dir.c_str());
      if (d == nullptr) continue;
      while (const dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.' && (e->d_name[1] == 0 || (e->d_name[1] == '.' && e->d_name[2] == 0))) continue;
        std::string child = dir == "/" ? "/" + std::string(e->d_name) : dir + "/" + e->d_name;
        bool isDir = e->d_type == DT_DIR;
        // Some file systems leave the type unknown; lstat decides then, without following a
        // symlink to a folder.
        if (e->d_type == DT_UNKNOWN) {
          struct stat st {};
          isDir = ::lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        if (isDir) stack.push_back(std::move(child));
      }
      ::closedir(d);
    }
  }

  // Drops the watch of `folder` and of every watched folder below it, with the same boundary rule
  // as isWithin: removing "/a/b" keeps "/a/bc".
  void removeTree(const std::string& folder) {
    for (auto it = pathsByWatch.begin(); it != pathsByWatch.end();) {
      const std::string& p = it->second;
      if (p == folder ||
          (p.size() > folder.size() && p.compare(0, folder.size(), folder) == 0 && p[folder.size()] == '/')) {
        ::inotify_rm_watch(inotifyFd, it->first);
        it = pathsByWatch.erase(it);
      } else {
        ++it;
      }
    }
  }

  // Overflow is checked first because its record names no watch; records for watches no longer in
  // the map are dropped.
  void translate(const inotify_event& e) {
    using namespace fs_event_flags;
    // Events were lost somewhere in the tree, so the whole root must be rescanned.
    if (e.mask & IN_Q_OVERFLOW) {
      push(root, mustScanSubDirs | kernelDropped);
      return;
    }
    const auto found = pathsByWatch.find(e.wd);
    if (found == pathsByWatch.end()) return;
    const std::string dir = found->second;
    // The kernel sends this once a watch is gone, whether removed or its folder deleted.
    if (e.mask & IN_IGNORED) {
      pathsByWatch.erase(found);
      return;
    }
    // Only the root's own deletion or move is reported; a subfolder's shows up as a named event in
    // its parent.
    if (e.mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
      if (dir == root) push(root, rootChanged);
      return;
    }
    // Without a name the record concerns the watched folder itself, already handled above.
    if (e.len == 0 || e.name[0] == 0) return;
    const std::string path = dir == "/" ? "/" + std::string(e.name) : dir + "/" + e.name;
    const bool isDir = (e.mask & IN_ISDIR) != 0;
    std::uint32_t flags = isDir ? itemIsDir : itemIsFile;
    if (e.mask & IN_CREATE) flags |= itemCreated;
    if (e.mask & IN_DELETE) flags |= itemRemoved;
    if (e.mask & (IN_MOVED_FROM | IN_MOVED_TO)) flags |= itemRenamed;
    if (e.mask & IN_CLOSE_WRITE) flags |= itemModified;
    if (e.mask & IN_ATTRIB) flags |= itemMetadataChanged;
    push(path, flags);
    // A folder that arrives is walked at once, reporting folders it cannot watch; one that leaves
    // takes its watches with it.
    if (isDir && (e.mask & (IN_CREATE | IN_MOVED_TO))) addTree(path, true);
    if (isDir && (e.mask & IN_MOVED_FROM)) removeTree(path);
  }

  void flush() {
    if (pending.empty()) return;
    // Shared so that the copyable function handed to the executor can carry the batch without
    // copying it.
    auto batch = std::make_shared<std::vector<FileSystemEvent>>(std::move(pending));
    pending.clear();
    deliverBatch(std::move(batch));
  }

  void deliverBatch(std::shared_ptr<std::vector<FileSystemEvent>> batch) {
    // Holding `self` keeps the state alive until the delivery runs, even after the stream object
    // is gone.
    deliver([self = self(), batch] {
      std::lock_guard guard(self->deliveryLock);
      if (self->stopped) return;
      self->handler(std::move(*batch));
    });
  }

  std::weak_ptr<State> selfWeak;
  std::shared_ptr<State> self() { return selfWeak.lock(); }

  void readLoop() {
    alignas(inotify_event) char buffer[64 * 1024];
    using Clock = std::chrono::steady_clock;
    // Set by the first event of a batch, so with latency 0.5 everything read within half a second
    // of it goes out together.
    std::optional<Clock::time_point> deadline;
    for (;;) {
      {
        std::unique_lock guard(pauseLock);
        if (paused) {
          // Notifying under the lock lets setReadingPaused see `parked` before the reader starts
          // waiting.
          parked = true;
          pauseChanged.notify_all();
          pauseChanged.wait(guard, [&] { return !paused || stopping.load(); });
          parked = false;
        }
      }
      if (stopping) return;
      int timeout = -1;
      if (deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
        timeout = left > 0 ? static_cast<int>(left) : 0;
      }
      // Wake now and then to notice a pause request.
      if (timeout < 0 || timeout > 50) timeout = 50;
      pollfd fds[2] = {{inotifyFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
      const int ready = ::poll(fds, 2, timeout);
      if (stopping) return;
      if (ready > 0 && (fds[0].revents & POLLIN)) {
        // Reads as many whole records as fit; each is a header followed by `len` bytes of name.
        const ssize_t n = ::read(inotifyFd, buffer, sizeof(buffer));
        for (ssize_t at = 0; n > 0 && at < n;) {
          const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
          translate(*e);
          at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
        if (!pending.empty() && !deadline) {
          deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(latency));
        }
      }
      // Also checked after a poll that read nothing, so a quiet batch still goes out when its time
      // is up.
      if (deadline && Clock::now() >= *deadline) {
        flush();
        deadline.reset();
      }
    }
  }
};

FileSystemEventStream::FileSystemEventStream(std::string root, std::optional<std::uint64_t> since, double latency,
                                             Executor deliver, Handler handler)
    : state_(std::make_shared<State>()) {
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  state_->root = std::move(root);
  state_->since = since;
  state_->latency = latency;
  state_->deliver = std::move(deliver);
  state_->handler = std::move(handler);
  state_->selfWeak = state_;
}

FileSystemEventStream::~FileSystemEventStream() { stop(); }

bool FileSystemEventStream::start() {
  State& s = *state_;
  // Already started: nothing to do.
  if (s.inotifyFd >= 0) return true;
  s.inotifyFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (s.inotifyFd < 0) return false;
  s.wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  // Tests that the root can be watched, then removes the watch; addTree adds it again with the
  // rest of the tree.
  const int rootWatch = ::inotify_add_watch(s.inotifyFd, s.root.c_str(), kWatchMask);
  if (s.wakeFd < 0 || rootWatch < 0) {
    if (s.wakeFd >= 0) ::close(s.wakeFd);
    ::close(s.inotifyFd);
    s.inotifyFd = s.wakeFd = -1;
    return false;
  }
  ::inotify_rm_watch(s.inotifyFd, rootWatch);
  {
    Journal& j = journal();
    std::lock_guard guard(j.lock);
    const std::uint64_t now = Journal::gLastEventID.load();
    // Stretches that closed before the newest id can never cover a replay; one closed exactly at
    // it still counts, so a stream stopped with no event since can be restarted without loss.
    std::erase_if(j.coverages, [&](const auto& c) { return c->until && *c->until < now; });
    if (s.since) {
      const std::uint64_t since = *s.since;
      // For example, since 100 with evictedThrough 90 and an open stretch on a parent of the root
      // from 80: events after 100 below the root are replayed.
      const bool covered = since <= now && j.evictedThrough <= since &&
                           std::any_of(j.coverages.begin(), j.coverages.end(), [&](const auto& c) {
                             return isWithin(s.root, c->root) && c->from <= since && (!c->until || *c->until == now);
                           });
      if (covered) {
        for (const FileSystemEvent& e : j.events) {
          if (e.id > since && isWithin(e.path, s.root)) s.pending.push_back(e);
        }
      } else {
        // The loss marker is recorded in the journal too, so it gets a fresh id like any event.
        s.pending.push_back({s.root, fs_event_flags::mustScanSubDirs | fs_event_flags::userDropped,
                             j.recordLocked(s.root, fs_event_flags::mustScanSubDirs | fs_event_flags::userDropped)});
      }
      s.pending.push_back({s.root, fs_event_flags::historyDone, j.recordLocked(s.root, fs_event_flags::historyDone)});
    }
    // The new stretch starts at the newest id and stays open until stop().
    s.coverage = std::make_shared<Journal::Coverage>(Journal::Coverage{s.root, Journal::gLastEventID.load(), {}});
    j.coverages.push_back(s.coverage);
  }
  s.addTree(s.root, false);
  // The replay or loss marker is delivered before any live event, since the reader does not exist
  // yet.
  s.flush();
  s.reader = std::thread([state = state_] { state->readLoop(); });
  return true;
}

void FileSystemEventStream::stop() {
  State& s = *state_;
  if (s.inotifyFd < 0) return;
  // The reader is woken from both poll and a pause wait and joined before `stopped` is set; taking
  // the delivery lock waits for a delivery already running.
  s.stopping = true;
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = ::write(s.wakeFd, &one, sizeof(one));
  s.pauseChanged.notify_all();
  if (s.reader.joinable()) s.reader.join();
  {
    std::lock_guard guard(s.deliveryLock);
    s.stopped = true;
  }
  ::close(s.inotifyFd);
  ::close(s.wakeFd);
  s.inotifyFd = s.wakeFd = -1;
  Journal& j = journal();
  std::lock_guard guard(j.lock);
  // Closes this stream's stretch at the newest id, which a restart within the same id can still
  // use.
  if (s.coverage) s.coverage->until = Journal::gLastEventID.load();
}

std::uint64_t FileSystemEventStream::currentEventID() { return Journal::gLastEventID.load(); }

// The reader thread reads this without a lock, so it is set before start().
void FileSystemEventStream::Control::setWatchLimit(std::size_t limit) { state_->watchLimit = limit; }

// Pausing blocks until the reader is parked or the stream is stopping; resuming returns at once.
void FileSystemEventStream::Control::setReadingPaused(bool paused) {
  State& s = *state_;
  std::unique_lock guard(s.pauseLock);
  s.paused = paused;
  s.pauseChanged.notify_all();
  // A pause takes effect only once the reader has stopped reading, so that
  // everything written afterwards stays in the kernel queue.
  if (paused && s.reader.joinable()) s.pauseChanged.wait(guard, [&] { return s.parked || s.stopping.load(); });
}

}  // namespace platform
