#include "Platform/AppKit/AppSocket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Platform/Foundation/DistributedNotificationCenter.h"
#include "Platform/Foundation/Files.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PrivateFolder.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Sockets.h"

namespace platform {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr char kURLFrame = 'U';
constexpr char kActivateFrame = 'A';
constexpr char kTaken = 'k';
constexpr std::size_t kHeaderSize = 5;

const Logger& appSocketLog() {
  static const Logger log{"net.pommelfield.pommelbox", "AppSocket"};
  return log;
}

std::string socketErrorText(int error) { return std::strerror(error); }

// Sends one frame and waits for the answer to it.
bool sendFrame(const std::string& socketPath, char kind, const std::string& payload, double timeout) {
  // Never a time-out of none: the sender waits for the app's answer.
  const Result<int> connected = sockets::connectToOwnServer(socketPath, timeout > 0 ? timeout : 0.001);
  if (!connected) {
    if (connected.error().code == EPERM) {
      appSocketLog().error("sent nothing to the app: {}", {pub(connected.error().message)});
    }
    return false;
  }
  const int fd = *connected;
  const auto length = static_cast<std::uint32_t>(payload.size());
  std::string frame{kind, static_cast<char>(length >> 24), static_cast<char>(length >> 16),
                    static_cast<char>(length >> 8), static_cast<char>(length)};
  frame += payload;
  std::size_t sent = 0;
  while (sent < frame.size()) {
    const ssize_t n = send(fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  bool taken = false;
  char answer = 0;
  if (sent == frame.size()) {
    ssize_t n;
    do {
      n = recv(fd, &answer, 1, 0);
    } while (n < 0 && errno == EINTR);
    taken = n == 1 && answer == kTaken;
  }
  close(fd);
  return taken;
}

// The program a process runs, as the system resolved it; empty when it
// cannot be read.
std::string executableOf(pid_t pid) {
  std::string path(PATH_MAX, '\0');
  const std::string link = "/proc/" + std::to_string(pid) + "/exe";
  const ssize_t length = readlink(link.c_str(), path.data(), path.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return {};
  path.resize(static_cast<std::size_t>(length));
  return path;
}

std::string resolved(const std::string& path) {
  if (path.empty()) return {};
  char* real = realpath(path.c_str(), nullptr);
  if (real == nullptr) return {};
  std::string result(real);
  std::free(real);
  return result;
}

struct SenderConnection {
  int fd = -1;
  std::string buffer;
  // Closed when no frame is finished by then.
  SteadyClock::time_point deadline;
  // The last time it sent anything: at the cap, the one idle longest goes.
  SteadyClock::time_point lastHeard;
};

// What one connection may take of a turn of the reader: then the others
// have theirs, so a client that writes without pause holds up no one.
constexpr std::size_t kFramesPerTurn = 16;
constexpr std::size_t kBytesPerTurn = 64 * 1024;

SteadyClock::time_point deadlineFrom(SteadyClock::time_point now, double idleTimeout) {
  return now + std::chrono::duration_cast<SteadyClock::duration>(
                   std::chrono::duration<double>(std::clamp(idleTimeout, 0.0, 86400.0)));
}

}  // namespace

std::string appSocketPath(const std::string& bundleIdentifier, const std::string& folder) {
  const std::string where = folder.empty() ? DistributedNotificationCenter::defaultFolder() : folder;
  return files::join(where, bundleIdentifier + ".sock");
}

bool openURL(const std::string& url) { return openURL(url, appSocketPath(appBundleIdentifier)); }

bool openURL(const std::string& url, const std::string& socketPath, double timeout) {
  if (url.empty() || url.size() > URLReceiver::maximumURLSize) return false;
  return sendFrame(socketPath, kURLFrame, url, timeout);
}

bool requestActivation(const std::string& socketPath, double timeout) {
  return sendFrame(socketPath, kActivateFrame, {}, timeout);
}

struct URLReceiver::Core : std::enable_shared_from_this<Core> {
  Options options;
  std::string trusted;  // resolved path of the trusted sender
  int listener = -1;
  int wakePipe[2] = {-1, -1};
  ino_t socketInode = 0;
  dev_t socketDevice = 0;
  std::string failure;
  std::thread reader;
  std::atomic<bool> activationPending{false};
  bool stopped = false;  // main thread only

  bool listen() {
    const std::string& path = options.socketPath;
    sockaddr_un address{};
    if (!sockets::fillAddress(path, address)) {
      failure = "unusable socket path: " + path;
      return false;
    }
    if (auto ready = preparePrivateFolder(files::parentPath(path)); !ready) {
      failure = std::move(ready.error().reason);
      return false;
    }
    // Only the holder of the app's lock listens, so a socket found here was
    // left by a copy that ended.
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0) {
      if (!S_ISSOCK(st.st_mode)) {
        failure = path + " is not a socket";
        return false;
      }
      unlink(path.c_str());
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
      failure = "cannot create socket: " + socketErrorText(errno);
      return false;
    }
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || chmod(path.c_str(), 0600) != 0 ||
        ::listen(fd, static_cast<int>(maximumConnections)) != 0) {
      failure = "cannot listen on " + path + ": " + socketErrorText(errno);
      close(fd);
      unlink(path.c_str());
      return false;
    }
    if (lstat(path.c_str(), &st) == 0) {
      socketInode = st.st_ino;
      socketDevice = st.st_dev;
    }
    if (pipe2(wakePipe, O_CLOEXEC) != 0) {
      failure = "cannot create wake pipe: " + socketErrorText(errno);
      close(fd);
      unlink(path.c_str());
      return false;
    }
    listener = fd;
    return true;
  }

  void receive() {
    std::vector<SenderConnection> connections;
    for (;;) {
      const auto now = SteadyClock::now();
      std::erase_if(connections, [&](SenderConnection& c) {
        if (c.deadline > now) return false;
        close(c.fd);
        return true;
      });
      int waitMs = -1;
      for (const SenderConnection& c : connections) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(c.deadline - now).count() + 1;
        waitMs = waitMs < 0 ? static_cast<int>(left) : std::min(waitMs, static_cast<int>(left));
      }
      std::vector<pollfd> fds{{wakePipe[0], POLLIN, 0}, {listener, POLLIN, 0}};
      for (const SenderConnection& c : connections) fds.push_back({c.fd, POLLIN, 0});
      if (poll(fds.data(), fds.size(), waitMs) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      if (fds[0].revents != 0) break;
      // One turn: each connection with something to read takes its share;
      // what is left waits for the next turn, after the others.
      // Connections first: `accept` may add to the list the poll set mirrors.
      for (std::size_t i = connections.size(); i-- > 0;) {
        if (fds[i + 2].revents == 0) continue;
        if (!readFrom(connections[i])) {
          close(connections[i].fd);
          connections.erase(connections.begin() + static_cast<std::ptrdiff_t>(i));
        }
      }
      if ((fds[1].revents & POLLIN) != 0) accept(connections);
    }
    for (const SenderConnection& c : connections) close(c.fd);
  }

  // Takes what is waiting, a turn's worth at most: at the cap a newcomer
  // replaces the connection idle longest, so clients that connect and say
  // nothing cannot shut everyone else out.
  void accept(std::vector<SenderConnection>& connections) {
    for (std::size_t taken = 0; taken < maximumConnections; ++taken) {
      const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd < 0) return;
      if (connections.size() >= maximumConnections) {
        const auto idlest = std::min_element(
            connections.begin(), connections.end(),
            [](const SenderConnection& a, const SenderConnection& b) { return a.lastHeard < b.lastHeard; });
        appSocketLog().notice("the app's socket has {} connections; closed the one idle longest",
                              {pub(std::to_string(maximumConnections))});
        close(idlest->fd);
        connections.erase(idlest);
      }
      const auto now = SteadyClock::now();
      connections.push_back({fd, {}, deadlineFrom(now, options.idleTimeout), now});
    }
  }

  // Reads what has arrived, up to a turn's share, and handles every finished
  // frame; false when the connection is to be closed.
  bool readFrom(SenderConnection& c) {
    char chunk[65536];
    std::size_t frames = 0;
    std::size_t bytes = 0;
    for (;;) {
      const std::size_t have = c.buffer.size();
      std::size_t want = kHeaderSize - std::min(have, kHeaderSize);
      if (have >= kHeaderSize) {
        const auto length = payloadLength(c.buffer);
        if (!isValidHeader(c.buffer[0], length)) {
          appSocketLog().error("malformed frame on the app's socket; connection closed");
          return false;
        }
        want = kHeaderSize + length - have;
      }
      if (want == 0) {
        if (!handle(c)) return false;
        c.buffer.clear();
        c.deadline = deadlineFrom(SteadyClock::now(), options.idleTimeout);
        if (++frames >= kFramesPerTurn) return true;
        continue;
      }
      if (bytes >= kBytesPerTurn) return true;
      const ssize_t n = recv(c.fd, chunk, std::min({want, sizeof chunk, kBytesPerTurn - bytes}), 0);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
      if (n <= 0) return false;
      c.buffer.append(chunk, static_cast<std::size_t>(n));
      c.lastHeard = SteadyClock::now();
      bytes += static_cast<std::size_t>(n);
    }
  }

  static std::size_t payloadLength(const std::string& header) {
    std::uint32_t length = 0;
    for (std::size_t i = 1; i < kHeaderSize; ++i) length = (length << 8) | static_cast<unsigned char>(header[i]);
    return length;
  }

  static bool isValidHeader(char kind, std::size_t length) {
    if (kind == kURLFrame) return length >= 1 && length <= maximumURLSize;
    if (kind == kActivateFrame) return length == 0;
    return false;
  }

  // Checks the sender of one whole frame and hands the frame on; false when
  // the sender is refused.
  bool handle(SenderConnection& c) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(c.fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer) return false;
    if (peer.uid != getuid() && peer.uid != geteuid()) {
      appSocketLog().error("refused a request from process {} of another user", {pub(std::to_string(peer.pid))});
      return false;
    }
    const char kind = c.buffer[0];
    if (kind == kURLFrame) {
      // The sender waits for the answer, so its process id is still its own.
      const std::string program = executableOf(peer.pid);
      if (trusted.empty() || program != trusted) {
        appSocketLog().error("refused a URL from process {} ({}), which is not the Finder extension",
                             {pub(std::to_string(peer.pid)), pub(program.empty() ? std::string("unknown") : program)});
        return false;
      }
      deliver([url = c.buffer.substr(kHeaderSize)](Core& core) {
        if (core.options.onURL) core.options.onURL(url);
      });
    } else if (!activationPending.exchange(true)) {
      // One activation waiting on the loop stands for all that come before
      // it runs: a client that repeats itself cannot fill the main queue.
      deliver([](Core& core) {
        core.activationPending = false;
        if (core.options.onActivate) core.options.onActivate();
      });
    }
    const char taken = kTaken;
    [[maybe_unused]] const ssize_t sent = send(c.fd, &taken, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    return true;
  }

  void deliver(std::function<void(Core&)> job) {
    options.loop.post([weak = weak_from_this(), job = std::move(job)] {
      if (auto core = weak.lock(); core && !core->stopped) job(*core);
    });
  }

  void shutDown() {
    stopped = true;
    if (listener < 0) return;
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = write(wakePipe[1], &byte, 1);
    if (reader.joinable()) reader.join();
    close(listener);
    close(wakePipe[0]);
    close(wakePipe[1]);
    listener = -1;
    // Only our own socket: a later copy may have made its own there.
    struct stat st {};
    if (lstat(options.socketPath.c_str(), &st) == 0 && st.st_ino == socketInode && st.st_dev == socketDevice) {
      unlink(options.socketPath.c_str());
    }
  }
};

URLReceiver::URLReceiver(Options options) : core_(std::make_shared<Core>()) {
  if (options.loop.isNull()) throw std::invalid_argument("a URL receiver needs a run loop");
  core_->options = std::move(options);
  // Nothing could reach the handlers: no socket, no reader.
  if (core_->options.loop.expired()) {
    core_->failure = "its run loop is gone";
    return;
  }
  core_->trusted = resolved(core_->options.trustedSender);
  if (!core_->listen()) {
    appSocketLog().error("the app's socket is off: {}", {pub(core_->failure)});
    return;
  }
  core_->reader = std::thread([core = core_.get()] { core->receive(); });
}

URLReceiver::~URLReceiver() { core_->shutDown(); }

bool URLReceiver::isListening() const { return core_->listener >= 0; }

const std::string& URLReceiver::failureReason() const { return core_->failure; }

const std::string& URLReceiver::socketPath() const { return core_->options.socketPath; }

}  // namespace platform
