/*
 * These are helpers for Unix stream sockets. fillAddress builds a sockaddr_un, millisecondsUntil
 * turns an uptime deadline into a poll time-out, and connectToOwnServer connects and then checks
 * the peer's uid. Once the descriptor exists, every failure path closes it.
 */
#include "Platform/Foundation/Sockets.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>

#include "Platform/Foundation/Clock.h"

namespace platform::sockets {

namespace {

timeval timevalOf(double seconds) {
  // The time-out is capped at one day. For example, 2.5 gives 2 s and 500000 µs, while 0.0000004
  // truncates to zero and is raised to 1000 µs.
  seconds = std::min(seconds, 86400.0);
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(seconds);
  tv.tv_usec = static_cast<suseconds_t>((seconds - std::floor(seconds)) * 1e6);
  // A zero time-out would mean none at all.
  if (tv.tv_sec == 0 && tv.tv_usec == 0) tv.tv_usec = 1000;
  return tv;
}

}  // namespace

bool fillAddress(const std::string& path, sockaddr_un& address) {
  // An empty path names no socket (and would make an unnamed address).
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  address = {};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

int millisecondsUntil(double deadline) {
  // The remaining time is rounded up. For example, 0.0012 s left gives 2 ms, so a poll never wakes
  // before the deadline. A deadline already past gives 0.
  const double ms = std::ceil((deadline - systemUptime()) * 1000.0);
  if (ms <= 0) return 0;
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

Result<int> connectToOwnServer(const std::string& path, double timeout) {
  sockaddr_un address{};
  if (!fillAddress(path, address)) return failure("cannot connect to " + path + ": not a usable socket path", EINVAL);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return failure("cannot create a socket: " + std::string(std::strerror(errno)), errno);
  // Every failure after socket() goes through this, so no descriptor leaks.
  const auto failed = [&](std::string message, int code) {
    ::close(fd);
    return failure(std::move(message), code);
  };
  if (timeout > 0) {
    const timeval tv = timevalOf(timeout);
    if (::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) != 0 ||
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0) {
      return failed("cannot set the time-outs of a socket: " + std::string(std::strerror(errno)), errno);
    }
  }
  int connected;
  // A connect interrupted by a signal is tried again.
  do {
    connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  } while (connected != 0 && errno == EINTR);
  if (connected != 0) return failed("cannot connect to " + path + ": " + std::strerror(errno), errno);
  ucred server{};
  socklen_t size = sizeof server;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &server, &size) != 0) {
    return failed("cannot tell who serves " + path + ": " + std::strerror(errno), errno);
  }
  // A short answer carries no full uid, so it is refused.
  if (size != sizeof server) return failed("cannot tell who serves " + path, EPROTO);
  // The effective uid is used, the same uid the server's credentials are compared against.
  if (server.uid != ::geteuid()) {
    return failed("refused " + path + ": it is served by another user (uid " + std::to_string(server.uid) + ")", EPERM);
  }
  return fd;
}

}  // namespace platform::sockets
