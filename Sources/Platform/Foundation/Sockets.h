#pragma once
// Small helpers for the platform's own Unix sockets and polls.

#include <sys/un.h>

#include <string>

namespace platform::sockets {

// The address of the socket at `path`; false (the address untouched) when
// the path is empty or too long for one.
bool fillAddress(const std::string& path, sockaddr_un& address);

// The poll(2) time-out that ends at `deadline` on the system's uptime:
// whole milliseconds, rounded up, never negative.
int millisecondsUntil(double deadline);

}  // namespace platform::sockets
