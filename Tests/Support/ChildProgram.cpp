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
#include <cstring>
#include <stdexcept>
#include <thread>
#include <utility>

extern char** environ;

namespace testing_support {

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point deadlineAfter(double seconds) {
  return Clock::now() + std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
}

int millisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::max<long long>(left, 0));
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> list;
  for (std::string& text : texts) list.push_back(text.data());
  list.push_back(nullptr);
  return list;
}

}  // namespace

std::vector<std::string> mergedEnvironment(const std::vector<std::string>& overrides) {
  std::vector<std::string> merged;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    const bool replaced = std::any_of(overrides.begin(), overrides.end(), [&](const std::string& o) {
      return o.compare(0, name.size() + 1, name + "=") == 0;
    });
    if (!replaced) merged.push_back(text);
  }
  merged.insert(merged.end(), overrides.begin(), overrides.end());
  return merged;
}

ChildProgram::ChildProgram(const std::string& program, const std::vector<std::string>& arguments,
                           const std::vector<std::string>& environment, Errors errors) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> envp = mergedEnvironment(environment);
  auto argPointers = pointers(argv);
  auto envPointers = pointers(envp);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  if (errors == Errors::withOutput) posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // The child starts with default signal handling, whatever the test has.
  sigset_t all;
  sigfillset(&all);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  const int result = posix_spawn(&pid_, program.c_str(), &actions, &attributes, argPointers.data(), envPointers.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(ends[1]);
  if (result != 0) {
    close(ends[0]);
    throw std::runtime_error("cannot start " + program + ": " + std::strerror(result));
  }
  output_ = ends[0];
}

ChildProgram::~ChildProgram() {
  if (!reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (output_ >= 0) close(output_);
}

bool ChildProgram::readSome(int milliseconds) {
  if (output_ < 0) return false;
  pollfd fd{output_, POLLIN, 0};
  const int ready = poll(&fd, 1, milliseconds);
  if (ready <= 0) return ready == 0 || errno == EINTR;
  char buffer[4096];
  const ssize_t got = read(output_, buffer, sizeof buffer);
  if (got <= 0) {
    close(output_);
    output_ = -1;
    if (!partial_.empty()) lines_.push_back(std::exchange(partial_, {}));
    return false;
  }
  partial_.append(buffer, static_cast<std::size_t>(got));
  for (std::size_t end; (end = partial_.find('\n')) != std::string::npos;) {
    lines_.push_back(partial_.substr(0, end));
    partial_.erase(0, end + 1);
  }
  return true;
}

void ChildProgram::readAvailable() {
  while (output_ >= 0) {
    pollfd fd{output_, POLLIN, 0};
    if (poll(&fd, 1, 0) <= 0) return;
    if (!readSome(0)) return;
  }
}

bool ChildProgram::waitForLine(const std::string& line, double seconds) {
  return waitFor([&](const std::string& l) { return l == line; }, seconds);
}

bool ChildProgram::waitForText(const std::string& text, double seconds) {
  return waitFor([&](const std::string& l) { return l.find(text) != std::string::npos; }, seconds);
}

bool ChildProgram::waitFor(const std::function<bool(const std::string&)>& matches, double seconds) {
  const auto deadline = deadlineAfter(seconds);
  for (;;) {
    if (std::any_of(lines_.begin(), lines_.end(), matches)) return true;
    if (Clock::now() >= deadline || !readSome(millisecondsUntil(deadline))) {
      return std::any_of(lines_.begin(), lines_.end(), matches);
    }
  }
}

void ChildProgram::signal(int signal) const {
  if (!reaped_) kill(pid_, signal);
}

std::optional<int> ChildProgram::waitForExit(double seconds) {
  const auto deadline = deadlineAfter(seconds);
  while (output_ >= 0 && Clock::now() < deadline) readSome(millisecondsUntil(deadline));
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      reaped_ = true;
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      return std::nullopt;
    }
    if (done < 0 || Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace testing_support
