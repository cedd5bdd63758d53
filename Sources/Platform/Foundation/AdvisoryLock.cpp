#include "Platform/Foundation/AdvisoryLock.h"

#include "Platform/Foundation/Clock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace platform {

namespace {

// Pauses between looks: short at first and whenever the lock changes hands,
// as most holders are done within milliseconds.
constexpr double kFirstPause = 0.001;
constexpr double kLongestPause = 0.010;
// Looking at more waiters than this says nothing more about one's turn.
constexpr std::size_t kMostWaitersCounted = 256;

// Each taker of the lock shows where it stands with a read lock on one byte:
// a waiter at its place in the line, the holder at the same place moved up
// into the holders' range. Read locks need only a descriptor open for
// reading, so folders take them as files do, and they keep out no one: they
// only show.
constexpr off_t kHolding = off_t{1} << 62;

// A place in the line: nanoseconds on the monotonic clock, which every
// process of the machine reads alike.
off_t arrivalNow() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<off_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec + 1;
}

bool show(int fd, off_t at, short type) {
  struct flock mark {};
  mark.l_type = type;
  mark.l_whence = SEEK_SET;
  mark.l_start = at;
  mark.l_len = 1;
  return ::fcntl(fd, F_OFD_SETLK, &mark) == 0;
}

// The first mark another descriptor shows in [from, to) (to 0: to the end).
std::optional<struct flock> markIn(int fd, off_t from, off_t to) {
  struct flock probe {};
  probe.l_type = F_WRLCK;  // what any mark there would keep out
  probe.l_whence = SEEK_SET;
  probe.l_start = from;
  probe.l_len = to == 0 ? 0 : to - from;
  if (::fcntl(fd, F_OFD_GETLK, &probe) != 0 || probe.l_type == F_UNLCK) return std::nullopt;
  return probe;
}

// How many wait in the line before `place` (bounded).
std::size_t waitersAhead(int fd, off_t place) {
  std::size_t found = 0;
  std::vector<std::pair<off_t, off_t>> ranges{{0, place}};  // [from, to)
  while (!ranges.empty() && found < kMostWaitersCounted) {
    const auto [from, to] = ranges.back();
    ranges.pop_back();
    if (from >= to) continue;
    const auto mark = markIn(fd, from, to);
    if (!mark) continue;
    ++found;
    ranges.emplace_back(from, mark->l_start);
    // A lock of length 0 runs to the end of every file.
    if (mark->l_len > 0) ranges.emplace_back(mark->l_start + mark->l_len, to);
  }
  return found;
}

// Who holds the lock now, by the place it waited at; none when nobody shows.
std::optional<off_t> holder(int fd) {
  const auto mark = markIn(fd, kHolding, 0);
  if (!mark) return std::nullopt;
  return mark->l_start;
}

}  // namespace

Result<AdvisoryLock> AdvisoryLock::acquire(const std::string& path, const Wait& wait) {
  const auto failed = [&](const std::string& why, int code) -> Result<AdvisoryLock> {
    return failure("cannot lock " + path + ": " + why, code);
  };
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return failed(std::strerror(errno), errno);
  AdvisoryLock lock{fd};

  // Waiters take turns in the order they came: each shows its place, and
  // only the first in the line asks for the lock. A holder that lets go and
  // asks again at once, as a writer of many keys does, goes to the end of
  // the line instead of taking the lock back before the others wake. Where
  // places cannot be shown, a waiter simply waits for the lock.
  const off_t place = arrivalNow();
  bool inLine = false;
  // 0 once the lock is had; EWOULDBLOCK while another holds it.
  const auto take = [&]() -> int {
    for (;;) {
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
      if (errno != EINTR) return errno;
    }
    if (inLine) show(fd, place, F_UNLCK);
    show(fd, kHolding + place, F_RDLCK);
    return 0;
  };
  if (waitersAhead(fd, place) == 0) {
    if (const int error = take(); error != EWOULDBLOCK) {
      if (error == 0) return lock;
      return failed(std::strerror(error), error);
    }
  }
  inLine = show(fd, place, F_RDLCK);

  const std::function<double()> clock = wait.clock ? wait.clock : std::function<double()>(systemUptime);
  // The time-out runs while the lock stays with one holder: one that is
  // stopped or hung (or a waiter ahead that never takes its turn) refuses
  // those behind it, but no one is refused while the others take turns.
  double deadline = clock() + wait.timeout;
  double step = kFirstPause;
  std::optional<off_t> holding = holder(fd);
  for (;;) {
    const double left = deadline - clock();
    if (left <= 0) {
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%g", wait.timeout);
      return failed(std::string("another process held it for ") + seconds + " s", EWOULDBLOCK);
    }
    const double pause = std::min(step, left);
    if (wait.pause) {
      wait.pause(pause);
    } else {
      std::this_thread::sleep_for(std::chrono::duration<double>(pause));
    }
    step = std::min(step * 2, kLongestPause);

    if (const std::optional<off_t> now = holder(fd); now != holding) {
      if (now) {
        deadline = clock() + wait.timeout;
        step = kFirstPause;
      }
      holding = now;
    }
    if (waitersAhead(fd, place) > 0) continue;
    if (const int error = take(); error != EWOULDBLOCK) {
      if (error == 0) return lock;
      return failed(std::strerror(error), error);
    }
  }
}

AdvisoryLock::AdvisoryLock(AdvisoryLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

AdvisoryLock& AdvisoryLock::operator=(AdvisoryLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

AdvisoryLock::~AdvisoryLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace platform
