#include "Platform/InputMethod/InputMethodServer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/DistributedNotificationCenter.h"
#include "Platform/Foundation/Files.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PrivateFolder.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Sockets.h"
#include "Platform/Foundation/Unicode.h"
#include "Platform/InputMethod/InputController.h"
#include "Platform/InputMethod/InputMethodProtocol.h"
#include "Platform/InputMethod/TextInputClient.h"

namespace platform {

namespace {

using input_method_protocol::Endpoint;
using input_method_protocol::Message;
using Kind = Message::Kind;

constexpr const char* kServerSocketSuffix = ".socket";
// A client waits for each answer before it asks again; one that piles up
// more requests than this is not one.
constexpr std::size_t kMaximumPending = 64;
// Nor does a client that waits for its answers ever leave more than a frame
// or two unread: one that lets this much pile up does not read at all.
constexpr std::size_t kMaximumOutgoing =
    4 * (input_method_protocol::headerSize + input_method_protocol::maximumPayload);
// Connections at once, at most; fewer under a low open-file limit, which
// must leave the program descriptors for its own files and sockets.
constexpr std::size_t kMaximumConnections = 512;
// New clients taken in one turn, so that a crowd at the door neither holds
// up those already in nor piles up descriptors of clients it displaces.
constexpr int kAcceptsPerTurn = 16;
// How long the server stops taking clients when it has no descriptor left
// for one: the waiting client keeps the listening socket readable, and
// polling it meanwhile would only spin.
constexpr double kAcceptPause = 0.25;

const Logger& serverLog() {
  static const Logger log{"net.pommelfield.pommelbox", "InputMethodServer"};
  return log;
}

}  // namespace

// MARK: Connections

namespace {

struct Connection {
  explicit Connection(int fd) : endpoint(fd) {}
  Endpoint endpoint;
  std::shared_ptr<InputController> controller;
  std::shared_ptr<TextInputClient> client;
  // Requests read while the server waited for an answer, handled next.
  std::deque<Message> pending;
  // When the bytes of a frame not yet whole began to wait (real uptime).
  std::optional<double> partialSince;
  std::optional<Menu> lastMenu;
  // What was sent and the client has not taken yet, in order.
  std::string outgoing;
  // When the client last asked something, or connected (real uptime).
  double lastRequest = 0;
  std::int64_t nextQuestion = 1;
  bool active = false;
  bool closed = false;
  // Shared with the watcher: it waits for room in the client's socket.
  bool wantsWrite = false;
};

std::size_t connectionLimitOf(rlim_t openFiles) {
  if (openFiles == RLIM_INFINITY) return kMaximumConnections;
  return std::clamp<std::size_t>(static_cast<std::size_t>(openFiles / 2), 1, kMaximumConnections);
}

}  // namespace

struct InputMethodServer::Core : std::enable_shared_from_this<Core> {
  Options options;
  ControllerFactory factory;
  Status status = Status::listening;
  std::string failure;
  std::size_t connectionLimit = kMaximumConnections;
  bool outOfDescriptors = false;  // said once per spell
  std::string path;
  int listenFd = -1;
  int wakePipe[2] = {-1, -1};
  std::thread watcher;
  std::shared_ptr<RunLoopSource> source;

  // Shared with the watcher thread.
  mutable std::mutex mutex;
  std::condition_variable serviced;
  bool servicing = false;
  bool stopping = false;
  double acceptPausedUntil = 0;
  std::vector<std::shared_ptr<Connection>> connections;

  void fail(Status s, std::string why) {
    serverLog().error("input-method server {} not started: {}", {pub(options.connectionName), pub(why)});
    status = s;
    failure = std::move(why);
  }

  // MARK: Listening

  void start() {
    rlimit openFiles{};
    if (::getrlimit(RLIMIT_NOFILE, &openFiles) == 0) connectionLimit = connectionLimitOf(openFiles.rlim_cur);
    if (auto ready = preparePrivateFolder(options.folder); !ready) {
      return fail(ready.error().refused ? Status::refused : Status::failed, std::move(ready.error().reason));
    }
    sockaddr_un address{};
    if (!sockets::fillAddress(path, address)) return fail(Status::invalidName, "socket path too long: " + path);
    if (!removeStaleSocket()) return;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return fail(Status::failed, std::string("cannot create socket: ") + std::strerror(errno));
    // Created 0600 whatever the umask: the folder keeps others out, the
    // mode says so twice.
    const mode_t previous = ::umask(0177);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::umask(previous);
    if (!bound || ::listen(fd, 16) != 0) {
      const int code = errno;
      ::close(fd);
      return fail(Status::failed, "cannot listen on " + path + ": " + std::strerror(code));
    }
    if (::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
      const int code = errno;
      ::close(fd);
      ::unlink(path.c_str());
      return fail(Status::failed, std::string("cannot create wake pipe: ") + std::strerror(code));
    }
    listenFd = fd;
    source = options.loop.addSource(
        [weak = weak_from_this()] {
          if (auto core = weak.lock()) core->service();
        },
        RunLoop::commonModes);
    watcher = std::thread([self = shared_from_this()] { self->watch(); });
  }

  // A socket whose server is gone is replaced; anything else at the path
  // (a live server, a file that is not a socket) is left alone.
  bool removeStaleSocket() {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return true;
    if (!S_ISSOCK(st.st_mode)) {
      fail(Status::refused, path + " exists and is not a socket");
      return false;
    }
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    sockets::fillAddress(path, address);
    const bool live = probe >= 0 && ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    const int code = errno;
    if (probe >= 0) ::close(probe);
    if (live) {
      fail(Status::refused, "another server listens on " + path);
      return false;
    }
    if (code != ECONNREFUSED && code != ENOENT) {
      fail(Status::refused, "cannot tell whether " + path + " is in use: " + std::strerror(code));
      return false;
    }
    ::unlink(path.c_str());
    return true;
  }

  void stop() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    serviced.notify_all();
    if (wakePipe[1] >= 0) {
      const char byte = 0;
      [[maybe_unused]] auto written = ::write(wakePipe[1], &byte, 1);
    }
    if (watcher.joinable()) watcher.join();
    if (source) source->invalidate();
    for (const auto& c : connections) c->endpoint.shutdown();
    connections.clear();
    if (listenFd >= 0) {
      ::close(listenFd);
      ::unlink(path.c_str());
    }
    for (int fd : wakePipe) {
      if (fd >= 0) ::close(fd);
    }
  }

  // MARK: The watcher thread

  // Sleeps until a socket has something for the run loop (or a partial
  // frame has waited too long), wakes the run loop, and waits until it has
  // served, so that only the run loop ever reads.
  void watch() {
    for (;;) {
      std::vector<pollfd> fds;
      double deadline = HUGE_VAL;
      {
        std::lock_guard lock(mutex);
        if (stopping) return;
        fds.push_back({wakePipe[0], POLLIN, 0});
        // While accepting is paused the entry stays, ignored (-1).
        const bool paused = systemUptime() < acceptPausedUntil;
        fds.push_back({paused ? -1 : listenFd, POLLIN, 0});
        if (paused) deadline = acceptPausedUntil;
        for (const auto& c : connections) {
          fds.push_back({c->endpoint.fd(), static_cast<short>(POLLIN | (c->wantsWrite ? POLLOUT : 0)), 0});
          if (c->partialSince) deadline = std::min(deadline, *c->partialSince + options.clientTimeout);
        }
      }
      const int n = ::poll(fds.data(), fds.size(), deadline == HUGE_VAL ? -1 : sockets::millisecondsUntil(deadline));
      if (n < 0) {
        if (errno == EINTR) continue;
        ::usleep(10000);  // out of resources for a moment
        continue;
      }
      if ((fds[0].revents & POLLIN) != 0) {
        char drain[64];
        while (::read(wakePipe[0], drain, sizeof drain) > 0) {}
      }
      const bool due =
          n == 0 || std::any_of(fds.begin() + 1, fds.end(), [](const pollfd& p) { return p.revents != 0; });
      if (!due) continue;
      std::unique_lock lock(mutex);
      if (stopping) return;
      servicing = true;
      source->signal();
      serviced.wait(lock, [this] { return !servicing || stopping; });
    }
  }

  void wakeWatcher() {
    const char byte = 0;
    [[maybe_unused]] auto written = ::write(wakePipe[1], &byte, 1);
  }

  // MARK: Serving, on the run loop

  void service() {
    acceptSome();
    const auto current = snapshot();
    for (const auto& c : current) {
      if (!c->closed) read(*c);
    }
    for (const auto& c : current) handlePending(c);
    for (const auto& c : current) {
      if (c->wantsWrite) flush(*c);
    }
    const double now = systemUptime();
    for (const auto& c : current) {
      if (!c->closed && c->partialSince && now - *c->partialSince > options.clientTimeout) {
        serverLog().notice("dropped a client that stopped in the middle of a message");
        close(*c);
      }
    }
    reapClosed();
    {
      std::lock_guard lock(mutex);
      servicing = false;
    }
    serviced.notify_all();
  }

  std::vector<std::shared_ptr<Connection>> snapshot() const {
    std::lock_guard lock(mutex);
    return connections;
  }

  void acceptSome() {
    for (int taken = 0; taken < kAcceptsPerTurn;) {
      const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) pauseAccepting(errno);
        return;
      }
      ++taken;
      if (outOfDescriptors) {
        outOfDescriptors = false;
        serverLog().notice("taking new clients again");
      }
      ucred peer{};
      socklen_t size = sizeof peer;
      if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::geteuid()) {
        serverLog().error("refused a client of another user");
        ::close(fd);
        continue;
      }
      auto connection = std::make_shared<Connection>(fd);
      connection->controller = factory();
      if (!connection->controller) continue;  // the endpoint closes the socket
      connection->client = makeClient(connection);
      connection->lastRequest = systemUptime();
      if (openCount() >= connectionLimit) dropIdlest();
      std::lock_guard lock(mutex);
      connections.push_back(std::move(connection));
    }
  }

  void pauseAccepting(int code) {
    if (!outOfDescriptors) {
      outOfDescriptors = true;
      serverLog().error("cannot take a new client ({}); trying again every {} s",
                        {pub(std::strerror(code)), pub(kAcceptPause)});
    }
    std::lock_guard lock(mutex);
    acceptPausedUntil = systemUptime() + kAcceptPause;
  }

  std::size_t openCount() const {
    std::lock_guard lock(mutex);
    return static_cast<std::size_t>(
        std::count_if(connections.begin(), connections.end(), [](const auto& c) { return !c->closed; }));
  }

  // At the limit the client that has asked nothing for longest goes.
  void dropIdlest() {
    std::shared_ptr<Connection> idlest;
    for (const auto& c : snapshot()) {
      if (!c->closed && (!idlest || c->lastRequest < idlest->lastRequest)) idlest = c;
    }
    if (!idlest) return;
    serverLog().notice("too many clients: dropped the one idle longest");
    close(*idlest);
  }

  class RemoteClient;
  std::shared_ptr<TextInputClient> makeClient(const std::shared_ptr<Connection>& connection);

  // Takes in what arrived and queues the requests among it.
  void read(Connection& c) {
    bool alive = c.endpoint.readAvailable();
    Message message;
    for (;;) {
      const auto received = c.endpoint.receive(message, 0);
      if (received == Endpoint::Received::timedOut) break;
      // The end of the stream, after the messages that came before it.
      if (received == Endpoint::Received::closed) {
        alive = false;
        break;
      }
      if (received != Endpoint::Received::message || !queue(c, std::move(message))) {
        serverLog().notice("dropped a client that sent a malformed message");
        close(c);
        return;
      }
    }
    notePartial(c);
    if (!alive) {
      // Gone, but what it sent before it left is still handled: its
      // requests stay queued, and the connection is reaped (the client
      // deactivated) once they are done.
      c.closed = true;
      c.endpoint.shutdown();
    }
  }

  // False for what is no request, or one too many.
  bool queue(Connection& c, Message message) {
    if (!input_method_protocol::isClientRequest(message.kind) || c.pending.size() >= kMaximumPending) return false;
    c.pending.push_back(std::move(message));
    c.lastRequest = systemUptime();
    return true;
  }

  void notePartial(Connection& c) {
    std::lock_guard lock(mutex);
    if (!c.endpoint.hasPartialFrame()) {
      c.partialSince.reset();
    } else if (!c.partialSince) {
      c.partialSince = systemUptime();
    }
  }

  void handlePending(const std::shared_ptr<Connection>& c) {
    while (!c->pending.empty()) {
      Message request = std::move(c->pending.front());
      c->pending.pop_front();
      dispatch(c, request);
    }
  }

  void dispatch(const std::shared_ptr<Connection>& c, const Message& request) {
    // Held here: a controller may drop its connection while it works.
    const auto controller = c->controller;
    const auto client = c->client;
    Message reply{.kind = Kind::reply, .id = request.id};
    switch (request.kind) {
      case Kind::activate:
        c->active = true;
        controller->activateServer(client);
        break;
      case Kind::deactivate:
        c->active = false;
        controller->deactivateServer(client);
        break;
      case Kind::recognizedEvents: reply.mask = controller->recognizedEvents(client); break;
      case Kind::keyDown: {
        Event event = Event::keyboard(request.keyCode, true, request.flags);
        event.setUnicodeString(unicode::toUtf16(request.text));
        reply.consumed = controller->handleEvent(&event, client);
        break;
      }
      case Kind::commitComposition: controller->commitComposition(client); break;
      case Kind::menu:
        c->lastMenu = controller->menu();
        reply.menu = c->lastMenu;
        break;
      case Kind::menuChoice: {
        // The item comes from the server's own copy: a client chooses, it
        // does not tell the controller what to do.
        const auto index = static_cast<std::size_t>(request.index);
        if (c->lastMenu && index < c->lastMenu->items.size()) {
          const MenuItem item = c->lastMenu->items[index];
          if (!item.isSeparator() && item.enabled && !item.action.empty()) controller->performMenuAction(item);
        }
        break;
      }
      default: break;
    }
    send(*c, reply);
  }

  // Queues the message behind what the client has not taken yet and
  // writes what its socket takes now: the loop never waits for a client to
  // read.
  bool send(Connection& c, const Message& message) {
    if (c.closed) return false;
    const auto bytes = input_method_protocol::encode(message);
    if (!bytes) {
      serverLog().error("dropped a client whose answer is too large to send");
      close(c);
      return false;
    }
    c.outgoing += *bytes;
    if (!flush(c)) return false;
    if (c.outgoing.size() <= kMaximumOutgoing) return true;
    serverLog().notice("dropped a client that does not read what is sent to it");
    close(c);
    return false;
  }

  // Writes what the client's socket takes now; false once the connection
  // is gone.
  bool flush(Connection& c) {
    if (c.closed) return false;
    const auto written = c.endpoint.writeAvailable(c.outgoing);
    if (!written) {
      close(c);
      return false;
    }
    c.outgoing.erase(0, *written);
    const bool waiting = !c.outgoing.empty();
    if (waiting != c.wantsWrite) {
      {
        std::lock_guard lock(mutex);
        c.wantsWrite = waiting;
      }
      // The watcher may be asleep on a poll that does not wait for room.
      if (waiting) wakeWatcher();
    }
    return true;
  }

  // Asks the client and waits for its answer; none when it does not answer
  // in time (the client is then dropped).
  std::optional<Message> ask(Connection& c, Kind kind) {
    if (c.closed) return std::nullopt;
    const Message question{.kind = kind, .id = c.nextQuestion++};
    if (!send(c, question)) return std::nullopt;
    const double deadline = systemUptime() + options.clientTimeout;
    // The controller waits for the answer: the question, and whatever was
    // queued before it, must reach the client now.
    if (!c.outgoing.empty()) {
      if (!c.endpoint.sendBytes(c.outgoing, options.clientTimeout)) {
        serverLog().notice("dropped a client that does not read what is sent to it");
        close(c);
        return std::nullopt;
      }
      c.outgoing.clear();
      std::lock_guard lock(mutex);
      c.wantsWrite = false;
    }
    std::optional<Message> answer;
    for (;;) {
      Message message;
      const auto received = c.endpoint.receive(message, std::max(0.0, deadline - systemUptime()));
      if (received == Endpoint::Received::message && input_method_protocol::isClientRequest(message.kind)) {
        if (queue(c, std::move(message))) continue;
        serverLog().notice("dropped a client that piles up requests");
        close(c);
        break;
      }
      if (received == Endpoint::Received::message && message.kind == Kind::reply && message.id == question.id) {
        answer = std::move(message);
      } else {
        serverLog().notice("dropped a client that did not answer");
        close(c);
      }
      break;
    }
    notePartial(c);
    // Requests that came in meanwhile are not news to the watcher any more.
    if (!c.pending.empty()) source->signal();
    return answer;
  }

  void close(Connection& c) {
    if (c.closed) return;
    c.closed = true;
    c.pending.clear();
    c.outgoing.clear();
    {
      std::lock_guard lock(mutex);
      c.wantsWrite = false;
    }
    c.endpoint.shutdown();
    wakeWatcher();
  }

  void reapClosed() {
    std::vector<std::shared_ptr<Connection>> gone;
    {
      std::lock_guard lock(mutex);
      for (auto it = connections.begin(); it != connections.end();) {
        if ((*it)->closed && (*it)->pending.empty()) {
          gone.push_back(std::move(*it));
          it = connections.erase(it);
        } else {
          ++it;
        }
      }
    }
    for (const auto& c : gone) {
      if (c->active) c->controller->deactivateServer(c->client);
    }
  }
};

// The client as its controller sees it: calls travel to the connection's
// peer; once the connection is gone they do nothing.
class InputMethodServer::Core::RemoteClient final : public TextInputClient {
 public:
  RemoteClient(std::weak_ptr<InputMethodServer::Core> core, std::weak_ptr<Connection> connection)
      : core_(std::move(core)), connection_(std::move(connection)) {}

  void insertText(const std::string& text, TextRange replacement) override {
    tell({.kind = Kind::insertText, .text = text, .replacement = replacement});
  }
  void setMarkedText(const std::string& text, TextRange selection, TextRange replacement, bool underlined) override {
    tell({.kind = Kind::setMarkedText,
          .text = text,
          .selection = selection,
          .replacement = replacement,
          .underlined = underlined});
  }
  TextRange markedRange() override { return askRange(Kind::markedRange); }
  TextRange selectedRange() override { return askRange(Kind::selectedRange); }
  std::int64_t length() override {
    const auto answer = ask(Kind::length);
    return answer && answer->length ? *answer->length : TextRange::notFound;
  }

 private:
  void tell(const Message& message) {
    const auto core = core_.lock();
    const auto connection = connection_.lock();
    if (core && connection) core->send(*connection, message);
  }
  std::optional<Message> ask(Kind kind) {
    const auto core = core_.lock();
    const auto connection = connection_.lock();
    if (!core || !connection) return std::nullopt;
    return core->ask(*connection, kind);
  }
  TextRange askRange(Kind kind) {
    const auto answer = ask(kind);
    return answer && answer->range ? *answer->range : TextRange::none();
  }

  std::weak_ptr<InputMethodServer::Core> core_;
  std::weak_ptr<Connection> connection_;
};

std::shared_ptr<TextInputClient> InputMethodServer::Core::makeClient(const std::shared_ptr<Connection>& connection) {
  return std::make_shared<RemoteClient>(weak_from_this(), connection);
}

// MARK: InputMethodServer

bool InputMethodServer::isValidConnectionName(std::string_view name) {
  return !name.empty() && name.size() <= 64 && name != "." && name != ".." &&
         name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::string InputMethodServer::socketPath(const std::string& folder, const std::string& connectionName) {
  return files::join(folder.empty() ? DistributedNotificationCenter::defaultFolder() : folder,
                     connectionName + kServerSocketSuffix);
}

InputMethodServer::InputMethodServer(Options options, ControllerFactory factory) : core_(std::make_shared<Core>()) {
  if (options.loop.isNull()) throw std::invalid_argument("an input-method server needs a run loop");
  if (!factory) throw std::invalid_argument("an input-method server needs a controller factory");
  if (options.folder.empty()) options.folder = DistributedNotificationCenter::defaultFolder();
  core_->options = std::move(options);
  core_->factory = std::move(factory);
  core_->path = socketPath(core_->options.folder, core_->options.connectionName);
  // Nobody could be served: no folder, no socket, no watcher, and nothing
  // logged, as the program it served has ended.
  if (core_->options.loop.expired()) {
    core_->status = Status::failed;
    core_->failure = "its run loop is gone";
    return;
  }
  if (!isValidConnectionName(core_->options.connectionName)) {
    core_->fail(Status::invalidName, "not a usable connection name");
    return;
  }
  core_->start();
}

InputMethodServer::~InputMethodServer() { core_->stop(); }

InputMethodServer::Status InputMethodServer::status() const { return core_->status; }
std::string InputMethodServer::failureReason() const { return core_->failure; }
const std::string& InputMethodServer::socketPath() const { return core_->path; }
const std::string& InputMethodServer::bundleIdentifier() const { return core_->options.bundleIdentifier; }

std::size_t InputMethodServer::connectionCount() const { return core_->openCount(); }

std::size_t InputMethodServer::connectionLimit() const { return core_->connectionLimit; }

}  // namespace platform
