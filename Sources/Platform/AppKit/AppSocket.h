#pragma once
// The app's socket: how the user's other programs reach the running app, to
// hand it a URL to open (the Finder extension's requests) or to ask it to
// come to the front (a second copy of the app, before it quits).
//
// The app listens on "<bundle identifier>.sock" in the runtime folder, where
// it holds its lock (ProcessLock.h); only the lock's holder listens, so a
// socket left behind by an ended copy is replaced by the next one. It never
// listens in a folder the user cannot trust (PrivateFolder.h).
//
// Wire. A stream connection carries frames: one byte for the kind, four for
// the payload's length (big-endian), then the payload:
//   'U'  a URL to open, 1 byte to `maximumURLSize`
//   'A'  a request to come to the front, no payload
// The app answers each frame it takes with the one byte 'k' and keeps
// reading; a frame it refuses or cannot read closes that connection, and
// only that one. `openURL` sends one URL per connection.
//
// Trust. The app reads the sender's credentials (SO_PEERCRED). It takes an
// activation request from its own user only, and a URL only from its own
// user and from the one program it trusts with URLs, the Finder extension's
// host: the executable of the sender's process (/proc/<pid>/exe), read while
// the sender waits for the answer, must be that program. This keeps out
// every other program; a process of the same user that execs the trusted
// program with a connection open could still pass, as that user's own code
// can act as the host anyway. The senders check the app in turn: they send
// nothing to a socket another user listens on
// (sockets::connectToOwnServer), and log that they refused it.
//
// Bounds. Frames are outside input: at most `maximumConnections` connections
// at once (a newcomer past that replaces the one that has sent nothing for
// longest), and a connection that stays `Options::idleTimeout` seconds without
// finishing a frame is closed. Connections are served in turns, each taking
// a bounded share (a few frames or KiB) before the next, so one client that
// writes without pause delays the others by a turn at most; activation
// requests that come while one waits for the run loop are answered and
// handled as that one. Stopping never waits for a client.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "Platform/Foundation/RunLoop.h"

namespace platform {

// The app of the product, which opens its URLs.
inline constexpr const char* appBundleIdentifier = "net.pommelfield.pommelbox";
// The scheme of the URLs it opens.
inline constexpr const char* appURLScheme = "pommelbox";

// "<folder>/<bundle identifier>.sock"; an empty folder is the default runtime
// folder, where ProcessLock keeps its locks.
std::string appSocketPath(const std::string& bundleIdentifier, const std::string& folder = {});

// Sends `url` to the app listening at `socketPath` (by default the product's
// app in the default runtime folder) and waits up to `timeout` seconds for
// its answer. True when the app took the URL to handle; false when nobody
// listens, another user does, it refused the sender, or the URL is empty or
// too long.
bool openURL(const std::string& url);
bool openURL(const std::string& url, const std::string& socketPath, double timeout = 2.0);

// Asks the app listening at `socketPath` to come to the front; true when it
// took the request.
bool requestActivation(const std::string& socketPath, double timeout = 2.0);

// The listening end, kept by the app while it runs. Frames are read on a
// thread of the receiver; what it takes is handed to the run loop, where the
// handlers run, in the order it arrived. Nothing runs once the receiver is
// gone.
class URLReceiver {
 public:
  static constexpr std::size_t maximumURLSize = 4 * 1024 * 1024;
  static constexpr std::size_t maximumConnections = 16;
  static constexpr double defaultIdleTimeout = 5.0;

  struct Options {
    std::string socketPath;
    // The one program whose URLs are taken (links in the path are resolved
    // once, when the receiver starts); empty or missing: none.
    std::string trustedSender;
    // Where the handlers run; required. Once it is gone, nothing reaches
    // them.
    WeakRunLoop loop;
    std::function<void(const std::string& url)> onURL;
    std::function<void()> onActivate;
    // Seconds a connection may go without finishing a frame.
    double idleTimeout = defaultIdleTimeout;
  };

  // Starts listening at once; throws std::invalid_argument without a run
  // loop (a link to none). Failing to listen is no error: `isListening()`
  // tells. Made over a loop that went, it neither listens nor starts its
  // reader, and logs nothing.
  explicit URLReceiver(Options options);
  // Stops reading, closes every connection and removes the socket file.
  ~URLReceiver();
  URLReceiver(const URLReceiver&) = delete;
  URLReceiver& operator=(const URLReceiver&) = delete;

  bool isListening() const;
  // Why it does not listen; empty while it does.
  const std::string& failureReason() const;
  const std::string& socketPath() const;

 private:
  struct Core;
  std::shared_ptr<Core> core_;
};

}  // namespace platform
