#pragma once
// Process signals turned into ordinary calls. A signal handler may do next
// to nothing safely, so the relay's handler only writes the signal's number
// into a pipe; a thread of the relay reads it and calls every observer of
// that signal there, outside any lock. An observer that must act on a run
// loop signals a run-loop source or posts to the loop, which is safe from
// any thread:
//
//   auto source = loop.addSource([&app] { app.terminate(); }, RunLoop::commonModes);
//   auto token = SignalRelay::observe(SIGTERM, [source] { source->signal(); });
//
// Process-wide by nature: a signal's disposition belongs to the process, not
// to one object, so the relay is one for the process, made on first use and
// kept until it exits. The first observer of a signal installs the relay's
// handler for it; when the last one goes, the disposition the process had
// before is restored (a SIGTERM nobody observes ends the process again).
// Signals that arrive together may be relayed once.
//
// A signal that was ignored when the program started stays ignored, the
// rule long-running Unix programs keep: whoever started the program so
// (nohup for SIGHUP, a non-interactive shell for SIGINT of a background
// job) asked that the signal not end it. The relay reads a signal's
// disposition the first time it meets it: in holdAtStart, the first line
// of main, before anything of the program could change it, or else at its
// first observe. A signal found ignored (SIG_IGN) gets no handler: observe
// installs none and never calls its observer, unblock leaves it ignored,
// and it ends nothing. Every other signal is taken as said here.
//
// A program owns its signals from the first line of main: it holds them
// there, before any thread starts (every thread inherits the mask), so that
// one sent while the program starts waits instead of ending it, and its main
// thread unblocks them once its run loop is about to run, its observers in
// place; what waited is relayed then.
//
//   int main() {
//     platform::SignalRelay::holdAtStart({SIGTERM, SIGINT, SIGHUP});
//     ...
//     auto token = SignalRelay::observe(SIGTERM, ...);
//     auto taking = SignalRelay::unblock({SIGTERM, SIGINT, SIGHUP});
//     loop.run(...);
//   }

#include <functional>
#include <initializer_list>

#include "Platform/Foundation/Subscription.h"

namespace platform::SignalRelay {

// Calls `observer` on the relay's thread for each arrival of `signal` while
// the token lives; for a signal ignored when the program started, never
// (the token is empty). Throws std::invalid_argument for a signal that
// cannot be caught (SIGKILL, SIGSTOP, a number out of range) and
// std::system_error when the relay cannot be set up.
Subscription observe(int signal, std::function<void()> observer);

// Reads the dispositions `signals` and SIGPIPE start with (see above), then
// blocks `signals` in the calling thread, and so in every thread it starts
// from now on, and ignores SIGPIPE for the whole process: a write to a pipe
// or socket whose reader is gone fails with EPIPE where it is made, instead
// of ending the program. For the first line of a program's main.
void holdAtStart(std::initializer_list<int> signals);

// Unblocks `signals` in the calling thread while the token lives; those
// held until now are delivered at once. Cancelling the token, on the same
// thread, blocks again those that were blocked before.
Subscription unblock(std::initializer_list<int> signals);

// Ends the process as `signal` ends one that does not catch it, so that
// whoever started it sees that signal (a shell: status 128 + its number),
// as a program that stopped its work on a signal and cleaned up should:
// the signal's default disposition is restored, it is unblocked in the
// calling thread and raised there. When that does not end the process (a
// signal whose default is to be ignored), it exits with 128 + `signal`.
// Nothing is flushed or destroyed on the way.
[[noreturn]] void endProcessBy(int signal);

}  // namespace platform::SignalRelay
