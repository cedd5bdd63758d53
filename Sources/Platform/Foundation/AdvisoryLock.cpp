#include "Platform/Foundation/AdvisoryLock.h"

#include "Platform/Foundation/Clock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>

namespace platform {

Result<AdvisoryLock> AdvisoryLock::acquire(const std::string& path, const Wait& wait) {
  const auto failed = [&](const std::string& why, int code) -> Result<AdvisoryLock> {
    return failure("cannot lock " + path + ": " + why, code);
  };
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return failed(std::strerror(errno), errno);
  AdvisoryLock lock{fd};
  const std::function<double()> clock = wait.clock ? wait.clock : std::function<double()>(systemUptime);
  const double start = clock();
  // Short pauses first: most holders are done within a millisecond.
  double step = 0.001;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return lock;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return failed(std::strerror(errno), errno);
    const double left = start + wait.timeout - clock();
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
    step = std::min(step * 2, 0.05);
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
