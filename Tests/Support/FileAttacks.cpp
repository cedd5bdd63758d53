#include "Support/FileAttacks.h"

#include "Platform/Foundation/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <future>
#include <memory>
#include <thread>

namespace testing_support {

std::optional<std::chrono::milliseconds> timeToRun(std::function<void()> operation) {
  auto done = std::make_shared<std::promise<std::chrono::milliseconds>>();
  std::future<std::chrono::milliseconds> result = done->get_future();
  // The thread times the operation itself, so a slow start on a busy machine
  // does not count against it.
  std::thread([done, operation = std::move(operation)] {
    const auto start = std::chrono::steady_clock::now();
    operation();
    done->set_value(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start));
  }).detach();
  if (result.wait_for(std::chrono::seconds(30)) != std::future_status::ready) return std::nullopt;
  return result.get();
}

bool makeFifo(const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

NoRoomToWrite::NoRoomToWrite() {
  // Past the limit the kernel sends SIGXFSZ, whose default ends the process.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &previousAction_);
  ::getrlimit(RLIMIT_FSIZE, &previous_);
  rlimit none = previous_;
  none.rlim_cur = 0;
  ::setrlimit(RLIMIT_FSIZE, &none);
}

NoRoomToWrite::~NoRoomToWrite() {
  ::setrlimit(RLIMIT_FSIZE, &previous_);
  ::sigaction(SIGXFSZ, &previousAction_, nullptr);
}

NoFreeDescriptors::NoFreeDescriptors() {
  platform::Logger{"net.pommelfield.pommelbox.tests", "FileAttacks"}.debug("taking every free descriptor");
  ::getrlimit(RLIMIT_NOFILE, &previous_);
  // A low ceiling keeps the number of descriptors to take small.
  rlimit lowered = previous_;
  if (lowered.rlim_cur == RLIM_INFINITY || lowered.rlim_cur > 512) lowered.rlim_cur = 512;
  ::setrlimit(RLIMIT_NOFILE, &lowered);
  for (;;) {
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd < 0) break;
    taken_.push_back(fd);
  }
}

void NoFreeDescriptors::freeOne() {
  if (taken_.empty()) return;
  ::close(taken_.back());
  taken_.pop_back();
}

NoFreeDescriptors::~NoFreeDescriptors() {
  for (const int fd : taken_) ::close(fd);
  ::setrlimit(RLIMIT_NOFILE, &previous_);
}

}  // namespace testing_support
