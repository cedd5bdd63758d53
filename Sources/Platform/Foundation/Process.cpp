#include "Platform/Foundation/Process.h"

#include "Platform/Foundation/Clock.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace platform {

namespace {

class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { reset(); }
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

struct Channel {
  Descriptor parent;  // our end
  Descriptor child;   // the end the child gets as 0, 1 or 2
};

Channel makePipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return {};
  return {Descriptor{fds[0]}, Descriptor{fds[1]}};  // read end is ours
}

// Standard input goes over a socket pair so that a child closing it early
// gives EPIPE from send(MSG_NOSIGNAL) rather than a process-wide SIGPIPE.
Channel makeInputSocket() {
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return {};
  ::shutdown(fds[0], SHUT_RD);
  ::shutdown(fds[1], SHUT_WR);
  return {Descriptor{fds[0]}, Descriptor{fds[1]}};
}

void setNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

std::string environmentValue(const std::vector<std::string>* environment, const std::string& name) {
  const std::string prefix = name + "=";
  if (environment != nullptr) {
    for (const std::string& entry : *environment) {
      if (entry.starts_with(prefix)) return entry.substr(prefix.size());
    }
    return {};
  }
  const char* value = std::getenv(name.c_str());
  return value != nullptr ? value : "";
}

bool isExecutableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// A bare name is looked up here rather than by posix_spawnp, so a missing
// program is told apart from one that failed to start, and no lookup ever
// falls back to running a file through a shell.
std::string resolveProgram(const Process::Request& request) {
  const std::string& program = request.program;
  if (program.empty()) throw Process::LaunchError(program, ENOENT);
  if (program.find('/') != std::string::npos) return program;
  std::string path = environmentValue(request.environment ? &*request.environment : nullptr, "PATH");
  if (path.empty()) path = "/usr/local/bin:/usr/bin:/bin";
  int failure = ENOENT;
  std::size_t start = 0;
  for (;;) {
    const std::size_t colon = path.find(':', start);
    std::string dir = path.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (dir.empty()) dir = ".";
    const std::string candidate = dir + "/" + program;
    if (isExecutableFile(candidate)) return candidate;
    if (::access(candidate.c_str(), F_OK) == 0) failure = EACCES;
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  throw Process::LaunchError(program, failure);
}

int pidfdOpen(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

void signalGroup(pid_t pid, int signal) {
  if (::kill(-pid, signal) != 0) ::kill(pid, signal);
}

// Reaps the child on every way out of run(), exceptions included.
class Reaper {
 public:
  explicit Reaper(pid_t pid) : pid_(pid) {}
  ~Reaper() {
    if (reaped_) return;
    signalGroup(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  Reaper(const Reaper&) = delete;
  Reaper& operator=(const Reaper&) = delete;

  // Non-blocking unless `block`; true once the child is reaped.
  bool poll(bool block) {
    if (reaped_) return true;
    for (;;) {
      const pid_t r = ::waitpid(pid_, &status_, block ? 0 : WNOHANG);
      if (r == pid_) return reaped_ = true;
      if (r < 0 && errno == EINTR) continue;
      // ECHILD: someone else reaped it (a SIGCHLD handler, or SIGCHLD
      // ignored); its status is lost.
      if (r < 0) {
        known_ = false;
        return reaped_ = true;
      }
      return false;
    }
  }
  int status() const { return status_; }
  bool statusKnown() const { return known_; }

 private:
  pid_t pid_;
  int status_ = 0;
  bool known_ = true;
  bool reaped_ = false;
};

// Reads what is available; false once the other end is closed for good.
bool drain(int fd, std::string& into) {
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      into.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n == 0) return false;
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK;
  }
}

int millisecondsUntil(double deadline) {
  const double ms = std::ceil((deadline - systemUptime()) * 1000.0);
  if (ms <= 0) return 0;
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

}  // namespace

Process::LaunchError::LaunchError(const std::string& program, int code)
    : std::runtime_error("cannot launch " + (program.empty() ? std::string("(no program)") : program) + ": " +
                         std::strerror(code)),
      code_(code) {}

bool Process::LaunchError::notFound() const { return code_ == ENOENT || code_ == ENOTDIR; }

Process::Result Process::run(const Request& request) {
  const std::string path = resolveProgram(request);

  std::vector<std::string> argumentStorage;
  argumentStorage.reserve(request.arguments.size() + 1);
  argumentStorage.push_back(request.program);
  argumentStorage.insert(argumentStorage.end(), request.arguments.begin(), request.arguments.end());
  std::vector<char*> argv;
  for (std::string& a : argumentStorage) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> environmentStorage;
  std::vector<char*> envp;
  if (request.environment) {
    environmentStorage = *request.environment;
    for (std::string& e : environmentStorage) envp.push_back(e.data());
    envp.push_back(nullptr);
  }

  Channel input, output, error;
  if (request.input) input = makeInputSocket();
  if (request.standardOutput == Output::capture) output = makePipe();
  if (request.standardError == Output::capture) error = makePipe();
  if ((request.input && !input.parent.valid()) ||
      (request.standardOutput == Output::capture && !output.parent.valid()) ||
      (request.standardError == Output::capture && !error.parent.valid())) {
    throw LaunchError(request.program, errno);
  }

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  const auto wire = [&actions](const Channel& channel, int target, int nullFlags) {
    if (channel.child.valid()) {
      posix_spawn_file_actions_adddup2(&actions, channel.child.get(), target);
    } else {
      posix_spawn_file_actions_addopen(&actions, target, "/dev/null", nullFlags, 0);
    }
  };
  wire(input, STDIN_FILENO, O_RDONLY);
  wire(output, STDOUT_FILENO, O_WRONLY);
  wire(error, STDERR_FILENO, O_WRONLY);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(),
                                    request.environment ? envp.data() : environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) throw LaunchError(request.program, spawned);

  Reaper reaper{pid};
  input.child.reset();
  output.child.reset();
  error.child.reset();
  for (const Channel* c : {&input, &output, &error}) {
    if (c->parent.valid()) setNonBlocking(c->parent.get());
  }
  Descriptor pidfd{pidfdOpen(pid)};

  Result result;
  std::string_view pendingInput = request.input ? std::string_view(*request.input) : std::string_view();
  if (input.parent.valid() && pendingInput.empty()) input.parent.reset();
  // Deadlines on the uptime clock; infinity while there is none.
  constexpr double never = HUGE_VAL;
  const double deadline = request.timeout ? systemUptime() + std::max(0.0, *request.timeout) : never;
  double killDeadline = never;
  bool killed = false;

  while (!reaper.poll(false)) {
    const double now = systemUptime();
    if (!result.timedOut && now >= deadline) {
      result.timedOut = true;
      signalGroup(pid, SIGTERM);
      killDeadline = now + std::max(0.0, request.terminationGrace);
    }
    if (!killed && now >= killDeadline) {
      killed = true;
      signalGroup(pid, SIGKILL);
    }

    pollfd fds[4];
    nfds_t count = 0;
    const auto watch = [&](const Descriptor& d, short events) {
      if (d.valid()) fds[count++] = pollfd{d.get(), events, 0};
    };
    watch(input.parent, POLLOUT);
    watch(output.parent, POLLIN);
    watch(error.parent, POLLIN);
    watch(pidfd, POLLIN);
    const double next = result.timedOut ? (killed ? never : killDeadline) : deadline;
    int wait = next == never ? -1 : millisecondsUntil(next);
    // Without a pidfd the child's exit shows only through waitpid: look often.
    if (!pidfd.valid() && (wait < 0 || wait > 10)) wait = 10;
    if (::poll(fds, count, wait) < 0 && errno != EINTR) {
      ::usleep(10000);  // out of resources for a moment: keep the time-out running
    }

    if (input.parent.valid()) {
      const ssize_t n = ::send(input.parent.get(), pendingInput.data(), pendingInput.size(), MSG_NOSIGNAL);
      if (n > 0) pendingInput.remove_prefix(static_cast<std::size_t>(n));
      // A child that stops reading early just doesn't get the rest.
      if (pendingInput.empty() || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        input.parent.reset();
      }
    }
    if (output.parent.valid() && !drain(output.parent.get(), result.standardOutput)) output.parent.reset();
    if (error.parent.valid() && !drain(error.parent.get(), result.standardError)) error.parent.reset();
  }
  reaper.poll(true);

  // What the child wrote before it ended is still in the pipes. Descendants
  // may hold them open, so take what is there and do not wait for more.
  if (output.parent.valid()) drain(output.parent.get(), result.standardOutput);
  if (error.parent.valid()) drain(error.parent.get(), result.standardError);

  const int status = reaper.status();
  if (!reaper.statusKnown()) {
    result.exitCode = -1;
  } else if (WIFSIGNALED(status)) {
    result.termination = Result::Termination::signalled;
    result.signal = WTERMSIG(status);
  } else {
    result.termination = Result::Termination::exited;
    result.exitCode = WEXITSTATUS(status);
  }
  return result;
}

}  // namespace platform
