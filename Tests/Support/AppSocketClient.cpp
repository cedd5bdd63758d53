/*
 * Speaks the app's socket protocol byte for byte: appSocketFrame builds one frame, AppSocketClient
 * connects once in its constructor and then writes bytes and reads one-byte answers, and
 * AppSocketFlood drives such a client on a thread of its own. The flood thread and the test share
 * only atomics: the destructor sets the stop flag and joins, while the test reads the byte counts
 * and whether the connection ended.
 */
#include "Support/AppSocketClient.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <sys/time.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace testing_support {

std::string appSocketFrame(char kind, const std::string& payload) {
  const auto n = static_cast<std::uint32_t>(payload.size());
  // The length goes most significant byte first: a 300-byte payload (0x12C) gives 0, 0, 1, 44
  // after the kind.
  std::string bytes{kind, static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                    static_cast<char>(n)};
  return bytes + payload;
}

AppSocketClient::AppSocketClient(const std::string& socketPath) : fd_(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Copies at most one byte less than the field, so the zeroed address keeps its terminator; a
  // longer path is cut short.
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
  connected_ = fd_ >= 0 && connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

AppSocketClient::~AppSocketClient() {
  if (fd_ >= 0) close(fd_);
}

bool AppSocketClient::write(const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a connection the app closed into an error instead of a SIGPIPE
    // in the test.
    const ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

char AppSocketClient::answer(double seconds) {
  pollfd p{fd_, POLLIN, 0};
  // The wait is whole milliseconds (0.5 seconds waits 500); a timeout and a poll error both give
  // '?'.
  if (poll(&p, 1, static_cast<int>(seconds * 1000)) != 1) return '?';
  char byte = 0;
  return recv(fd_, &byte, 1, 0) == 1 ? byte : 0;
}

AppSocketFlood::AppSocketFlood(const std::string& socketPath) : thread_([this, socketPath] { run(socketPath); }) {}

AppSocketFlood::~AppSocketFlood() {
  stop_ = true;
  thread_.join();
}

bool AppSocketFlood::hasSent(std::size_t bytes, double seconds) const {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
  while (sent_ < bytes) {
    if (ended_ || std::chrono::steady_clock::now() >= giveUp) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void AppSocketFlood::run(std::string socketPath) {
  AppSocketClient client(socketPath);
  if (!client.connected()) {
    ended_ = true;
    return;
  }
  const int fd = client.descriptor();
  // Short waits, so that it notices it is to stop.
  const timeval tv{0, 100 * 1000};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  std::string block;
  // Each empty 'A' frame is 5 bytes, so the block is 20480 bytes.
  for (int i = 0; i < 4096; ++i) block += appSocketFrame('A', "");
  std::size_t offset = 0;  // frames stay whole across partial writes
  char answers[4096];
  while (!stop_) {
    const ssize_t n = send(fd, block.data() + offset, block.size() - offset, MSG_NOSIGNAL);
    if (n > 0) {
      // The offset wraps to the block's start, so the next send goes on mid-frame where this one
      // stopped and the stream stays whole frames.
      offset = (offset + static_cast<std::size_t>(n)) % block.size();
      sent_ += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      break;
    }
    // Drains answers without blocking, so unread replies do not pile up in the socket between
    // sends.
    for (ssize_t got; (got = recv(fd, answers, sizeof answers, MSG_DONTWAIT)) > 0;) {
      answers_ += static_cast<std::size_t>(got);
    }
  }
  ended_ = true;
}

}  // namespace testing_support
