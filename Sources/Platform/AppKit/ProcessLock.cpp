/*
 * Acquire opens or creates the lock file, takes an exclusive flock and writes the process id.
 * Holder and holders probe with a non-blocking shared flock and read the stated id only when that
 * is refused. The object owns the held descriptor: moves hand it over and release closes it, which
 * frees the lock.
 */
#include "Platform/AppKit/ProcessLock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <thread>
#include <utility>

#include "Platform/Foundation/DistributedNotificationCenter.h"
#include "Platform/Foundation/PrivateFolder.h"

namespace platform {

namespace {

// Must match the length of fileSuffix; holders strips this many bytes from file names.
constexpr std::size_t kSuffixLength = 5;  // ".lock"

// A lock file is a regular file of ours; anything else is left alone.
bool isOurFile(int fd) {
  struct stat st {};
  // Checked on the open descriptor, not the path, so the file examined is the one locked.
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid();
}

// The holder's process id as the file states it; 0 when it states none.
std::int32_t statedHolder(int fd) {
  char text[24];
  const ssize_t size = pread(fd, text, sizeof text - 1, 0);
  if (size <= 0) return 0;
  std::int64_t pid = 0;
  ssize_t i = 0;
  for (; i < size && text[i] >= '0' && text[i] <= '9'; ++i) {
    pid = pid * 10 + (text[i] - '0');
    // Checked per digit: an id above the int32 range reads as none.
    if (pid > std::numeric_limits<std::int32_t>::max()) return 0;
  }
  // Accepts only digits, optionally followed by exactly one final line feed; "123\n" gives 123,
  // while "123x", "12\n3" or a leading non-digit give 0.
  if (i == 0 || (i < size && !(text[i] == '\n' && i + 1 == size))) return 0;
  return static_cast<std::int32_t>(pid);
}

// The live holder of the lock file at `path`, or 0.
std::int32_t liveHolder(const std::string& path) {
  // O_NOFOLLOW refuses a symbolic link at the path; O_NONBLOCK keeps opening a FIFO placed there
  // from blocking.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return 0;
  std::int32_t pid = 0;
  if (isOurFile(fd)) {
    int result;
    do {
      result = flock(fd, LOCK_SH | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    // Getting a shared lock means nobody holds it exclusively, so the file is stale and the probe
    // lock is dropped at once.
    if (result == 0) {
      flock(fd, LOCK_UN);  // stale: nobody holds it
    } else if (errno == EWOULDBLOCK) {
      pid = statedHolder(fd);
    }
  }
  close(fd);
  return pid;
}

}  // namespace

bool ProcessLock::isValidName(const std::string& name) {
  // A leading dot excludes ".", ".." and hidden names; the character set keeps "/" out.
  if (name.empty() || name.size() > 200 || name.front() == '.') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '_';
  });
}

ProcessLock ProcessLock::acquire(const std::string& bundleIdentifier, const std::string& folder) {
  const std::string where = folder.empty() ? DistributedNotificationCenter::defaultFolder() : folder;
  if (!isValidName(bundleIdentifier)) {
    ProcessLock lock(Status::failed, "");
    lock.failure_ = "not a usable lock name: \"" + bundleIdentifier + "\"";
    return lock;
  }
  ProcessLock lock(Status::failed, where + "/" + bundleIdentifier + fileSuffix);
  if (auto ready = preparePrivateFolder(where); !ready) {
    lock.failure_ = std::move(ready.error().reason);
    return lock;
  }
  // Created 0600 when missing and never truncated on open, so a holder's stated id survives
  // another process's failed attempt.
  const int fd = open(lock.path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0) {
    lock.failure_ = "cannot open " + lock.path_ + ": " + std::strerror(errno);
    return lock;
  }
  if (!isOurFile(fd)) {
    close(fd);
    lock.failure_ = lock.path_ + " is not a regular file of this user's";
    return lock;
  }
  // Another process looking for running programs holds the lock shared for
  // a moment; only a lock that stays taken is another holder.
  for (int attempt = 0; attempt < 5; ++attempt) {
    // Up to five tries 2 ms apart, about 10 ms in all, so a brief shared lock from a prober does
    // not read as another holder.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      const std::string pid = std::to_string(getpid()) + "\n";
      // Truncates before writing, so a shorter id leaves no digits of an older, longer one behind.
      if (ftruncate(fd, 0) != 0 || pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
        lock.failure_ = "cannot write " + lock.path_ + ": " + std::strerror(errno);
        close(fd);
        return lock;
      }
      lock.status_ = Status::held;
      lock.fd_ = fd;
      return lock;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      lock.failure_ = "cannot lock " + lock.path_ + ": " + std::strerror(errno);
      close(fd);
      return lock;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  lock.status_ = Status::heldElsewhere;
  lock.otherHolder_ = statedHolder(fd);
  close(fd);
  return lock;
}

std::optional<std::int32_t> ProcessLock::holder(const std::string& bundleIdentifier, const std::string& folder) {
  // Unlike acquire, an empty folder means none, and the folder is only checked, never created.
  if (folder.empty() || !isValidName(bundleIdentifier) || !checkPrivateFolder(folder)) return std::nullopt;
  const std::int32_t pid = liveHolder(folder + "/" + bundleIdentifier + fileSuffix);
  if (pid == 0) return std::nullopt;
  return pid;
}

std::vector<ProcessLock::Holder> ProcessLock::holders(const std::string& folder) {
  std::vector<Holder> found;
  if (folder.empty() || !checkPrivateFolder(folder)) return found;
  DIR* directory = opendir(folder.c_str());
  if (directory == nullptr) return found;
  while (const dirent* item = readdir(directory)) {
    const std::string file = item->d_name;
    // Skips names no longer than the suffix, so a bare ".lock" yields no empty identifier.
    if (file.size() <= kSuffixLength || file.compare(file.size() - kSuffixLength, kSuffixLength, fileSuffix) != 0) {
      continue;
    }
    std::string name = file.substr(0, file.size() - kSuffixLength);
    if (!isValidName(name)) continue;
    if (const std::int32_t pid = liveHolder(folder + "/" + file); pid != 0) found.push_back({std::move(name), pid});
  }
  closedir(directory);
  std::sort(found.begin(), found.end(),
            [](const Holder& a, const Holder& b) { return a.bundleIdentifier < b.bundleIdentifier; });
  return found;
}

ProcessLock::ProcessLock(ProcessLock&& other) noexcept
    : status_(other.status_),
      path_(std::move(other.path_)),
      fd_(std::exchange(other.fd_, -1)),
      otherHolder_(other.otherHolder_),
      failure_(std::move(other.failure_)) {
  // The source is marked failed so that a moved-from lock never reports held without a descriptor.
  if (other.status_ == Status::held) other.status_ = Status::failed;
}

ProcessLock& ProcessLock::operator=(ProcessLock&& other) noexcept {
  if (this != &other) {
    // Releases this object's own lock first, or its descriptor would leak and its lock stay held.
    release();
    status_ = other.status_;
    path_ = std::move(other.path_);
    fd_ = std::exchange(other.fd_, -1);
    otherHolder_ = other.otherHolder_;
    failure_ = std::move(other.failure_);
    if (other.status_ == Status::held) other.status_ = Status::failed;
  }
  return *this;
}

ProcessLock::~ProcessLock() { release(); }

void ProcessLock::release() {
  if (fd_ >= 0) {
    // Closing the only descriptor of the open file releases the lock.
    close(fd_);
    fd_ = -1;
  }
}

}  // namespace platform
