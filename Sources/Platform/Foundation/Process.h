#pragma once
// Running a child program: an argument vector handed to posix_spawn, never a
// shell, so no argument is ever interpreted. The call blocks until the child
// is gone and always reaps it.
//
//   auto result = platform::Process::run({.program = "/usr/bin/env",
//                                        .arguments = {"true"},
//                                        .standardOutput = platform::Process::Output::capture,
//                                        .timeout = 5.0});
//
// The child starts in a process group of its own with default signal
// handling and an empty signal mask. On time-out the group receives SIGTERM,
// and SIGKILL once the grace period has passed as well. Captured output is
// kept up to a cap: a child that writes more is killed (its group receives
// SIGKILL) and the result says the output was truncated.
//
// An argument, environment entry or working directory holding a NUL byte
// would reach the child cut short at it ("safe\0--dangerous" as "safe"); it
// is refused instead.

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

class Process {
 public:
  enum class Output { null, capture };

  struct Request {
    // A path, or a bare name looked up in the PATH of the child's
    // environment (the caller's PATH when no environment is given;
    // "/usr/local/bin:/usr/bin:/bin" when that has none).
    std::string program;
    std::vector<std::string> arguments;  // argv[1…]; argv[0] is `program`
    // "NAME=value" entries replacing the caller's environment; none inherits it.
    std::optional<std::vector<std::string>> environment;
    // The folder the child starts in; none: the caller's. One that cannot
    // be entered keeps the program from starting (LaunchError).
    std::optional<std::string> workingDirectory;
    // Bytes written to the child's standard input, which is then closed;
    // none connects it to /dev/null.
    std::optional<std::string> input;
    Output standardOutput = Output::null;
    Output standardError = Output::null;
    std::optional<double> timeout;  // seconds; none waits for ever
    double terminationGrace = 2.0;  // seconds between SIGTERM and SIGKILL
    // Bytes kept of each captured stream.
    std::size_t maximumCapturedBytes = 16 * 1024 * 1024;
  };

  struct Result {
    enum class Termination { exited, signalled };
    Termination termination = Termination::exited;
    int exitCode = 0;  // when exited; -1 when the status was lost (SIGCHLD ignored)
    int signal = 0;    // when signalled
    bool timedOut = false;
    // A captured stream reached maximumCapturedBytes and the child was killed.
    bool truncated = false;
    std::string standardOutput;  // captured bytes, when asked for
    std::string standardError;

    bool succeeded() const { return termination == Termination::exited && exitCode == 0 && !timedOut && !truncated; }
  };

  // The program could not be started: not found, not executable, an
  // argument or environment entry with a NUL byte (EINVAL), or the system
  // refused to create the process. No child is left behind.
  class LaunchError : public std::runtime_error {
   public:
    LaunchError(const std::string& program, int code);
    LaunchError(const std::string& program, int code, const std::string& reason);
    int code() const { return code_; }  // errno value; ENOENT when not found
    bool notFound() const;

   private:
    int code_;
  };

  // Runs the program to its end; throws LaunchError when it cannot start.
  static Result run(const Request& request);
  // Starts the program as run() does, its standard streams on the null
  // device (input, capture and time-out are not used), and returns its
  // process id at once, without waiting: a thread of its own reaps the
  // child whenever it ends. For programs that live on their own, such as an
  // application the user works in. Throws LaunchError when it cannot start.
  static int launch(const Request& request);

 private:
  friend class ChildProcess;
  // Starts the program as run() does, its standard streams on the null
  // device, and returns its process id at once; the caller reaps it.
  static int start(const Request& request);
};

}  // namespace platform
