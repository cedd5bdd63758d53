/*
 * Runs a Unix socket server under another user's identity in a forked child, and reports how many
 * connections and bytes reached it. The parent binds and forks, then talks to the child over three
 * pipes: ready carries one byte once the child listens, the parent's closing of stop tells the
 * child to finish, and result carries two 64-bit counts back. The constructor waits on ready,
 * heard closes stop and reads result, and end kills and reaps a child still running.
 */
#include "Support/ForeignListener.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace testing_support {

namespace {

// The most connections held open at once; one arriving when all are taken is read once and closed,
// so later bytes on it go uncounted.
constexpr int kMaximumOpen = 32;
constexpr int kPatienceMilliseconds = 120'000;

// Reads what is there without waiting; false once the sender has closed
// (or the connection failed).
bool readWaiting(int fd, std::uint64_t& bytes) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) {
      bytes += static_cast<std::uint64_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // True only when the socket would block and is still open; end of stream or any other error
    // gives false.
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
}

// Closes every descriptor from 3 on but `keep` (sorted): the child must
// not hold the ends of another listener's pipes, which would keep that one
// from hearing its stop.
void closeAllBut(const int (&keep)[4]) {
  // With keep {3, 5, 7, 9}, this closes 4, 6, 8 and then 10 upward; a kept descriptor below from,
  // such as a duplicate, is skipped.
  unsigned from = 3;
  for (const int fd : keep) {
    const auto kept = static_cast<unsigned>(fd);
    if (kept < from) continue;
    if (kept > from) ::close_range(from, kept - 1, 0);
    from = kept + 1;
  }
  ::close_range(from, ~0U, 0);
}

// The child, after fork: system calls only.
[[noreturn]] void listenAs(int listener, uid_t uid, int ready, int stop, int result) {
  int keep[4] = {listener, ready, stop, result};
  // Insertion sort of the four descriptors, since closeAllBut needs them ascending.
  for (int i = 1; i < 4; ++i) {
    for (int j = i; j > 0 && keep[j - 1] > keep[j]; --j) std::swap(keep[j - 1], keep[j]);
  }
  closeAllBut(keep);
  // Groups go first and the group id before the user id, since once the user id is dropped the
  // others can no longer be changed; each failing step exits with its own code.
  if (::setgroups(0, nullptr) != 0 || ::setresgid(uid, uid, uid) != 0 || ::setresuid(uid, uid, uid) != 0) ::_exit(2);
  // The server's credentials are the ones it has when it starts to listen.
  if (::listen(listener, 16) != 0) ::_exit(3);
  const char byte = 1;
  if (::write(ready, &byte, 1) != 1) ::_exit(4);
  ::close(ready);
  std::uint64_t counts[2] = {0, 0};  // connections, bytes
  int open[kMaximumOpen];
  int openCount = 0;
  bool stopping = false;
  while (!stopping) {
    pollfd fds[2 + kMaximumOpen];
    fds[0] = {listener, POLLIN, 0};
    fds[1] = {stop, POLLIN, 0};
    for (int i = 0; i < openCount; ++i) fds[2 + i] = {open[i], POLLIN, 0};
    if (::poll(fds, static_cast<nfds_t>(openCount) + 2, -1) < 0) {
      if (errno == EINTR) continue;
      ::_exit(5);
    }
    // Walks backward, so moving the last open socket into a closed one's slot never skips one not
    // yet read.
    for (int i = openCount; i-- > 0;) {
      if (fds[2 + i].revents == 0 || readWaiting(open[i], counts[1])) continue;
      ::close(open[i]);
      open[i] = open[--openCount];
    }
    // The parent closing its end of stop leaves the pipe readable at end of file.
    stopping = fds[1].revents != 0;
    // Last, so that what came just before the stop is still taken.
    for (;;) {
      const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (client < 0) break;
      ++counts[0];
      // A client that has already closed is counted and dropped; one still open is kept for later
      // reads unless the table is full.
      if (!readWaiting(client, counts[1]) || openCount == kMaximumOpen) {
        ::close(client);
      } else {
        open[openCount++] = client;
      }
    }
  }
  for (int i = 0; i < openCount; ++i) readWaiting(open[i], counts[1]);
  ::_exit(::write(result, counts, sizeof counts) == static_cast<ssize_t>(sizeof counts) ? 0 : 6);
}

}  // namespace

ForeignListener::ForeignListener(const std::string& path, uid_t uid) : path_(path) {
  sockaddr_un address{};
  // sun_path must also hold the terminating NUL, so a path as long as the field is refused.
  if (path.size() >= sizeof address.sun_path) throw std::runtime_error("socket path too long: " + path);
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listener < 0) throw std::runtime_error("cannot create a socket");
  ::unlink(path.c_str());
  if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::chmod(path.c_str(), 0666) != 0) {
    const int code = errno;
    ::close(listener);
    throw std::runtime_error("cannot bind " + path + ": " + std::strerror(code));
  }
  int ready[2], stop[2], result[2];
  if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(stop, O_CLOEXEC) != 0 || ::pipe2(result, O_CLOEXEC) != 0) {
    ::close(listener);
    throw std::runtime_error("cannot make pipes");
  }
  child_ = ::fork();
  if (child_ == 0) {
    ::close(ready[0]);
    ::close(stop[1]);
    ::close(result[0]);
    listenAs(listener, uid, ready[1], stop[0], result[1]);
  }
  ::close(listener);
  ::close(ready[1]);
  ::close(stop[0]);
  ::close(result[1]);
  stop_ = stop[1];
  result_ = result[0];
  char byte = 0;
  ssize_t got;
  // Blocks until the child listens; a read of 0 means it exited first, as the parent holds no
  // write end of ready any more.
  do {
    got = ::read(ready[0], &byte, 1);
  } while (got < 0 && errno == EINTR);
  ::close(ready[0]);
  if (child_ < 0 || got != 1) {
    end();
    throw std::runtime_error("the other user's listener did not start at " + path);
  }
}

ForeignListener::~ForeignListener() { end(); }

void ForeignListener::end() {
  if (child_ > 0) {
    ::kill(child_, SIGKILL);
    ::waitpid(child_, nullptr, 0);
    child_ = -1;
  }
  if (stop_ >= 0) ::close(stop_);
  if (result_ >= 0) ::close(result_);
  stop_ = result_ = -1;
  ::unlink(path_.c_str());
}

ForeignListener::Heard ForeignListener::heard() {
  // After the first call, or once end has run, the stored counts come back again.
  if (child_ <= 0) return heard_;
  ::close(stop_);
  stop_ = -1;
  std::uint64_t counts[2] = {0, 0};
  std::size_t have = 0;
  // The 16 bytes may arrive in pieces; each wait is bounded by kPatienceMilliseconds.
  while (have < sizeof counts) {
    // Bounded, and generous: only a fault runs it out.
    pollfd waiting{result_, POLLIN, 0};
    const int ready = ::poll(&waiting, 1, kPatienceMilliseconds);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    const ssize_t n = ::read(result_, reinterpret_cast<char*>(counts) + have, sizeof counts - have);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    have += static_cast<std::size_t>(n);
  }
  if (have != sizeof counts) {
    end();
    throw std::runtime_error("the other user's listener gave no count");
  }
  ::waitpid(child_, nullptr, 0);
  child_ = -1;
  heard_ = {static_cast<std::size_t>(counts[0]), static_cast<std::size_t>(counts[1])};
  return heard_;
}

}  // namespace testing_support
