#pragma once
// The run loop: the one place where main-thread work happens.
//
// A loop services three kinds of work, each registered in one or more modes:
//   - the main queue: jobs posted from any thread, run in posting order;
//   - sources: callbacks that another thread (an event tap, a socket reader)
//     signals; the loop performs a signalled source once per batch of signals;
//   - timers: one-shot or repeating, with a tolerance.
//
// Modes. A loop always runs in one mode. Work registered in that mode is
// serviced; work registered in `commonModes` is serviced whenever the running
// mode is one of the common modes (default, event tracking, modal panel); the
// main queue is serviced in the common modes only. A private mode therefore
// runs nothing but what was registered in it.
//
// Threads. A loop belongs to the thread that created it, or, made
// `Unbound`, to the thread that later binds it (a program's main loop is
// bound by its composition root), and runs only there. `post`, `stop`,
// signalling a source and invalidating a timer are safe from any thread;
// callbacks always run on the loop's thread, with no lock held, so they may
// add or remove work and may run the loop again (`runUntil` nests: the
// input-source switcher and the input method spin the loop while they wait).
// A timer or source is never re-entered by a nested run while its own
// callback is on the stack.
//
// Lifetime. The loop's owner (a composition root, a queue) decides when it
// goes; everything else that keeps it holds a WeakRunLoop, and every timer
// and source knows its loop the same way. When the loop goes, what is
// registered on it is invalidated and its callbacks released (a callback
// running at that moment on the loop's thread when it returns); a timer,
// source or link that outlives it does nothing from then on, so no order of
// teardown reaches a loop that is gone. A run in progress when its owner
// lets the loop go from another thread returns `stopped`, nested runs one
// after another, and reads the loop's clock no more.
//
// Time. A live loop reads the system uptime and sleeps on a condition
// variable, woken early by posted work and signals. A loop built over a
// ManualClock never sleeps while a timer or a deadline lies ahead: it moves the
// clock forward to the next timer's fire time (capped at the deadline), so a
// 300 s rule runs instantly and exactly. It still blocks, for real, when it has
// neither a timer nor a deadline ahead and waits for another thread to post.

#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Foundation/Clock.h"

namespace platform {

using RunLoopMode = std::string;

class RunLoop;
class WeakRunLoop;
struct RunLoopCore;

// A repeating or one-shot timer. The loop keeps a scheduled timer alive until
// it is invalidated (or, one-shot, has fired); dropping the handle does not
// stop it. Callbacks that reach an owner should hold it weakly.
class Timer {
 public:
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  // Stops the timer for good; safe from any thread, also from its own callback.
  void invalidate();
  bool isValid() const;

  // How late the loop may fire the timer so that it can wake once for several
  // timers. A timer alone is still fired at its fire date.
  void setTolerance(double seconds);
  double tolerance() const;

  double interval() const { return interval_; }
  bool repeats() const { return repeats_; }
  // The next time the timer is due, on the loop's clock.
  double fireDate() const;

 private:
  friend class RunLoop;
  friend class WeakRunLoop;
  friend struct RunLoopCore;
  struct PrivateTag {};

 public:
  Timer(PrivateTag, double interval, bool repeats, std::function<void()> fire);

 private:
  const double interval_;
  const bool repeats_;
  // Guarded by the owning loop's lock once scheduled. What the handle
  // answers from any thread is also atomic: it is read without that lock
  // once the loop has gone, however the loop's last writes interleave.
  std::function<void()> fire_;
  std::atomic<double> fireDate_{0};
  std::atomic<double> tolerance_{0};
  std::atomic<bool> valid_{true};
  bool firing_ = false;
  std::vector<RunLoopMode> modes_;
  std::weak_ptr<RunLoopCore> core_;
};

// A callback that other threads signal and the loop performs.
class RunLoopSource {
 public:
  RunLoopSource(const RunLoopSource&) = delete;
  RunLoopSource& operator=(const RunLoopSource&) = delete;

  // Marks the source pending and wakes its loop; any thread. Signals that
  // arrive before the loop gets to the source are coalesced into one perform.
  void signal();
  // Removes the source from its loop for good; any thread.
  void invalidate();
  bool isValid() const;

 private:
  friend class RunLoop;
  friend class WeakRunLoop;
  friend struct RunLoopCore;
  struct PrivateTag {};

 public:
  RunLoopSource(PrivateTag, std::function<void()> perform);

 private:
  // Guarded by the owning loop's lock; `valid_` is also atomic, as a
  // timer's is.
  std::function<void()> perform_;
  std::atomic<bool> valid_{true};
  bool signalled_ = false;
  bool performing_ = false;
  std::vector<RunLoopMode> modes_;
  std::weak_ptr<RunLoopCore> core_;
};

class RunLoop {
 public:
  static const RunLoopMode& defaultMode;
  static const RunLoopMode& eventTrackingMode;  // menus tracking, drags
  static const RunLoopMode& modalPanelMode;     // modal windows and panels
  static const RunLoopMode& commonModes;        // register in every common mode

  enum class RunResult { timedOut, stopped, finished };

  // A live loop over the system uptime.
  RunLoop();
  // A loop over a virtual clock (see above); the clock must outlive the loop.
  explicit RunLoop(ManualClock& clock);
  // A loop that belongs to no thread until bindToCurrentThread(): work may
  // be posted and timers added meanwhile, but it runs only once bound.
  struct Unbound {};
  explicit RunLoop(Unbound);
  RunLoop(Unbound, ManualClock& clock);
  ~RunLoop();
  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;

  // Makes the calling thread the loop's own, before the loop runs or other
  // threads ask isCurrent(). Throws std::logic_error when the loop already
  // belongs to another thread.
  void bindToCurrentThread();

  // The loop's clock, in seconds.
  double now() const;
  // True on the thread the loop belongs to.
  bool isCurrent() const;
  // True for a loop over a ManualClock. Such a loop is driven from its own
  // thread only: other threads post to it rather than adding timers.
  bool usesManualClock() const;
  // The mode of the innermost run in progress, if any.
  std::optional<RunLoopMode> currentMode() const;

  // Main queue: runs `job` on the loop's thread after everything posted before
  // it. Any thread.
  void post(std::function<void()> job);

  // Timers, due `interval` seconds from now. A repeating timer's next fire
  // date stays on its original grid; fire dates missed while the loop was busy
  // are skipped, not caught up.
  std::shared_ptr<Timer> addTimer(double interval, bool repeats, std::function<void()> fire,
                                  const RunLoopMode& mode = defaultMode);
  // Schedules the same timer in another mode too.
  void addTimer(const std::shared_ptr<Timer>& timer, const RunLoopMode& mode);

  // Sources.
  std::shared_ptr<RunLoopSource> addSource(std::function<void()> perform, const RunLoopMode& mode = defaultMode);
  void addSource(const std::shared_ptr<RunLoopSource>& source, const RunLoopMode& mode);
  // Takes the source out of one mode (it stays valid and in its other modes).
  void removeSource(const std::shared_ptr<RunLoopSource>& source, const RunLoopMode& mode);

  // Runs the loop in `mode` until the clock reaches `deadline` or `stop()` is
  // called, and answers which. Work that is already due is serviced at least
  // once even when the deadline has passed. Nests.
  RunResult runUntil(double deadline, const RunLoopMode& mode = defaultMode);
  // Services what is due now without waiting (runUntil(now())).
  RunResult runPending(const RunLoopMode& mode = defaultMode);
  // The app's main loop: runs in the default mode until `until` holds
  // (checked before each wait) or `stop()` is called. Answers `finished` when
  // the predicate held.
  RunResult run(const std::function<bool()>& until = {});

  // Makes the innermost run return `stopped`; when no run is in progress, the
  // next one returns at once. Any thread.
  void stop();

  static constexpr double distantFuture = std::numeric_limits<double>::infinity();

 private:
  friend class WeakRunLoop;
  struct OnThread {};
  RunLoop(OnThread, std::thread::id thread);
  std::shared_ptr<RunLoopCore> core_;
};

// A loop as something that works on it without owning it keeps it: a
// service made over the main loop, a tap's or a device's registration that
// must leave it, a queue bound to it, a scheduler. It keeps nothing of the
// loop alive. While the loop lives, each call is the loop's own; once it is
// gone (or for a link to no loop) each does nothing: a job posted is
// dropped, a timer or source added is made invalid and never runs,
// removeSource() and stop() change nothing, a run answers `stopped` at once,
// now() answers 0, isCurrent() and usesManualClock() false and
// currentMode() none.
//
// A link to no loop and a link whose loop went are two things. Whatever
// needs a loop refuses a null link when it is made (the caller's error);
// one made over a loop that went is inert, as a link is, and throws
// nothing. A null link is also how "no loop" is said where a loop is
// optional (a device not scheduled on any).
//
//   class PowerWatcher {
//    public:
//     explicit PowerWatcher(platform::WeakRunLoop loop) : loop_(loop) {}
//     ~PowerWatcher() { loop_.removeSource(source_, mode_); }  // harmless once the loop went
//    private:
//     platform::WeakRunLoop loop_;
//     ...
//
// Made from the loop (implicitly, so whatever takes a link is handed the
// loop itself) and copied freely; any thread, as the loop's own calls.
class WeakRunLoop {
 public:
  // A link to no loop.
  WeakRunLoop() = default;
  // NOLINTBEGIN(google-explicit-constructor): handed the loop wherever a link is taken
  WeakRunLoop(RunLoop& loop);
  // Null: a link to no loop.
  WeakRunLoop(RunLoop* loop);
  // NOLINTEND(google-explicit-constructor)

  // True for a link to no loop (made empty, or from a null pointer); a link
  // whose loop went is not null.
  bool isNull() const;
  // True once the loop is gone, and for a link to no loop.
  bool expired() const;
  // Whether both link the same loop (two links to no loop are the same).
  bool operator==(const WeakRunLoop& other) const;
  bool refersTo(const RunLoop& loop) const;

  double now() const;
  bool isCurrent() const;
  bool usesManualClock() const;
  std::optional<RunLoopMode> currentMode() const;

  void post(std::function<void()> job) const;
  std::shared_ptr<Timer> addTimer(double interval, bool repeats, std::function<void()> fire,
                                  const RunLoopMode& mode = RunLoop::defaultMode) const;
  void addTimer(const std::shared_ptr<Timer>& timer, const RunLoopMode& mode) const;
  std::shared_ptr<RunLoopSource> addSource(std::function<void()> perform,
                                           const RunLoopMode& mode = RunLoop::defaultMode) const;
  void addSource(const std::shared_ptr<RunLoopSource>& source, const RunLoopMode& mode) const;
  void removeSource(const std::shared_ptr<RunLoopSource>& source, const RunLoopMode& mode) const;
  RunLoop::RunResult runUntil(double deadline, const RunLoopMode& mode = RunLoop::defaultMode) const;
  RunLoop::RunResult runPending(const RunLoopMode& mode = RunLoop::defaultMode) const;
  RunLoop::RunResult run(const std::function<bool()>& until = {}) const;
  void stop() const;

 private:
  friend class WeakDispatchQueue;
  // A link whose loop went (not a null one): what a link to a queue that
  // went answers for its loop.
  static WeakRunLoop gone();
  std::weak_ptr<RunLoopCore> core_;
};

}  // namespace platform
