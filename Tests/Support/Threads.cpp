/*
 * Counts this process's threads by the name in /proc/self/task/<tid>/comm, and polls that count
 * until it reaches a target.
 */
#include "Support/Threads.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>

namespace testing_support {

int threadsNamed(std::string_view name) {
  // The kernel keeps at most 15 bytes of a thread's name, so the wanted name is cut the same way
  // before comparing.
  const std::string_view wanted = name.substr(0, 15);
  int count = 0;
  std::error_code ec;
  // If /proc cannot be read, ec is set and the loop runs zero times, giving 0.
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    std::ifstream comm(task.path() / "comm");
    std::string shown;
    // A thread that ended while the folder was read has no name to give.
    if (std::getline(comm, shown) && shown == wanted) ++count;
  }
  return count;
}

bool awaitThreadsNamed(std::string_view name, int count) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (threadsNamed(name) != count) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    // Returns true at once when the count already matches; otherwise it re-reads every 2 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace testing_support
