#pragma once
// The input-method server: the part of the system that connects an input
// method's program with the applications it types into. The program makes
// one server for its connection name; every client (a text-input connection
// of an application) that connects gets its own controller from the
// factory, and the server hands that controller the client's activation,
// key-downs, composition ends and menu requests, on the given run loop.
//
// On this system the server listens on a Unix stream socket named after the
// connection name in the user's runtime folder (where distributed
// notifications travel). What comes in is outside input:
// - the connection name must be one plain file name (not empty, no "/", not
//   "." or "..", no NUL, short enough for a socket address); otherwise no
//   server is made (`status()` says so) and the program goes on without one;
// - the folder must be one the user can trust (PrivateFolder.h: private to
//   the user, made so when missing, on a path no other user can change),
//   else the server does not listen (`status()` says why); a socket left
//   behind by a server that is gone is replaced, a live one is not;
// - only peers of the same user are accepted;
// - messages are length-prefixed frames of at most 64 KiB; a malformed
//   frame or message closes that client's connection only, as does a client
//   that leaves the server waiting (the rest of a frame, or the answer to a
//   question) longer than `clientTimeout` seconds;
// - what the server sends waits in a bounded buffer of the client's own, so
//   that a client that does not read holds up nobody else: once more than a
//   few frames are waiting it is dropped;
// - at most `connectionLimit()` clients at once (well below the open-file
//   limit): a client that comes at the limit displaces the one that has
//   asked nothing for longest; and when the program has no descriptor left
//   for a new client, the server stops taking clients for a moment rather
//   than spin on the one waiting.
// See InputMethodProtocol.h for the messages; a client for tests and
// benchmarks is in InputMethodServerControl.h.
//
// Threads: made, used and destroyed on the thread of its run loop. A thread
// of the server's own watches the sockets and wakes the run loop, which does
// all the reading, writing and calling of controllers.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Platform/Foundation/RunLoop.h"

namespace platform {

class InputController;

class InputMethodServer {
 public:
  using ControllerFactory = std::function<std::shared_ptr<InputController>()>;

  struct Options {
    std::string connectionName;
    // Informational: the input method's bundle identifier.
    std::string bundleIdentifier;
    // The runtime folder; empty: the per-user default
    // (DistributedNotificationCenter::defaultFolder()).
    std::string folder;
    // Where the controllers run; required. Once it is gone, no client is
    // served.
    WeakRunLoop loop;
    double clientTimeout = 1.0;
  };

  enum class Status { listening, invalidName, refused, failed };

  static bool isValidConnectionName(std::string_view name);

  // Throws std::invalid_argument without a run loop (a link to none) or a
  // factory. Made over a loop that went, it makes nothing in the folder and
  // serves nobody: `failed`, its run loop gone.
  InputMethodServer(Options options, ControllerFactory factory);
  ~InputMethodServer();
  InputMethodServer(const InputMethodServer&) = delete;
  InputMethodServer& operator=(const InputMethodServer&) = delete;

  Status status() const;
  std::string failureReason() const;
  // Where the socket is (or would be).
  const std::string& socketPath() const;
  const std::string& bundleIdentifier() const;
  // Clients connected right now.
  std::size_t connectionCount() const;
  // Clients connected at once, at most: set by the open-file limit at start.
  std::size_t connectionLimit() const;

  // The socket path of `connectionName` in `folder` (empty: the runtime folder).
  static std::string socketPath(const std::string& folder, const std::string& connectionName);

 private:
  struct Core;
  std::shared_ptr<Core> core_;
};

}  // namespace platform
