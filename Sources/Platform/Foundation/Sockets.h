#pragma once
// Small helpers for the platform's own Unix sockets and polls.

#include <sys/un.h>

#include <string>

#include "Platform/Foundation/Result.h"

namespace platform::sockets {

// The address of the socket at `path`; false (the address untouched) when
// the path is empty or too long for one.
bool fillAddress(const std::string& path, sockaddr_un& address);

// The poll(2) time-out that ends at `deadline` on the system's uptime:
// whole milliseconds, rounded up, never negative.
int millisecondsUntil(double deadline);

// Connects a stream socket to the server listening at `path`, as every
// client of the product's own servers does. Once connected, the server's
// credentials (SO_PEERCRED, set when it began to listen) must carry this
// process's effective uid: a server of another user's at that path has
// taken the place of the user's own, and what a client sends (keys typed,
// URLs) must not reach it. Such a connection is closed before anything is
// sent, and the call fails with EPERM, naming the socket and the uid that
// serves it. With a `timeout` above 0, the connect and every later send and
// receive on the socket wait that many seconds at most (SO_SNDTIMEO,
// SO_RCVTIMEO). The caller owns the descriptor (close-on-exec).
Result<int> connectToOwnServer(const std::string& path, double timeout = 0);

}  // namespace platform::sockets
