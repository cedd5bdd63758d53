/*
 * Walks folder trees on detached worker threads that share one stack of directories, and appends
 * each directory's children to one of three region stores, each with its own lock. When the walk
 * ends, it turns those stores into a SearchIndex. run() queues the roots, starts the workers and a
 * watchdog thread, then sleeps until the run's group count falls to zero. A worker takes a
 * directory under the run lock, reads it with the lock released, then pushes the subfolders back;
 * the walk ends when the queue is empty and no worker is active. The watchdog abandons a worker
 * stuck on one directory too long, counts it unreadable and starts a replacement. IndexBuilder
 * builds the same kind of index from single paths on the calling thread.
 */
#include "PommelboxCore/Search/ParallelWalker.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <set>
#include <thread>

#include "Platform/Foundation/WaitableClock.h"

namespace pommelbox {

namespace search_defaults {
const std::vector<std::string>& ignore() {
  static const std::vector<std::string> paths = {"/System/Volumes", "/dev", "/.vol", "/net", "/home", "/Network"};
  return paths;
}
}  // namespace search_defaults

// A thread count below 1 is raised to 1; the other fields are taken as given.
WalkOptions::WalkOptions(std::string r, std::vector<std::string> ig, std::vector<std::string> inc, int t,
                         QualityOfService q, double stall)
    : root(std::move(r)),
      ignore(std::move(ig)),
      include(std::move(inc)),
      threads(std::max(t, 1)),
      qos(q),
      stallTimeout(stall) {}

// A lone "/" survives: "/a//" becomes "/a" and "//" becomes "/".
std::string ParallelWalker::normalize(std::string_view path) {
  while (path.size() >= 2 && path.back() == '/') path.remove_suffix(1);
  return std::string(path);
}

namespace {

// progress is called only when the running total crosses a multiple of this.
constexpr long long kProgressStep = 50000;
// Stalled workers replaced per run; a stall beyond this count cancels the run instead.
constexpr int kMaxReplacements = 64;
constexpr std::size_t kWorkerStack = 1048576;

bool isAscii(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) & 0x80) return false;
  }
  return true;
}

// Linux has no per-thread quality of service; a nice value per thread is the
// closest knob (the scheduler treats each thread as its own task).
int niceValue(QualityOfService qos) {
  switch (qos) {
    case QualityOfService::background: return 10;
    case QualityOfService::utility: return 4;
    default: return 0;
  }
}

// One queued directory: its path, the id its children take as parent, and its region.
struct Work {
  std::string path;
  std::uint32_t parent;
  SearchRegion region;
};

// The path is set only while a directory is being read, and since is the clock time it was taken;
// the watchdog reads both.
struct WorkerState {
  std::atomic<bool> abandoned{false};
  std::optional<std::string> path;  // guarded by the run's lock
  double since = 0;                 // on the run's clock
};

struct RegionBox {
  std::mutex lock;
  RegionStore store;
};

// Everything one run shares with its threads. Abandoned threads may outlive
// the run, so they hold it by shared pointer and never touch the walker.
struct Run : std::enable_shared_from_this<Run> {
  // Fixed at the start.
  std::vector<std::string> roots;
  std::unordered_set<std::string> ignore;
  // Device ids of the roots; a subfolder on any other device is skipped, so the walk stays on the
  // roots' volumes.
  std::set<dev_t> devices;
  RegionClassifier classifier;
  std::shared_ptr<platform::WaitableClock> clock;
  std::function<void(const std::string&)> hook;
  std::function<bool()> isCancelled;
  std::function<void(long long)> progress;
  QualityOfService qos;
  std::uint64_t regionEntryLimit;
  double stallLimit = 0;
  double watchInterval = 0.05;

  std::array<RegionBox, 3> boxes;

  // Guarded by `lock`.
  std::mutex lock;
  std::condition_variable changed;
  std::vector<Work> queue;
  // Workers between taking a directory and reporting it back; idle workers wait while this is
  // non-zero.
  int active = 0;
  long long total = 0;
  int unreadable = 0;
  bool cancelled = false;
  // Also read by the watchdog while it waits on the clock, without the lock.
  std::atomic<bool> finished{false};
  int replacements = 0;
  int group = 0;  // workers the run still waits for
  std::vector<std::string> stalled;
  std::vector<std::shared_ptr<WorkerState>> workers;

  explicit Run(RegionClassifier c) : classifier(std::move(c)) {}

  // A subfolder that is itself a root is skipped, since run() queues every root separately.
  bool isRootPath(std::string_view path) const {
    for (const std::string& r : roots) {
      if (r.size() == path.size() && r == path) return true;
    }
    return false;
  }

  void leaveGroup() {
    // Called with `lock` held.
    if (--group == 0) changed.notify_all();
  }

  void startWorker();
  void workerLoop(const std::shared_ptr<WorkerState>& state);
  struct Read {
    std::vector<Work> subdirectories;
    long long entries = 0;
    bool readable = true;
  };
  Read readDirectory(const Work& work, WorkerState& state);
  void watchdog();
};

struct ThreadStart {
  std::shared_ptr<Run> run;
  std::shared_ptr<WorkerState> state;
};

void* workerEntry(void* raw) {
  std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(raw));
  const int nice = niceValue(start->run->qos);
  if (nice != 0) ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), nice);
  start->run->workerLoop(start->state);
  return nullptr;
}

// The worker is counted in group before its thread exists, so run() cannot see zero before the
// thread starts; a failed pthread_create abandons the state and leaves the group again.
void Run::startWorker() {
  auto state = std::make_shared<WorkerState>();
  {
    std::lock_guard guard(lock);
    workers.push_back(state);
    ++group;
  }
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kWorkerStack);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  // Through this record the thread shares ownership of the Run, which keeps it alive after run()
  // returns.
  auto* start = new ThreadStart{shared_from_this(), state};
  pthread_t thread;
  if (pthread_create(&thread, &attr, workerEntry, start) != 0) {
    delete start;
    std::lock_guard guard(lock);
    state->abandoned = true;
    leaveGroup();
  }
  pthread_attr_destroy(&attr);
}

void Run::workerLoop(const std::shared_ptr<WorkerState>& state) {
  std::unique_lock guard(lock);
  for (;;) {
    while (queue.empty() && active != 0 && !cancelled) changed.wait(guard);
    // An empty queue with nothing active means the walk is done; the notify_all after each
    // --active wakes every waiter to see it.
    if (queue.empty() || cancelled) break;
    // Taking from the back makes the queue a stack, so the walk goes deep before wide.
    Work work = std::move(queue.back());
    queue.pop_back();
    ++active;
    // Stamped under the lock so the watchdog, reading under the same lock, sees a path and start
    // time that belong together.
    state->path = work.path;
    state->since = clock->now();
    guard.unlock();

    // Polled once per directory; other workers finish the directory they hold before seeing
    // cancelled.
    if (isCancelled && isCancelled()) {
      guard.lock();
      cancelled = true;
      --active;
      state->path.reset();
      changed.notify_all();
      break;
    }

    Read read = readDirectory(work, *state);

    guard.lock();
    // The watchdog already released this worker's active slot and group place, so its result is
    // dropped and it must not leave the group again.
    if (state->abandoned) break;
    state->path.reset();
    for (Work& sub : read.subdirectories) queue.push_back(std::move(sub));
    --active;
    const long long old = total;
    total += read.entries;
    if (!read.readable) ++unreadable;
    const long long now = total;
    changed.notify_all();
    // Dividing both totals by kProgressStep detects a crossing: 49990 to 50010 gives 0 and 1, so
    // progress(50010) runs, outside the lock.
    if (progress && now / kProgressStep != old / kProgressStep) {
      guard.unlock();
      progress(now);
      guard.lock();
    }
  }
  if (!state->abandoned) leaveGroup();
}

// Returns the subfolders to queue; readable is false when the directory cannot be opened or the
// worker was abandoned.
Run::Read Run::readDirectory(const Work& work, WorkerState& state) {
  Read result;
  if (hook) hook(work.path);
  const int fd = ::open(work.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    result.readable = false;
    return result;
  }
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    result.readable = false;
    return result;
  }

  struct Child {
    std::size_t nameAt;
    std::uint32_t nameLength;
    bool isDir;
    SearchRegion region;
    std::size_t pathIndex;  // into `paths` for folders
  };
  // Reused between directories of the same thread.
  thread_local std::string nameBuffer;
  thread_local std::vector<Child> children;
  thread_local std::vector<std::string> paths;
  nameBuffer.clear();
  children.clear();
  paths.clear();
  std::array<std::uint64_t, 3> perRegion{};
  std::array<std::uint64_t, 3> bytesPerRegion{};

  // For "/" the prefix is empty, so children become "/name" rather than "//name".
  const std::string prefix = work.path == "/" ? std::string() : work.path;
  while (const dirent* entry = ::readdir(dir)) {
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
    const std::size_t length = std::strlen(name);
    const std::string_view nameView(name, length);
    bool isDir = entry->d_type == DT_DIR;
    // With no type reported, fstatat without following links decides, so a symlink to a folder
    // counts as a file.
    if (entry->d_type == DT_UNKNOWN) {
      struct stat st {};
      isDir = ::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
    }
    SearchRegion region = work.region;
    std::size_t pathIndex = 0;
    if (isDir) {
      std::string childPath = prefix;
      childPath += '/';
      // This path opens and classifies the folder; a non-ASCII name goes through decodeLossy here,
      // while the stored entry keeps the raw bytes.
      if (isAscii(nameView)) {
        childPath += nameView;
      } else {
        childPath += decodeLossy(nameView);
      }
      // An ignored folder, another root, a folder whose lstat fails or one on a foreign device
      // gets no entry and is not walked.
      if (ignore.count(childPath) != 0 || isRootPath(childPath)) continue;
      struct stat st {};
      if (::lstat(childPath.c_str(), &st) != 0 || devices.count(st.st_dev) == 0) continue;
      const std::string_view decodedName(childPath.data() + prefix.size() + 1, childPath.size() - prefix.size() - 1);
      region = classifier.region(childPath, decodedName, work.region);
      pathIndex = paths.size();
      paths.push_back(std::move(childPath));
    }
    // Names are gathered first so each region's children can be appended in a single locked batch.
    const std::size_t at = nameBuffer.size();
    nameBuffer.append(nameView);
    children.push_back({at, static_cast<std::uint32_t>(length), isDir, region, pathIndex});
    const auto r = static_cast<std::size_t>(region);
    ++perRegion[r];
    bytesPerRegion[r] += length;
  }

  if (children.empty()) {
    ::closedir(dir);
    return result;
  }

  std::vector<std::uint32_t> ids(children.size());
  for (std::size_t r = 0; r < 3; ++r) {
    if (perRegion[r] == 0) continue;
    RegionBox& box = boxes[r];
    std::lock_guard boxGuard(box.lock);
    // Checked under the box lock, so once the watchdog abandons this worker, no later batch from
    // it reaches the store that run() moves out under the same lock.
    if (state.abandoned) {
      ::closedir(dir);
      return Read{{}, 0, false};
    }
    // The whole batch is refused if the entry limit or the store's capacity would be passed, e.g.
    // 99 stored + 2 children > limit 100.
    if (static_cast<std::uint64_t>(box.store.count()) + perRegion[r] > regionEntryLimit ||
        !box.store.canAppend(perRegion[r], bytesPerRegion[r])) {
      // A full region cannot take this folder; the run ends without an index
      // rather than with one that silently lacks entries.
      {
        std::lock_guard guard(lock);
        cancelled = true;
        changed.notify_all();
      }
      ::closedir(dir);
      return Read{{}, 0, true};
    }
    // All children of region r are appended in one batch under its lock, so they sit next to each
    // other in that store.
    for (std::size_t k = 0; k < children.size(); ++k) {
      const Child& c = children[k];
      if (static_cast<std::size_t>(c.region) != r) continue;
      const std::uint32_t index =
          box.store.append(std::string_view(nameBuffer.data() + c.nameAt, c.nameLength), work.parent, c.isDir);
      // The region goes in the top two bits: region 2, index 5 gives 0x80000005.
      ids[k] = index | static_cast<std::uint32_t>(r) << 30;
    }
  }

  for (std::size_t k = 0; k < children.size(); ++k) {
    const Child& c = children[k];
    if (c.isDir) result.subdirectories.push_back({std::move(paths[c.pathIndex]), ids[k], c.region});
  }
  result.entries = static_cast<long long>(children.size());
  ::closedir(dir);
  return result;
}

// Checks every worker at each wake-up, then sleeps watchInterval on the run's clock, until run()
// sets finished.
void Run::watchdog() {
  std::unique_lock guard(lock);
  while (!finished) {
    // Read once, under the lock the workers stamp their start under, so that
    // no start lies after it and the wait below cannot miss a later advance.
    const double now = clock->now();
    for (std::size_t i = 0; i < workers.size(); ++i) {
      // Copied, not referenced: startWorker below appends to workers and may reallocate the
      // vector.
      const std::shared_ptr<WorkerState> state = workers[i];
      if (state->abandoned || !state->path || now - state->since <= stallLimit) continue;
      state->abandoned = true;
      stalled.push_back(*state->path);
      ++unreadable;
      // The stuck worker's active slot is released here, so the others can finish without it.
      --active;
      ++replacements;
      // startWorker takes the lock itself, so it is released around the call.
      if (replacements <= kMaxReplacements) {
        guard.unlock();
        startWorker();
        guard.lock();
      } else {
        cancelled = true;
      }
      // Leaving only after the replacement has joined keeps group from touching zero in between,
      // which would end the run early.
      leaveGroup();
    }
    changed.notify_all();
    guard.unlock();
    // The wait also checks finished, which run() sets before calling wake().
    clock->waitUntil(now + watchInterval, [this] { return finished.load(); });
    guard.lock();
  }
}

}  // namespace

std::vector<std::string> ParallelWalker::walkedRoots(std::string_view root, const std::vector<std::string>& include) {
  // An include equal to a root already listed would be walked twice.
  std::vector<std::string> roots{normalize(root)};
  for (const std::string& inc : include) {
    std::string r = normalize(inc);
    if (std::find(roots.begin(), roots.end(), r) == roots.end()) roots.push_back(std::move(r));
  }
  return roots;
}

ParallelWalker::ParallelWalker(WalkOptions options, RegionClassifier classifier)
    : ParallelWalker(std::move(options), std::move(classifier), Environment{}) {}

ParallelWalker::ParallelWalker(WalkOptions options, RegionClassifier classifier, Environment environment)
    : options_(std::move(options)), classifier_(std::move(classifier)), environment_(std::move(environment)) {
  // Ignore entries are normalised so they match child paths, which are built without a trailing
  // slash.
  if (!environment_.clock) environment_.clock = std::make_shared<platform::LiveWaitableClock>();
  for (const std::string& p : options_.ignore) ignore_.push_back(normalize(p));
}

int ParallelWalker::unreadableCount() const {
  std::lock_guard guard(resultLock_);
  return unreadableCount_;
}

std::vector<std::string> ParallelWalker::stalledPaths() const {
  std::lock_guard guard(resultLock_);
  return stalledPaths_;
}

std::shared_ptr<const SearchIndex> ParallelWalker::run(const std::function<bool()>& isCancelled,
                                                       const std::function<void(long long)>& progress) {
  auto run = std::make_shared<Run>(classifier_);
  run->roots = walkedRoots(options_.root, options_.include);
  run->ignore.insert(ignore_.begin(), ignore_.end());
  run->clock = environment_.clock;
  run->hook = environment_.beforeOpen;
  run->isCancelled = isCancelled;
  run->progress = progress;
  run->qos = options_.qos;
  run->regionEntryLimit = std::min(environment_.regionEntryLimit, RegionStore::kMaxEntries);

  // A root whose lstat fails adds no device, so all its subfolders are skipped; with "/" among the
  // roots, "/System/Volumes/Data" is probed too.
  std::vector<std::string> deviceProbes = run->roots;
  if (std::find(run->roots.begin(), run->roots.end(), "/") != run->roots.end()) {
    deviceProbes.push_back("/System/Volumes/Data");
  }
  for (const std::string& p : deviceProbes) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) == 0) run->devices.insert(st.st_dev);
  }

  // Root i gives its children entry_id::root(i) as parent, matching its place in run->roots passed
  // to the index.
  for (std::size_t i = 0; i < run->roots.size(); ++i) {
    run->queue.push_back({run->roots[i], entry_id::root(static_cast<long long>(i)), classifier_.region(run->roots[i])});
  }
  // Roots are popped from the back; keep the main root first.
  std::reverse(run->queue.begin(), run->queue.end());

  if (options_.threads < 0) entry_id::fatal("negative walker thread count");
  // Limits below 0.05 s are raised to it; one whose nanosecond count is not finite or too large
  // ends in entry_id::fatal.
  const double stall = std::max(options_.stallTimeout, 0.05);
  const double stallNanoseconds = stall * 1e9;
  if (!std::isfinite(stallNanoseconds) || stallNanoseconds >= 18446744073709551616.0) {
    entry_id::fatal("stall timeout out of range");
  }
  run->stallLimit = stall;
  // Checks run four times per stall limit, kept between 0.05 s and 1 s: the default 20 s gives 1
  // s, and 0.1 s gives 0.05 s.
  run->watchInterval = std::clamp(stall * 0.25, 0.05, 1.0);

  for (int i = 0; i < options_.threads; ++i) run->startWorker();
  std::thread watchdog([run] { run->watchdog(); });

  std::vector<std::string> stalled;
  bool cancelled = false;
  int unreadable = 0;
  {
    std::unique_lock guard(run->lock);
    run->changed.wait(guard, [&] { return run->group == 0; });
    run->finished = true;
    run->changed.notify_all();
    run->clock->wake();
    stalled = run->stalled;
    cancelled = run->cancelled;
    unreadable = run->unreadable;
  }
  // Joined after the lock is released, since the watchdog needs that lock to leave its loop.
  watchdog.join();
  {
    std::lock_guard guard(resultLock_);
    stalledPaths_ = std::move(stalled);
    unreadableCount_ = unreadable;
  }
  if (cancelled) return nullptr;

  std::array<RegionStore, 3> stores;
  for (std::size_t r = 0; r < 3; ++r) {
    // Each box is taken under its lock because an abandoned worker may still be running and reach
    // for it.
    std::lock_guard guard(run->boxes[r].lock);
    stores[r] = std::move(run->boxes[r].store);
    run->boxes[r].store = RegionStore{};
    stores[r].shrinkToFit();
  }
  return std::make_shared<const SearchIndex>(run->roots, std::move(stores));
}

// MARK: - IndexBuilder

IndexBuilder::IndexBuilder(std::vector<std::string> roots, RegionClassifier classifier)
    : classifier_(std::move(classifier)) {
  for (const std::string& r : roots) roots_.push_back(ParallelWalker::normalize(r));
}

// The longest root containing the path wins: with roots "/" and "/Users", "/Users/a" maps to
// "/Users" and "/Usersx" to "/".
std::optional<std::size_t> IndexBuilder::rootFor(std::string_view path) const {
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < roots_.size(); ++i) {
    const std::string& r = roots_[i];
    const bool matches =
        r == "/" ? !path.empty() && path.front() == '/'
                 : path == r || (path.size() > r.size() && path.substr(0, r.size()) == r && path[r.size()] == '/');
    if (matches && (!best || r.size() > roots_[*best].size())) best = i;
  }
  return best;
}

void IndexBuilder::add(std::string_view path, bool isDirectory) {
  const std::optional<std::size_t> rootIndex = rootFor(path);
  if (!rootIndex) return;
  // A path given again, as a file or a folder, is ignored; the match is on the exact string.
  if (!seen_.insert(std::string(path)).second) return;
  const std::string& root = roots_[*rootIndex];
  // min keeps a path equal to its root within bounds; it yields no parts and so no entry.
  std::string_view rest = root == "/" ? path.substr(1) : path.substr(std::min(path.size(), root.size() + 1));

  std::vector<std::string_view> parts;
  while (!rest.empty()) {
    // Splits on "/" and drops empty parts, so "a//b/" yields a and b.
    const std::size_t slash = std::min(rest.find('/'), rest.size());
    if (slash > 0) parts.push_back(rest.substr(0, slash));
    rest.remove_prefix(std::min(slash + 1, rest.size()));
  }

  // The rebuilt folder path keys dirs_, so each folder is created once however many paths pass
  // through it.
  std::string prefix = root == "/" ? std::string() : root;
  std::uint32_t parent = entry_id::root(static_cast<long long>(*rootIndex));
  SearchRegion region = classifier_.region(root);
  for (std::size_t k = 0; k < parts.size(); ++k) {
    prefix += '/';
    prefix += parts[k];
    const bool last = k + 1 == parts.size();
    // A file becomes one entry under the last folder; when its store cannot take it, the add stops
    // without an entry.
    if (last && !isDirectory) {
      RegionStore& store = stores_[static_cast<std::size_t>(region)];
      if (!store.canAppend(1, parts[k].size())) return;
      store.append(parts[k], parent, false);
      return;
    }
    if (auto it = dirs_.find(prefix); it != dirs_.end()) {
      parent = it->second.id;
      region = it->second.region;
      continue;
    }
    // A missing folder is classified from its parent's region, and its packed id becomes the
    // parent of the next part.
    const SearchRegion folderRegion = classifier_.region(prefix, parts[k], region);
    RegionStore& store = stores_[static_cast<std::size_t>(folderRegion)];
    if (!store.canAppend(1, parts[k].size())) return;
    const std::uint32_t index = store.append(parts[k], parent, true);
    const std::uint32_t id = entry_id::pack(rawValue(folderRegion), index);
    dirs_.emplace(prefix, Dir{id, folderRegion});
    parent = id;
    region = folderRegion;
  }
}

std::shared_ptr<const SearchIndex> IndexBuilder::build() const {
  return std::make_shared<const SearchIndex>(roots_, stores_);
}

}  // namespace pommelbox
