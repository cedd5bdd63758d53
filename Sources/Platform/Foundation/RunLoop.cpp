#include "Platform/Foundation/RunLoop.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <stdexcept>

namespace platform {

namespace {

bool isCommonMode(const RunLoopMode& mode) {
  return mode == RunLoop::defaultMode || mode == RunLoop::eventTrackingMode || mode == RunLoop::modalPanelMode;
}

bool scheduledIn(const std::vector<RunLoopMode>& modes, const RunLoopMode& running) {
  for (const auto& m : modes) {
    if (m == running) return true;
    if (m == RunLoop::commonModes && isCommonMode(running)) return true;
  }
  return false;
}

void addMode(std::vector<RunLoopMode>& modes, const RunLoopMode& mode) {
  if (std::find(modes.begin(), modes.end(), mode) == modes.end()) modes.push_back(mode);
}

}  // namespace

// Never destroyed: a queue's thread may still run its loop in one of them
// while the process exits and static objects go.
const RunLoopMode& RunLoop::defaultMode = *new RunLoopMode("kCFRunLoopDefaultMode");
const RunLoopMode& RunLoop::eventTrackingMode = *new RunLoopMode("NSEventTrackingRunLoopMode");
const RunLoopMode& RunLoop::modalPanelMode = *new RunLoopMode("NSModalPanelRunLoopMode");
const RunLoopMode& RunLoop::commonModes = *new RunLoopMode("kCFRunLoopCommonModes");

struct RunLoopCore : std::enable_shared_from_this<RunLoopCore> {
  ManualClock* manual = nullptr;
  // The default id (no thread) while the loop is unbound.
  std::atomic<std::thread::id> thread{};

  mutable std::mutex mutex;
  std::condition_variable wake;
  // Bumped on every change a sleeping loop must notice; a waiter compares it
  // under the same lock it checked for work with, so no wake-up is lost.
  std::uint64_t generation = 0;
  std::deque<std::function<void()>> jobs;
  std::vector<std::shared_ptr<Timer>> timers;
  std::vector<std::shared_ptr<RunLoopSource>> sources;
  std::vector<RunLoopMode> runningModes;
  bool stopRequested = false;
  // The loop is gone: nothing is taken any more (a link or a thread may
  // still hold the core for a moment), a run in progress ends, and the
  // clock, which need not outlive the loop, is read no more. Set under the
  // lock; read without it where the lock guards nothing else.
  std::atomic<bool> closed{false};

  double now() const { return manual != nullptr ? manual->now() : systemUptime(); }

  // What RunLoop and WeakRunLoop do alike.
  void post(std::function<void()> job) {
    if (!job) return;
    std::lock_guard lock(mutex);
    if (closed) return;
    jobs.push_back(std::move(job));
    poke();
  }

  std::shared_ptr<Timer> addTimer(double interval, bool repeats, std::function<void()> fire, const RunLoopMode& mode) {
    auto timer = std::make_shared<Timer>(Timer::PrivateTag{}, interval, repeats, std::move(fire));
    std::function<void()> released;
    std::lock_guard lock(mutex);
    timer->core_ = weak_from_this();
    if (closed) {
      timer->valid_ = false;
      released = std::move(timer->fire_);
      return timer;
    }
    timer->fireDate_ = now() + timer->interval_;
    addMode(timer->modes_, mode);
    timers.push_back(timer);
    poke();
    return timer;
  }

  void addTimer(const std::shared_ptr<Timer>& timer, const RunLoopMode& mode) {
    std::lock_guard lock(mutex);
    if (timer->core_.lock().get() != this) throw std::logic_error("a timer belongs to the loop that created it");
    if (!timer->valid_ || closed) return;
    addMode(timer->modes_, mode);
    poke();
  }

  std::shared_ptr<RunLoopSource> addSource(std::function<void()> perform, const RunLoopMode& mode) {
    auto source = std::make_shared<RunLoopSource>(RunLoopSource::PrivateTag{}, std::move(perform));
    std::function<void()> released;
    std::lock_guard lock(mutex);
    source->core_ = weak_from_this();
    if (closed) {
      source->valid_ = false;
      released = std::move(source->perform_);
      return source;
    }
    addMode(source->modes_, mode);
    sources.push_back(source);
    return source;
  }

  void addSource(const std::shared_ptr<RunLoopSource>& source, const RunLoopMode& mode) {
    std::lock_guard lock(mutex);
    if (source->core_.lock().get() != this) throw std::logic_error("a source belongs to the loop that created it");
    if (!source->valid_ || closed) return;
    addMode(source->modes_, mode);
    poke();
  }

  void removeSource(const std::shared_ptr<RunLoopSource>& source, const RunLoopMode& mode) {
    std::lock_guard lock(mutex);
    std::erase(source->modes_, mode);
  }

  std::optional<RunLoopMode> currentMode() const {
    std::lock_guard lock(mutex);
    if (runningModes.empty()) return std::nullopt;
    return runningModes.back();
  }

  void stop() {
    std::lock_guard lock(mutex);
    stopRequested = true;
    poke();
  }

  void poke() {
    ++generation;
    wake.notify_all();
  }

  void removeTimerLocked(const Timer* timer) {
    std::erase_if(timers, [timer](const auto& t) { return t.get() == timer; });
  }
  void removeSourceLocked(const RunLoopSource* source) {
    std::erase_if(sources, [source](const auto& s) { return s.get() == source; });
  }

  bool timerDueLocked(const Timer& t, const RunLoopMode& mode, double now) const {
    return t.valid_ && !t.firing_ && t.fireDate_ <= now && scheduledIn(t.modes_, mode);
  }

  bool hasPendingWorkLocked(const RunLoopMode& mode, double now) const {
    if (!jobs.empty() && isCommonMode(mode)) return true;
    for (const auto& s : sources) {
      if (s->valid_ && s->signalled_ && !s->performing_ && scheduledIn(s->modes_, mode)) return true;
    }
    for (const auto& t : timers) {
      if (timerDueLocked(*t, mode, now)) return true;
    }
    return false;
  }

  // The time to wake for timers: the latest instant that still lies within
  // the tolerance of every timer due by then, so that nearby timers share one
  // wake-up while a timer alone fires exactly on time.
  double nextTimerWakeLocked(const RunLoopMode& mode) const {
    std::vector<const Timer*> pending;
    for (const auto& t : timers) {
      if (t->valid_ && !t->firing_ && scheduledIn(t->modes_, mode)) pending.push_back(t.get());
    }
    if (pending.empty()) return RunLoop::distantFuture;
    std::sort(pending.begin(), pending.end(),
              [](const Timer* a, const Timer* b) { return a->fireDate_ < b->fireDate_; });
    double wakeAt = pending.front()->fireDate_;
    double limit = wakeAt + pending.front()->tolerance_;
    for (const Timer* t : pending) {
      if (t->fireDate_ > limit) break;
      wakeAt = t->fireDate_;
      limit = std::min(limit, t->fireDate_ + t->tolerance_);
    }
    return wakeAt;
  }

  // Whether the run in progress ends here: stop() was called (once for the
  // innermost run), or the loop went (for every run).
  bool consumeStopLocked() {
    if (closed) return true;
    if (!stopRequested) return false;
    stopRequested = false;
    return true;
  }

  // Its clock, unless the loop went; 0 then.
  double nowUnlessClosed() const {
    std::lock_guard lock(mutex);
    return closed ? 0 : now();
  }

  enum class Pass { idle, worked, stopped };

  // Runs `settle` under the lock when a timer's or source's callback ends,
  // and destroys the callback it hands back (an invalidated one) after the
  // lock is released.
  struct Finish {
    RunLoopCore& core;
    std::function<std::function<void()>()> settle;
    ~Finish() {
      std::function<void()> released;
      std::lock_guard lock(core.mutex);
      released = settle();
    }
  };

  // One round of work in `mode`: the main-queue jobs posted so far, the timers
  // due now, the signalled sources. Checks for stop() after every callback.
  Pass service(const RunLoopMode& mode) {
    bool worked = false;

    if (isCommonMode(mode)) {
      std::size_t batch = 0;
      {
        std::lock_guard lock(mutex);
        batch = jobs.size();
      }
      // Jobs are popped one at a time so that a nested run continues with the
      // very next job and posting order holds across nesting levels.
      for (std::size_t i = 0; i < batch; ++i) {
        std::function<void()> job;
        {
          std::lock_guard lock(mutex);
          if (consumeStopLocked()) return Pass::stopped;
          if (jobs.empty()) break;
          job = std::move(jobs.front());
          jobs.pop_front();
        }
        job();
        worked = true;
      }
    }

    std::vector<std::shared_ptr<Timer>> due;
    double now = 0;
    {
      std::lock_guard lock(mutex);
      if (consumeStopLocked()) return Pass::stopped;
      now = this->now();
      for (const auto& t : timers) {
        if (timerDueLocked(*t, mode, now)) due.push_back(t);
      }
    }
    std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a->fireDate_ < b->fireDate_; });
    for (const auto& t : due) {
      {
        std::lock_guard lock(mutex);
        if (consumeStopLocked()) return Pass::stopped;
        if (!timerDueLocked(*t, mode, now)) continue;
        t->firing_ = true;
        if (t->repeats_) {
          double next = t->fireDate_ + t->interval_;
          if (next <= now) next += std::ceil((now - next) / t->interval_ + 1e-9) * t->interval_;
          if (next <= now) next = now + t->interval_;
          t->fireDate_ = next;
        } else {
          t->valid_ = false;
          removeTimerLocked(t.get());
        }
      }
      {
        // Also when the callback throws: a timer left marked as firing would
        // never fire again. Its callback is released here when the timer
        // was invalidated meanwhile, or its loop went.
        Finish done{*this, [&t]() -> std::function<void()> {
                      t->firing_ = false;
                      if (t->valid_) return {};
                      return std::move(t->fire_);
                    }};
        t->fire_();
      }
      worked = true;
    }

    std::vector<std::shared_ptr<RunLoopSource>> signalled;
    {
      std::lock_guard lock(mutex);
      if (consumeStopLocked()) return Pass::stopped;
      for (const auto& s : sources) {
        if (s->valid_ && s->signalled_ && !s->performing_ && scheduledIn(s->modes_, mode)) {
          signalled.push_back(s);
        }
      }
    }
    for (const auto& s : signalled) {
      {
        std::lock_guard lock(mutex);
        if (consumeStopLocked()) return Pass::stopped;
        if (!(s->valid_ && s->signalled_ && !s->performing_)) continue;
        s->signalled_ = false;
        s->performing_ = true;
      }
      {
        Finish done{*this, [&s]() -> std::function<void()> {
                      s->performing_ = false;
                      if (s->valid_) return {};
                      return std::move(s->perform_);
                    }};
        s->perform_();
      }
      worked = true;
    }

    std::lock_guard lock(mutex);
    if (consumeStopLocked()) return Pass::stopped;
    return worked ? Pass::worked : Pass::idle;
  }

  RunLoop::RunResult run(double deadline, const RunLoopMode& mode, const std::function<bool()>* until) {
    {
      std::lock_guard lock(mutex);
      if (closed) return RunLoop::RunResult::stopped;
    }
    if (std::this_thread::get_id() != thread.load()) {
      throw std::logic_error("a run loop runs only on the thread it belongs to");
    }
    {
      std::lock_guard lock(mutex);
      if (consumeStopLocked()) return RunLoop::RunResult::stopped;
      runningModes.push_back(mode);
    }
    struct PopMode {
      RunLoopCore& core;
      ~PopMode() {
        std::lock_guard lock(core.mutex);
        core.runningModes.pop_back();
      }
    } popMode{*this};

    for (;;) {
      if (until != nullptr && (*until)()) return RunLoop::RunResult::finished;
      if (service(mode) == Pass::stopped) return RunLoop::RunResult::stopped;
      if (until != nullptr && (*until)()) return RunLoop::RunResult::finished;

      std::unique_lock lock(mutex);
      if (consumeStopLocked()) return RunLoop::RunResult::stopped;
      const double current = now();
      if (current >= deadline) return RunLoop::RunResult::timedOut;
      if (hasPendingWorkLocked(mode, current)) continue;
      const double wakeAt = std::min(nextTimerWakeLocked(mode), deadline);
      const std::uint64_t seen = generation;
      auto changed = [&] { return generation != seen; };
      if (wakeAt == RunLoop::distantFuture) {
        wake.wait(lock, changed);
      } else if (manual != nullptr) {
        manual->set(std::max(current, wakeAt));
      } else {
        // Capped so that a far deadline cannot overflow the wait's arithmetic.
        const double seconds = std::min(wakeAt - current, 86400.0);
        wake.wait_for(lock, std::chrono::duration<double>(seconds), changed);
      }
    }
  }
};

// MARK: Timer

Timer::Timer(PrivateTag, double interval, bool repeats, std::function<void()> fire)
    : interval_(repeats ? std::max(interval, 1e-4) : std::max(interval, 0.0)),
      repeats_(repeats),
      fire_(std::move(fire)) {}

void Timer::invalidate() {
  std::function<void()> released;
  if (auto core = core_.lock()) {
    std::lock_guard lock(core->mutex);
    if (!valid_) return;
    valid_ = false;
    core->removeTimerLocked(this);
    // A timer invalidated from its own callback keeps the callback until it
    // returns; the loop releases it then.
    if (!firing_) released = std::move(fire_);
    core->poke();
  } else {
    valid_ = false;
  }
}

bool Timer::isValid() const { return valid_; }

void Timer::setTolerance(double seconds) {
  if (auto core = core_.lock()) {
    std::lock_guard lock(core->mutex);
    tolerance_ = std::max(seconds, 0.0);
    core->poke();
  }
}

double Timer::tolerance() const { return tolerance_; }

double Timer::fireDate() const { return fireDate_; }

// MARK: RunLoopSource

RunLoopSource::RunLoopSource(PrivateTag, std::function<void()> perform) : perform_(std::move(perform)) {}

void RunLoopSource::signal() {
  if (auto core = core_.lock()) {
    std::lock_guard lock(core->mutex);
    if (!valid_) return;
    signalled_ = true;
    core->poke();
  }
}

void RunLoopSource::invalidate() {
  std::function<void()> released;
  if (auto core = core_.lock()) {
    std::lock_guard lock(core->mutex);
    if (!valid_) return;
    valid_ = false;
    core->removeSourceLocked(this);
    if (!performing_) released = std::move(perform_);
  } else {
    valid_ = false;
  }
}

bool RunLoopSource::isValid() const { return valid_; }

// MARK: RunLoop

RunLoop::RunLoop() : RunLoop(OnThread{}, std::this_thread::get_id()) {}

RunLoop::RunLoop(ManualClock& clock) : RunLoop() { core_->manual = &clock; }

RunLoop::RunLoop(Unbound) : RunLoop(OnThread{}, std::thread::id{}) {}

RunLoop::RunLoop(Unbound, ManualClock& clock) : RunLoop(Unbound{}) { core_->manual = &clock; }

RunLoop::RunLoop(OnThread, std::thread::id thread) : core_(std::make_shared<RunLoopCore>()) { core_->thread = thread; }

RunLoop::~RunLoop() {
  // Callbacks may hold their own timer or source; dropping them here breaks
  // such cycles. They are destroyed outside the lock in case their captures
  // call back into the loop. One running on the loop's thread (a run through
  // a link, ended here) is released by that run when it returns.
  std::deque<std::function<void()>> jobs;
  std::vector<std::function<void()>> released;
  std::vector<std::shared_ptr<Timer>> timers;
  std::vector<std::shared_ptr<RunLoopSource>> sources;
  {
    std::lock_guard lock(core_->mutex);
    core_->closed = true;
    jobs.swap(core_->jobs);
    timers.swap(core_->timers);
    sources.swap(core_->sources);
    for (const auto& t : timers) {
      t->valid_ = false;
      if (!t->firing_) released.push_back(std::move(t->fire_));
    }
    for (const auto& s : sources) {
      s->valid_ = false;
      if (!s->performing_) released.push_back(std::move(s->perform_));
    }
    core_->poke();
  }
}

void RunLoop::bindToCurrentThread() {
  const std::thread::id self = std::this_thread::get_id();
  std::thread::id unbound{};
  if (core_->thread.compare_exchange_strong(unbound, self) || unbound == self) return;
  throw std::logic_error("the run loop already belongs to another thread");
}

double RunLoop::now() const { return core_->now(); }

bool RunLoop::isCurrent() const { return std::this_thread::get_id() == core_->thread.load(); }

bool RunLoop::usesManualClock() const { return core_->manual != nullptr; }

std::optional<RunLoopMode> RunLoop::currentMode() const { return core_->currentMode(); }

void RunLoop::post(std::function<void()> job) { core_->post(std::move(job)); }

std::shared_ptr<Timer> RunLoop::addTimer(double interval, bool repeats, std::function<void()> fire,
                                         const RunLoopMode& mode) {
  return core_->addTimer(interval, repeats, std::move(fire), mode);
}

void RunLoop::addTimer(const std::shared_ptr<Timer>& timer, const RunLoopMode& mode) { core_->addTimer(timer, mode); }

std::shared_ptr<RunLoopSource> RunLoop::addSource(std::function<void()> perform, const RunLoopMode& mode) {
  return core_->addSource(std::move(perform), mode);
}

void RunLoop::addSource(const std::shared_ptr<RunLoopSource>& source, const RunLoopMode& mode) {
  core_->addSource(source, mode);
}

void RunLoop::removeSource(const std::shared_ptr<RunLoopSource>& source, const RunLoopMode& mode) {
  core_->removeSource(source, mode);
}

// A run holds the core, so that a loop let go from another thread while it
// runs ends the run rather than pulling the core from under it.
RunLoop::RunResult RunLoop::runUntil(double deadline, const RunLoopMode& mode) {
  const auto core = core_;
  return core->run(deadline, mode, nullptr);
}

RunLoop::RunResult RunLoop::runPending(const RunLoopMode& mode) { return runUntil(now(), mode); }

RunLoop::RunResult RunLoop::run(const std::function<bool()>& until) {
  const auto core = core_;
  return core->run(distantFuture, defaultMode, until ? &until : nullptr);
}

void RunLoop::stop() { core_->stop(); }

// MARK: WeakRunLoop

WeakRunLoop::WeakRunLoop(RunLoop& loop) : core_(loop.core_) {}

WeakRunLoop::WeakRunLoop(RunLoop* loop) {
  if (loop != nullptr) core_ = loop->core_;
}

WeakRunLoop WeakRunLoop::gone() {
  // A core that was let go at once; only its control block stays, for the
  // process.
  static const std::weak_ptr<RunLoopCore> expired = std::make_shared<RunLoopCore>();
  WeakRunLoop link;
  link.core_ = expired;
  return link;
}

bool WeakRunLoop::isNull() const {
  // Only a link made over no core shares no owner with an empty one.
  return !core_.owner_before(std::weak_ptr<RunLoopCore>()) && !std::weak_ptr<RunLoopCore>().owner_before(core_);
}

bool WeakRunLoop::expired() const {
  const auto core = core_.lock();
  return !core || core->closed;
}

bool WeakRunLoop::operator==(const WeakRunLoop& other) const {
  return !core_.owner_before(other.core_) && !other.core_.owner_before(core_);
}

bool WeakRunLoop::refersTo(const RunLoop& loop) const { return core_.lock() == loop.core_; }

double WeakRunLoop::now() const {
  // Read under the lock the loop closes under: the virtual clock of a loop
  // that went need not be there any more.
  const auto core = core_.lock();
  return core ? core->nowUnlessClosed() : 0;
}

bool WeakRunLoop::isCurrent() const {
  const auto core = core_.lock();
  return core && !core->closed && std::this_thread::get_id() == core->thread.load();
}

bool WeakRunLoop::usesManualClock() const {
  const auto core = core_.lock();
  return core && !core->closed && core->manual != nullptr;
}

std::optional<RunLoopMode> WeakRunLoop::currentMode() const {
  const auto core = core_.lock();
  return core && !core->closed ? core->currentMode() : std::nullopt;
}

void WeakRunLoop::post(std::function<void()> job) const {
  if (const auto core = core_.lock()) core->post(std::move(job));
}

std::shared_ptr<Timer> WeakRunLoop::addTimer(double interval, bool repeats, std::function<void()> fire,
                                             const RunLoopMode& mode) const {
  if (const auto core = core_.lock()) return core->addTimer(interval, repeats, std::move(fire), mode);
  // Born invalid: it never fires, and holds nothing of its callback.
  auto timer = std::make_shared<Timer>(Timer::PrivateTag{}, interval, repeats, std::function<void()>{});
  timer->valid_ = false;
  return timer;
}

void WeakRunLoop::addTimer(const std::shared_ptr<Timer>& timer, const RunLoopMode& mode) const {
  if (const auto core = core_.lock()) core->addTimer(timer, mode);
}

std::shared_ptr<RunLoopSource> WeakRunLoop::addSource(std::function<void()> perform, const RunLoopMode& mode) const {
  if (const auto core = core_.lock()) return core->addSource(std::move(perform), mode);
  auto source = std::make_shared<RunLoopSource>(RunLoopSource::PrivateTag{}, std::function<void()>{});
  source->valid_ = false;
  return source;
}

void WeakRunLoop::addSource(const std::shared_ptr<RunLoopSource>& source, const RunLoopMode& mode) const {
  if (const auto core = core_.lock()) core->addSource(source, mode);
}

void WeakRunLoop::removeSource(const std::shared_ptr<RunLoopSource>& source, const RunLoopMode& mode) const {
  if (const auto core = core_.lock()) core->removeSource(source, mode);
}

RunLoop::RunResult WeakRunLoop::runUntil(double deadline, const RunLoopMode& mode) const {
  if (const auto core = core_.lock()) return core->run(deadline, mode, nullptr);
  return RunLoop::RunResult::stopped;
}

RunLoop::RunResult WeakRunLoop::runPending(const RunLoopMode& mode) const { return runUntil(now(), mode); }

RunLoop::RunResult WeakRunLoop::run(const std::function<bool()>& until) const {
  const auto core = core_.lock();
  if (!core) return RunLoop::RunResult::stopped;
  return core->run(RunLoop::distantFuture, RunLoop::defaultMode, until ? &until : nullptr);
}

void WeakRunLoop::stop() const {
  if (const auto core = core_.lock()) core->stop();
}

}  // namespace platform
