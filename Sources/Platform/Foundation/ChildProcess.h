#pragma once
// A child program that runs beside its parent: launched without waiting,
// then asked whether it has ended, waited for with a time-out, or told to
// stop. It starts as Process::run starts one (an argument vector, never a
// shell; a process group of its own; default signal handling), with its
// standard streams on the null device.
//
//   auto child = platform::ChildProcess::launch({.program = helperPath, .arguments = {"--select"}});
//   if (auto exit = child->waitFor(5.0)) use(exit->exitCode);
//   else child->terminate();
//
// The child is always reaped: a thread of its own waits for it to end, and
// dropping the object while the child still runs kills the child's group
// (SIGKILL) and waits for it, so neither a zombie nor a stray program is
// left behind. Keep the object for as long as the child is meant to live,
// or detach() it to let the child run on by itself.
//
// Threads: every member is safe from any thread.

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class WaitableClock;

class ChildProcess {
 public:
  struct Request {
    // A path, or a bare name looked up as Process::run looks it up.
    std::string program;
    std::vector<std::string> arguments;  // argv[1…]; argv[0] is `program`
    // "NAME=value" entries replacing the caller's environment; none inherits it.
    std::optional<std::vector<std::string>> environment;
  };

  struct Exit {
    enum class Termination { exited, signalled };
    Termination termination = Termination::exited;
    int exitCode = 0;  // when exited; -1 when the status was lost (SIGCHLD ignored)
    int signal = 0;    // when signalled
    bool operator==(const Exit&) const = default;
  };

  // Starts the program. Throws Process::LaunchError when it cannot start
  // (not found, not executable, a NUL byte in an argument or environment
  // entry, or the system refused); no child is left behind then.
  static std::unique_ptr<ChildProcess> launch(const Request& request);

  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const;
  // How the child ended; none while it runs.
  std::optional<Exit> exit() const;
  // Waits until the child has ended or `seconds` have passed on `clock`
  // (the system's uptime when none is given); none on time-out. `stop`,
  // when given, ends the wait early too (none returned): it is asked first
  // and whenever the clock is woken, with the clock's lock held, so it only
  // reads what is set before the clock's wake() is called.
  std::optional<Exit> waitFor(double seconds, WaitableClock* clock = nullptr, const std::function<bool()>& stop = {});
  // SIGTERM, then SIGKILL, to the child's group; nothing once it has ended.
  void terminate();
  void kill();
  // Lets the child run on by itself: dropping the object then neither kills
  // it nor waits for it. It is still reaped whenever it ends (by the system,
  // should this process end first).
  void detach();

 private:
  struct State;
  explicit ChildProcess(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

}  // namespace platform
