#include "Platform/Foundation/Process.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Sockets.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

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
  pid_t pid() const { return pid_; }
  ~Reaper() {
    if (reaped_) return;
    signalGroup(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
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

enum class Drained { open, closed, overflowing };

// Reads what is available, keeping at most `limit` bytes in `into`.
Drained drain(int fd, std::string& into, std::size_t limit) {
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      const auto count = static_cast<std::size_t>(n);
      const std::size_t room = limit - std::min(limit, into.size());
      into.append(buffer, std::min(count, room));
      if (count > room) return Drained::overflowing;
      continue;
    }
    if (n == 0) return Drained::closed;
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK ? Drained::open : Drained::closed;
  }
}

// The program as a message can show it: a NUL byte would end the message.
std::string printable(const std::string& program) {
  if (program.empty()) return "(no program)";
  std::string out;
  for (const char c : program) {
    if (c == '\0') {
      out += "\\0";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

Process::LaunchError::LaunchError(const std::string& program, int code)
    : LaunchError(program, code, std::strerror(code)) {}

Process::LaunchError::LaunchError(const std::string& program, int code, const std::string& reason)
    : std::runtime_error("cannot launch " + printable(program) + ": " + reason), code_(code) {}

bool Process::LaunchError::notFound() const { return code_ == ENOENT || code_ == ENOTDIR; }

namespace {

// What posix_spawn is given, checked: the resolved path, the arguments with
// argv[0] first, and the environment (none: the caller's).
struct Launch {
  std::string path;
  std::vector<std::string> arguments;
  std::optional<std::vector<std::string>> environment;
};

// The NULL-terminated vector of C strings over `strings`, which must outlive it.
std::vector<char*> cStrings(std::vector<std::string>& strings) {
  std::vector<char*> out;
  out.reserve(strings.size() + 1);
  for (std::string& text : strings) out.push_back(text.data());
  out.push_back(nullptr);
  return out;
}

bool holdsNul(const std::string& text) { return text.find('\0') != std::string::npos; }

Launch prepare(const Process::Request& request) {
  // Strings are handed over as C strings: a NUL byte would cut one short
  // and the child would run with another argument than the one asked for.
  const auto refuseNul = [&request](const std::string& text, const char* what) {
    if (holdsNul(text)) throw Process::LaunchError(request.program, EINVAL, std::string(what) + " holds a NUL byte");
  };
  refuseNul(request.program, "the program name");
  if (request.workingDirectory) refuseNul(*request.workingDirectory, "the working directory");
  for (const std::string& a : request.arguments) refuseNul(a, "an argument");
  if (request.environment) {
    for (const std::string& e : *request.environment) refuseNul(e, "an environment entry");
  }

  Launch launch;
  launch.path = resolveProgram(request);
  launch.arguments.reserve(request.arguments.size() + 1);
  launch.arguments.push_back(request.program);
  launch.arguments.insert(launch.arguments.end(), request.arguments.begin(), request.arguments.end());
  launch.environment = request.environment;
  return launch;
}

struct Channels {
  Channel input, output, error;

  explicit Channels(const Process::Request& request) {
    if (request.input) input = makeInputSocket();
    if (request.standardOutput == Process::Output::capture) output = makePipe();
    if (request.standardError == Process::Output::capture) error = makePipe();
    if ((request.input && !input.parent.valid()) ||
        (request.standardOutput == Process::Output::capture && !output.parent.valid()) ||
        (request.standardError == Process::Output::capture && !error.parent.valid())) {
      throw Process::LaunchError(request.program, errno);
    }
  }

  // Once the child has its ends, only ours stay open, none of them blocking.
  void handOver() {
    input.child.reset();
    output.child.reset();
    error.child.reset();
    for (const Channel* c : {&input, &output, &error}) {
      if (c->parent.valid()) setNonBlocking(c->parent.get());
    }
  }
};

pid_t spawn(const Process::Request& request, Launch& launch, const Channels& channels) {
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
  wire(channels.input, STDIN_FILENO, O_RDONLY);
  wire(channels.output, STDOUT_FILENO, O_WRONLY);
  wire(channels.error, STDERR_FILENO, O_WRONLY);
  if (request.workingDirectory) posix_spawn_file_actions_addchdir_np(&actions, request.workingDirectory->c_str());
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

  std::vector<char*> argv = cStrings(launch.arguments);
  std::vector<char*> envp = launch.environment ? cStrings(*launch.environment) : std::vector<char*>();
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, launch.path.c_str(), &actions, &attributes, argv.data(),
                                    launch.environment ? envp.data() : environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) throw Process::LaunchError(request.program, spawned);
  return pid;
}

// Feeds the child's input, collects its output and enforces the time-out
// and the output cap until the child is gone.
void supervise(const Process::Request& request, Reaper& reaper, Channels& channels, Process::Result& result) {
  const pid_t pid = reaper.pid();
  Descriptor pidfd{pidfdOpen(pid)};
  std::string_view pendingInput = request.input ? std::string_view(*request.input) : std::string_view();
  if (channels.input.parent.valid() && pendingInput.empty()) channels.input.parent.reset();
  // Deadlines on the uptime clock; infinity while there is none.
  constexpr double never = HUGE_VAL;
  const double deadline = request.timeout ? systemUptime() + std::max(0.0, *request.timeout) : never;
  double killDeadline = never;
  bool killed = false;
  const auto collect = [&](Descriptor& from, std::string& into) {
    if (!from.valid()) return;
    switch (drain(from.get(), into, request.maximumCapturedBytes)) {
      case Drained::open: return;
      case Drained::closed: from.reset(); return;
      case Drained::overflowing:
        // Nothing more is read: the child goes at once, with its group
        // (killed before its pipe closes, so it does not die of SIGPIPE).
        result.truncated = true;
        if (!killed) {
          killed = true;
          signalGroup(pid, SIGKILL);
        }
        from.reset();
        return;
    }
  };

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
    watch(channels.input.parent, POLLOUT);
    watch(channels.output.parent, POLLIN);
    watch(channels.error.parent, POLLIN);
    watch(pidfd, POLLIN);
    const double next = killed ? never : result.timedOut ? killDeadline : deadline;
    int wait = next == never ? -1 : sockets::millisecondsUntil(next);
    // Without a pidfd the child's exit shows only through waitpid: look often.
    if (!pidfd.valid() && (wait < 0 || wait > 10)) wait = 10;
    if (::poll(fds, count, wait) < 0 && errno != EINTR) {
      ::usleep(10000);  // out of resources for a moment: keep the time-out running
    }

    if (Descriptor& in = channels.input.parent; in.valid()) {
      const ssize_t n = ::send(in.get(), pendingInput.data(), pendingInput.size(), MSG_NOSIGNAL);
      if (n > 0) pendingInput.remove_prefix(static_cast<std::size_t>(n));
      // A child that stops reading early just doesn't get the rest.
      if (pendingInput.empty() || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) in.reset();
    }
    collect(channels.output.parent, result.standardOutput);
    collect(channels.error.parent, result.standardError);
  }
  reaper.poll(true);

  // What the child wrote before it ended is still in the pipes. Descendants
  // may hold them open, so take what is there and do not wait for more.
  collect(channels.output.parent, result.standardOutput);
  collect(channels.error.parent, result.standardError);
}

void recordTermination(const Reaper& reaper, Process::Result& result) {
  const int status = reaper.status();
  if (!reaper.statusKnown()) {
    result.exitCode = -1;
  } else if (WIFSIGNALED(status)) {
    result.termination = Process::Result::Termination::signalled;
    result.signal = WTERMSIG(status);
  } else {
    result.termination = Process::Result::Termination::exited;
    result.exitCode = WEXITSTATUS(status);
  }
}

}  // namespace

int Process::launch(const Request& request) {
  const int pid = start(request);
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  }).detach();
  return pid;
}

int Process::start(const Request& request) {
  Request quiet = request;
  quiet.input.reset();
  quiet.standardOutput = Output::null;
  quiet.standardError = Output::null;
  Launch launch = prepare(quiet);
  const Channels channels(quiet);
  return spawn(quiet, launch, channels);
}

Process::Result Process::run(const Request& request) {
  Launch launch = prepare(request);
  Channels channels{request};
  Reaper reaper{spawn(request, launch, channels)};
  channels.handOver();
  Result result;
  supervise(request, reaper, channels, result);
  recordTermination(reaper, result);
  return result;
}

}  // namespace platform
