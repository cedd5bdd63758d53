/*
 * Signals become calls on a relay thread. relaySignal is installed as the handler and writes the
 * signal's number as one byte into a non-blocking pipe; the detached thread that startLocked
 * starts reads those bytes and calls the active entries for each number. observe and its token's
 * cancel share one Relay under its mutex. The first observer of a signal installs the handler and
 * saves the old disposition in previous, and the last one to go restores it. ignoredAtStart
 * records, once per signal, whether that signal was SIG_IGN. unblock and endProcessBy work on the
 * calling thread's mask and the disposition directly.
 */
#include "Platform/Foundation/SignalRelay.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

namespace platform::SignalRelay {

namespace {

// Written by the handler; set once, before any handler is installed.
std::atomic<int> gWriteEnd{-1};

extern "C" void relaySignal(int signal) {
  // The handler may interrupt code between a failing call and its read of errno, and write may
  // change errno, so it is put back afterwards.
  const int saved = errno;
  // observe takes only numbers up to 255, so one byte carries the whole signal number.
  const auto byte = static_cast<unsigned char>(signal);
  // A full pipe already holds a wake-up for the thread.
  [[maybe_unused]] const ssize_t written = write(gWriteEnd.load(std::memory_order_relaxed), &byte, 1);
  errno = saved;
}

// The list holds one owner of an entry and the token holds a weak reference; the token clears
// active before it removes the entry from the list.
struct Entry {
  std::function<void()> observer;
  std::atomic<bool> active{true};
};

struct Relay {
  std::mutex mutex;
  int readEnd = -1;
  std::map<int, std::vector<std::shared_ptr<Entry>>> observers;
  std::map<int, struct sigaction> previous;
  // Whether each signal met so far was ignored when the relay first met it.
  std::map<int, bool> ignoredAtStart;

  // Reads the signal's disposition the first time it is asked about it.
  bool ignoredAtStartLocked(int signal) {
    // try_emplace inserts only when the signal is absent, so the disposition is read once. A
    // handler set with SA_SIGINFO counts as not ignored, and so does a failed sigaction.
    const auto [at, first] = ignoredAtStart.try_emplace(signal, false);
    if (first) {
      struct sigaction now {};
      at->second =
          sigaction(signal, nullptr, &now) == 0 && (now.sa_flags & SA_SIGINFO) == 0 && now.sa_handler == SIG_IGN;
    }
    return at->second;
  }

  void startLocked() {
    if (readEnd >= 0) return;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "signal relay pipe");
    // The handler never blocks on a full pipe; its write fails instead.
    fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK);
    readEnd = ends[0];
    // observe calls this before its sigaction, so the handler never runs before the write end is
    // set.
    gWriteEnd.store(ends[1]);
    // Lives as long as the process: signals may come until it exits.
    std::thread([this] { relay(); }).detach();
  }

  void relay() {
    unsigned char bytes[64];
    for (;;) {
      const ssize_t got = read(readEnd, bytes, sizeof bytes);
      // A read interrupted by a signal is retried. End of file or any other error ends the thread.
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return;
      for (ssize_t i = 0; i < got; ++i) {
        std::vector<std::shared_ptr<Entry>> targets;
        {
          std::lock_guard lock(mutex);
          // Observers are copied under the lock and called outside it, so an observer may observe
          // or cancel without deadlocking on the mutex.
          if (auto found = observers.find(bytes[i]); found != observers.end()) targets = found->second;
        }
        for (const auto& entry : targets) {
          if (entry->active) entry->observer();
        }
      }
    }
  }
};

Relay& relay() {
  // Never destroyed: its thread may still read while static objects go.
  static Relay* const instance = new Relay;
  return *instance;
}

}  // namespace

Subscription observe(int signal, std::function<void()> observer) {
  // NSIG bounds the system's signals, and 255 is the largest number one byte carries.
  if (signal <= 0 || signal >= NSIG || signal > 255 || signal == SIGKILL || signal == SIGSTOP) {
    throw std::invalid_argument("signal " + std::to_string(signal) + " cannot be observed");
  }
  Relay& r = relay();
  auto entry = std::make_shared<Entry>();
  entry->observer = std::move(observer);
  {
    std::lock_guard lock(r.mutex);
    // A signal ignored at start gets no handler and starts no relay thread; the token is empty.
    if (r.ignoredAtStartLocked(signal)) return Subscription();
    r.startLocked();
    auto& list = r.observers[signal];
    if (list.empty()) {
      struct sigaction action {};
      action.sa_handler = relaySignal;
      sigemptyset(&action.sa_mask);
      // SA_RESTART makes most calls interrupted by the signal resume instead of failing with
      // EINTR.
      action.sa_flags = SA_RESTART;
      struct sigaction old {};
      if (sigaction(signal, &action, &old) != 0) {
        throw std::system_error(errno, std::generic_category(), "signal relay handler");
      }
      r.previous[signal] = old;
    }
    list.push_back(entry);
  }
  return Subscription([signal, weak = std::weak_ptr<Entry>(entry)] {
    auto gone = weak.lock();
    // Once the entry is destroyed, cancelling does nothing.
    if (!gone) return;
    gone->active = false;
    Relay& owner = relay();
    std::lock_guard lock(owner.mutex);
    auto& list = owner.observers[signal];
    std::erase(list, gone);
    if (list.empty()) {
      // The disposition saved by the first observe is put back.
      sigaction(signal, &owner.previous[signal], nullptr);
      owner.previous.erase(signal);
    }
  });
}

void holdAtStart(std::initializer_list<int> signals) {
  {
    // Before the program changes any of them, SIGPIPE included.
    Relay& r = relay();
    std::lock_guard lock(r.mutex);
    // Dispositions are recorded before SIGPIPE is ignored below, so that SIGPIPE is not taken as
    // ignored at start.
    for (const int s : signals) r.ignoredAtStartLocked(s);
    r.ignoredAtStartLocked(SIGPIPE);
  }
  sigset_t held;
  sigemptyset(&held);
  for (const int s : signals) sigaddset(&held, s);
  pthread_sigmask(SIG_BLOCK, &held, nullptr);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

Subscription unblock(std::initializer_list<int> signals) {
  sigset_t before;
  pthread_sigmask(SIG_SETMASK, nullptr, &before);
  sigset_t released;
  sigemptyset(&released);
  for (const int s : signals) {
    // Only signals blocked now are released, so the token blocks back only those. For example,
    // with SIGTERM blocked and {SIGTERM, SIGINT} asked for, only SIGTERM is released and later
    // re-blocked.
    if (sigismember(&before, s) == 1) sigaddset(&released, s);
  }
  pthread_sigmask(SIG_UNBLOCK, &released, nullptr);
  return Subscription([released] { pthread_sigmask(SIG_BLOCK, &released, nullptr); });
}

void endProcessBy(int signal) {
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  // The default disposition comes first, so raise ends the process instead of reaching
  // relaySignal.
  sigaction(signal, &byDefault, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  // Delivered to this thread before raise() returns.
  raise(signal);
  // This is reached only when the default disposition does not end the process, such as SIGCHLD's.
  // SIGTERM (15) would give 143.
  _exit(128 + signal);
}

}  // namespace platform::SignalRelay
