/*
 * Runs a program of ours through posix_spawn with its standard output, and when asked its standard
 * error, on pipes, and splits what comes into lines as the test waits for a line, a condition or
 * the exit. Every wait goes through readSome, which polls both pipes and feeds each Stream, so
 * lines gather only while a wait or readAvailable runs. waitForExit reads the pipes to their end
 * before reaping, and the destructor kills and reaps a child not yet reaped. A child ended by a
 * signal, or one that will not end, has its last lines and, for a hang, its threads' states
 * printed to the test's standard error.
 */
#include "Support/ChildProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <utility>

extern char** environ;

namespace testing_support {

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point deadlineAfter(double seconds) {
  // Truncates to whole milliseconds: 0.0015 seconds gives 1.
  return Clock::now() + std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
}

int millisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  // A passed deadline gives 0, so poll returns at once rather than taking a negative value as
  // waiting forever.
  return static_cast<int>(std::max<long long>(left, 0));
}

// Points into each string's own buffer, so the list holds only while `texts` lives unchanged; the
// trailing null ends it as argv and envp need.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> list;
  for (std::string& text : texts) list.push_back(text.data());
  list.push_back(nullptr);
  return list;
}

std::string firstLineOf(const std::string& path) {
  std::ifstream file(path);
  std::string line;
  std::getline(file, line);
  return line;
}

// The last lines a child wrote, to the test's standard error.
void printLastLines(const std::vector<std::string>& lines, const std::vector<std::string>& errorLines) {
  for (const auto* written : {&lines, &errorLines}) {
    // Keeps the last 40 at most: of 100 lines, those from 60 on.
    const std::size_t from = written->size() > 40 ? written->size() - 40 : 0;
    if (written->empty()) continue;
    std::fprintf(stderr, "-- its last %zu lines%s:\n", written->size() - from,
                 written == &errorLines ? " of standard error" : "");
    for (std::size_t i = from; i < written->size(); ++i) std::fprintf(stderr, "   %s\n", (*written)[i].c_str());
  }
}

// What a child that would not end was doing: each thread's name, state and
// the system call it waits in, and the last lines it wrote. Printed to the
// test's standard error, so that a rare hang seen once can still be read.
void reportStuck(pid_t pid, const std::vector<std::string>& lines, const std::vector<std::string>& errorLines) {
  std::fprintf(stderr, "-- program %d did not end; its threads (name, state, system call):\n", static_cast<int>(pid));
  std::error_code error;
  // The error_code form lists nothing, instead of throwing, when the process is already gone.
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    const std::string stat = firstLineOf(task.path() / "stat");
    // Searches from the end because the thread's name in parentheses may itself hold ") "; the
    // state letter follows the last one.
    const auto stateAt = stat.rfind(") ");
    const char state = stateAt == std::string::npos ? '?' : stat[stateAt + 2];
    std::fprintf(stderr, "   %s %s %c %s\n", task.path().filename().c_str(), firstLineOf(task.path() / "comm").c_str(),
                 state, firstLineOf(task.path() / "syscall").c_str());
  }
  printLastLines(lines, errorLines);
}

}  // namespace

std::vector<std::string> mergedEnvironment(const std::vector<std::string>& overrides) {
  std::vector<std::string> merged;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    // The name runs up to the first '='; an entry without one takes its whole text as the name.
    const std::string name = text.substr(0, text.find('='));
    const bool replaced = std::any_of(overrides.begin(), overrides.end(), [&](const std::string& o) {
      // Matches "NAME=" in full, so an override "PATHX=1" leaves PATH in place.
      return o.compare(0, name.size() + 1, name + "=") == 0;
    });
    if (!replaced) merged.push_back(text);
  }
  // Overrides come after the kept entries, each as given.
  merged.insert(merged.end(), overrides.begin(), overrides.end());
  return merged;
}

std::vector<std::string> commandIgnoring(const std::vector<int>& ignored, const std::string& program,
                                         const std::vector<std::string>& arguments) {
  std::vector<std::string> command{program};
  if (!ignored.empty()) {
    std::string numbers;
    // Signals {1, 15} give "1,15".
    for (const int signal : ignored) numbers += (numbers.empty() ? "" : ",") + std::to_string(signal);
    command = {POMMELBOX_TEST_IGNORING, numbers, program};
  }
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

bool signalsAre(pid_t pid, SignalState state, std::initializer_list<int> signals) {
  // All three field names are 7 characters, so substr(7) starts at the tab before the hex mask,
  // which stoull skips.
  const char* field = state == SignalState::blocked ? "SigBlk:" : state == SignalState::ignored ? "SigIgn:" : "SigCgt:";
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field, 0) != 0) continue;
    const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
    // Signal s is bit s - 1: SIGTERM, 15, is bit 14. An empty list holds once the field is found.
    return std::all_of(signals.begin(), signals.end(), [&](int s) { return (mask >> (s - 1)) & 1; });
  }
  // An unreadable status, as for a process that is gone, answers false.
  return false;
}

ChildProgram::ChildProgram(const std::string& program, const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment, Errors errors,
                           const std::vector<int>& ignored) {
  int ends[2];
  // O_CLOEXEC keeps these ends out of this child and others; the dup2 actions give the child its
  // own copies on 1 and 2 without the flag.
  if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  int errorEnds[2] = {-1, -1};
  if (errors == Errors::apart && pipe2(errorEnds, O_CLOEXEC) != 0) {
    close(ends[0]);
    close(ends[1]);
    throw std::runtime_error("pipe failed");
  }
  std::vector<std::string> argv = commandIgnoring(ignored, program, arguments);
  std::vector<std::string> envp = mergedEnvironment(environment);
  auto argPointers = pointers(argv);
  auto envPointers = pointers(envp);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // With Errors::toTest no action touches standard error, so the child keeps the test's own.
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  if (errors == Errors::withOutput) posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
  if (errors == Errors::apart) posix_spawn_file_actions_adddup2(&actions, errorEnds[1], STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // The child starts with default signal handling, whatever the test has:
  // a test that a signal ends the child holds however the test was started.
  sigset_t all;
  sigfillset(&all);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  // argv.front() is the ignoring helper when signals are ignored; posix_spawn does not search
  // PATH, so the program must be a path.
  const int result =
      posix_spawn(&pid_, argv.front().c_str(), &actions, &attributes, argPointers.data(), envPointers.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // The parent drops its write ends so that the read ends see end of file once the child closes
  // its copies; otherwise reading would never end.
  close(ends[1]);
  if (errorEnds[1] >= 0) close(errorEnds[1]);
  output_.fd = ends[0];
  errors_.fd = errorEnds[0];
  // The destructor does not run for a throwing constructor, so the read ends are closed here
  // first.
  if (result != 0) {
    output_.close();
    errors_.close();
    throw std::runtime_error("cannot start " + program + ": " + std::strerror(result));
  }
}

ChildProgram::~ChildProgram() {
  if (!reaped_) {
    // Waiting after SIGKILL leaves no zombie behind the test.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  output_.close();
  errors_.close();
}

bool ChildProgram::Stream::read() {
  char buffer[4096];
  const ssize_t got = ::read(fd, buffer, sizeof buffer);
  // An interrupted read counts as the stream still open.
  if (got < 0 && errno == EINTR) return true;
  if (got <= 0) {
    close();
    // A last line without a line feed is kept when the stream ends.
    if (!partial.empty()) lines.push_back(std::exchange(partial, {}));
    return false;
  }
  partial.append(buffer, static_cast<std::size_t>(got));
  // "a\nb" gives the line "a" and leaves "b" as partial.
  for (std::size_t end; (end = partial.find('\n')) != std::string::npos;) {
    lines.push_back(partial.substr(0, end));
    partial.erase(0, end + 1);
  }
  return true;
}

void ChildProgram::Stream::close() {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

bool ChildProgram::readSome(int milliseconds) {
  // poll ignores a negative descriptor, so a closed stream takes no part.
  pollfd fds[2] = {{output_.fd, POLLIN, 0}, {errors_.fd, POLLIN, 0}};
  if (output_.fd < 0 && errors_.fd < 0) return false;
  const int ready = poll(fds, 2, milliseconds);
  // A timeout or EINTR counts as still reading; another poll error ends the wait.
  if (ready <= 0) return ready == 0 || errno == EINTR;
  if (fds[0].revents != 0) output_.read();
  if (fds[1].revents != 0) errors_.read();
  return output_.fd >= 0 || errors_.fd >= 0;
}

void ChildProgram::readAvailable() {
  for (;;) {
    pollfd fds[2] = {{output_.fd, POLLIN, 0}, {errors_.fd, POLLIN, 0}};
    // The zero-wait poll ends the loop as soon as nothing is waiting; readSome's false ends it
    // once every stream has ended.
    if (poll(fds, 2, 0) <= 0 || !readSome(0)) return;
  }
}

void ChildProgram::closeOutput() { output_.close(); }

bool ChildProgram::waitForLine(const std::string& line, double seconds) {
  return waitFor([&](const std::string& l) { return l == line; }, seconds);
}

bool ChildProgram::waitForText(const std::string& text, double seconds) {
  return waitFor([&](const std::string& l) { return l.find(text) != std::string::npos; }, seconds);
}

bool ChildProgram::waitFor(const std::function<bool(const std::string&)>& matches, double seconds) {
  // Searches every line each time, so one read before the call counts too.
  return waitUntil([&] { return std::any_of(output_.lines.begin(), output_.lines.end(), matches); }, seconds);
}

bool ChildProgram::waitUntil(const std::function<bool()>& done, double seconds) {
  const auto deadline = deadlineAfter(seconds);
  for (;;) {
    if (done()) return true;
    // Asks `done` once more on the deadline or at the streams' end, so the read that brought the
    // match is not lost.
    if (Clock::now() >= deadline || !readSome(millisecondsUntil(deadline))) return done();
  }
}

void ChildProgram::signal(int signal) const {
  // Not once reaped, as the pid may by then name another process.
  if (!reaped_) kill(pid_, signal);
}

std::optional<int> ChildProgram::waitForExit(double seconds) {
  const auto deadline = deadlineAfter(seconds);
  while ((output_.fd >= 0 || errors_.fd >= 0) && Clock::now() < deadline) readSome(millisecondsUntil(deadline));
  for (;;) {
    int status = 0;
    // WNOHANG with a 5 ms sleep below polls until the deadline instead of blocking past it.
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      reaped_ = true;
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      endingSignal_ = WTERMSIG(status);
      // Told apart from a child that would not end, which answers none too
      // (a sanitizer's report ends the child with SIGABRT).
      std::fprintf(stderr, "-- program %d was ended by signal %d (%s)\n", static_cast<int>(pid_), WTERMSIG(status),
                   strsignal(WTERMSIG(status)));
      printLastLines(output_.lines, errors_.lines);
      return std::nullopt;
    }
    // Only a child still running at the deadline gets its threads reported.
    if (done == 0 && Clock::now() >= deadline) reportStuck(pid_, output_.lines, errors_.lines);
    // A waitpid error, like the deadline, gives none.
    if (done < 0 || Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace testing_support
