/*
 * Launches a program through Process::start and gives it a reaper thread that blocks in waitpid,
 * records how it ended and wakes the clocks of waiting callers. The object and that thread share
 * one State: its mutex guards the recorded exit and the list of waiting clocks, while an atomic
 * flag lets wait predicates see the end without that mutex. Destruction kills and joins unless
 * detach() has handed the thread off.
 */
#include "Platform/Foundation/ChildProcess.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <thread>
#include <utility>

#include "Platform/Foundation/Process.h"
#include "Platform/Foundation/WaitableClock.h"

namespace platform {

namespace {

void signalProcessGroup(pid_t pid, int signal) {
  // A negative pid targets the child's process group; when that call fails, the child alone is
  // signalled instead.
  if (::kill(-pid, signal) != 0) ::kill(pid, signal);
}

}  // namespace

struct ChildProcess::State {
  pid_t pid = -1;
  std::thread reaper;
  std::atomic<bool> ended{false};
  bool detached = false;  // owner's thread only
  LiveWaitableClock liveClock;

  std::mutex mutex;
  std::optional<Exit> exit;
  // Clocks with a thread in waitFor; woken when the child ends.
  std::vector<WaitableClock*> waiting;

  void reap() {
    int status = 0;
    pid_t r = -1;
    do {
      // Retried on EINTR so that a signal arriving during the wait does not make the reaper record
      // a lost status.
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
    // The exit is recorded and the clocks are woken under the same mutex that waitFor registers
    // under, so a waiter either finds the exit already set or is on the list when the wake comes.
    std::lock_guard lock(mutex);
    exit = result;
    ended = true;
    for (WaitableClock* clock : waiting) clock->wake();
  }
};

ChildProcess::ChildProcess(std::shared_ptr<State> state) : state_(std::move(state)) {}

std::unique_ptr<ChildProcess> ChildProcess::launch(const Request& request) {
  auto state = std::make_shared<State>();
  state->pid =
      Process::start({.program = request.program, .arguments = request.arguments, .environment = request.environment});
  // The thread shares the state: a detached child's outlives its object.
  state->reaper = std::thread([state] { state->reap(); });
  // The constructor is private, so make_unique cannot reach it.
  return std::unique_ptr<ChildProcess>(new ChildProcess(std::move(state)));
}

ChildProcess::~ChildProcess() {
  if (state_->detached) return;
  // Joining after SIGKILL returns once reap has collected the child.
  if (!state_->ended) signalProcessGroup(state_->pid, SIGKILL);
  if (state_->reaper.joinable()) state_->reaper.join();
}

pid_t ChildProcess::pid() const { return state_->pid; }

std::optional<ChildProcess::Exit> ChildProcess::exit() const {
  std::lock_guard lock(state_->mutex);
  return state_->exit;
}

std::optional<ChildProcess::Exit> ChildProcess::waitFor(double seconds, WaitableClock* clock,
                                                        const std::function<bool()>& stop) {
  WaitableClock& on = clock != nullptr ? *clock : state_->liveClock;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->exit) return state_->exit;
    state_->waiting.push_back(&on);
  }
  // `done` runs under the clock's lock, so it reads the flag, not the mutex
  // the reaper holds while it wakes the clock.
  on.waitUntil(on.now() + seconds, [this, &stop] { return state_->ended.load() || (stop && stop()); });
  std::lock_guard lock(state_->mutex);
  // Unregistering keeps the reaper from waking a caller's clock after this call has returned.
  if (const auto it = std::find(state_->waiting.begin(), state_->waiting.end(), &on); it != state_->waiting.end()) {
    state_->waiting.erase(it);
  }
  return state_->exit;
}

void ChildProcess::terminate() {
  std::lock_guard lock(state_->mutex);
  if (!state_->exit) signalProcessGroup(state_->pid, SIGTERM);
}

void ChildProcess::kill() {
  std::lock_guard lock(state_->mutex);
  if (!state_->exit) signalProcessGroup(state_->pid, SIGKILL);
}

void ChildProcess::detach() {
  // The exchange makes a repeated detach a no-op, since detaching a thread that is no longer
  // joinable would throw.
  if (std::exchange(state_->detached, true)) return;
  state_->reaper.detach();
}

}  // namespace platform
