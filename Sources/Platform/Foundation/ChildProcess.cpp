#include "Platform/Foundation/ChildProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <thread>

#include "Platform/Foundation/Process.h"
#include "Platform/Foundation/WaitableClock.h"

extern char** environ;

namespace platform {

namespace {

void signalGroup(pid_t pid, int signal) {
  if (::kill(-pid, signal) != 0) ::kill(pid, signal);
}

std::vector<char*> cStrings(std::vector<std::string>& strings) {
  std::vector<char*> out;
  out.reserve(strings.size() + 1);
  for (std::string& text : strings) out.push_back(text.data());
  out.push_back(nullptr);
  return out;
}

pid_t spawn(const ChildProcess::Request& request) {
  // A NUL byte would cut a C string short and the child would run with
  // another argument than the one asked for.
  const auto holdsNul = [](const std::string& text) { return text.find('\0') != std::string::npos; };
  bool refused = holdsNul(request.program);
  for (const std::string& a : request.arguments) refused = refused || holdsNul(a);
  if (request.environment) {
    for (const std::string& e : *request.environment) refused = refused || holdsNul(e);
  }
  if (refused) throw Process::LaunchError(request.program, EINVAL);
  if (request.program.find('/') == std::string::npos) throw Process::LaunchError(request.program, ENOENT);

  std::vector<std::string> arguments{request.program};
  arguments.insert(arguments.end(), request.arguments.begin(), request.arguments.end());
  std::vector<std::string> environment = request.environment.value_or(std::vector<std::string>());
  std::vector<char*> argv = cStrings(arguments);
  std::vector<char*> envp = cStrings(environment);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (!request.shareOutput) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, request.program.c_str(), &actions, &attributes, argv.data(),
                                    request.environment ? envp.data() : environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) throw Process::LaunchError(request.program, spawned);
  return pid;
}

}  // namespace

struct ChildProcess::State {
  pid_t pid = -1;
  std::thread reaper;
  std::atomic<bool> ended{false};
  LiveWaitableClock liveClock;

  std::mutex mutex;
  std::optional<Exit> exit;
  // Clocks with a thread in waitFor; woken when the child ends.
  std::vector<WaitableClock*> waiting;

  void reap() {
    int status = 0;
    pid_t r = -1;
    do {
      r = ::waitpid(pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    Exit result;
    if (r != pid) {
      result.exitCode = -1;  // someone else reaped it; its status is lost
    } else if (WIFSIGNALED(status)) {
      result.termination = Exit::Termination::signalled;
      result.signal = WTERMSIG(status);
    } else {
      result.exitCode = WEXITSTATUS(status);
    }
    std::lock_guard lock(mutex);
    exit = result;
    ended = true;
    for (WaitableClock* clock : waiting) clock->wake();
  }
};

ChildProcess::ChildProcess(std::shared_ptr<State> state) : state_(std::move(state)) {}

std::unique_ptr<ChildProcess> ChildProcess::launch(const Request& request) {
  auto state = std::make_shared<State>();
  state->pid = spawn(request);
  state->reaper = std::thread([raw = state.get()] { raw->reap(); });
  return std::unique_ptr<ChildProcess>(new ChildProcess(std::move(state)));
}

ChildProcess::~ChildProcess() {
  if (!state_->ended) signalGroup(state_->pid, SIGKILL);
  if (state_->reaper.joinable()) state_->reaper.join();
}

pid_t ChildProcess::pid() const { return state_->pid; }

std::optional<ChildProcess::Exit> ChildProcess::exit() const {
  std::lock_guard lock(state_->mutex);
  return state_->exit;
}

std::optional<ChildProcess::Exit> ChildProcess::waitFor(double seconds, WaitableClock* clock) {
  WaitableClock& on = clock != nullptr ? *clock : state_->liveClock;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->exit) return state_->exit;
    state_->waiting.push_back(&on);
  }
  // `done` runs under the clock's lock, so it reads the flag, not the mutex
  // the reaper holds while it wakes the clock.
  on.waitUntil(on.now() + seconds, [this] { return state_->ended.load(); });
  std::lock_guard lock(state_->mutex);
  if (const auto it = std::find(state_->waiting.begin(), state_->waiting.end(), &on); it != state_->waiting.end()) {
    state_->waiting.erase(it);
  }
  return state_->exit;
}

void ChildProcess::terminate() {
  std::lock_guard lock(state_->mutex);
  if (!state_->exit) signalGroup(state_->pid, SIGTERM);
}

void ChildProcess::kill() {
  std::lock_guard lock(state_->mutex);
  if (!state_->exit) signalGroup(state_->pid, SIGKILL);
}

}  // namespace platform
