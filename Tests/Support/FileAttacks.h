#pragma once
// What a failing machine or a hostile local user does to the files a store
// keeps: FIFOs where files belong, no free file descriptor, operations that
// might hang. Used by the file and store tests.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <csignal>

#include <sys/resource.h>

namespace testing_support {

// How long an operation that must fail or succeed "at once" may take. What
// it guards against is blocking for good (on a FIFO with no other end); a
// synced write on a machine busy with parallel builds and tests can take
// seconds, so the bound is far above anything but a hang, and below
// timeToRun's.
inline constexpr std::chrono::milliseconds kPromptly{20000};

// Runs `operation` on a thread of its own and answers how long it took, or
// none when it has not returned after half a minute (it hangs; the thread is
// then left behind, blocked, so the test can go on and report it).
std::optional<std::chrono::milliseconds> timeToRun(std::function<void()> operation);

// A FIFO at `path`; false when it cannot be made.
bool makeFifo(const std::string& path);

// While alive, no file of the process can grow: a write that would extend
// one fails with EFBIG, as on a full disk.
class NoRoomToWrite {
 public:
  NoRoomToWrite();
  ~NoRoomToWrite();
  NoRoomToWrite(const NoRoomToWrite&) = delete;
  NoRoomToWrite& operator=(const NoRoomToWrite&) = delete;

 private:
  rlimit previous_{};
  struct sigaction previousAction_ {};
};

// While alive, the process has no free file descriptor: every open(2),
// socket(2) or dup(2) fails with EMFILE.
//
// The sanitizers' type checks need a descriptor the first time they meet a
// type; what every store does under exhaustion (logging) is done once
// before, so that only the code under test meets the shortage.
class NoFreeDescriptors {
 public:
  NoFreeDescriptors();
  ~NoFreeDescriptors();
  NoFreeDescriptors(const NoFreeDescriptors&) = delete;
  NoFreeDescriptors& operator=(const NoFreeDescriptors&) = delete;

  // Gives one descriptor back, for the next open(2) only.
  void freeOne();

 private:
  rlimit previous_{};
  std::vector<int> taken_;
};

}  // namespace testing_support
