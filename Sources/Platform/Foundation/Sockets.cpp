#include "Platform/Foundation/Sockets.h"

#include <sys/socket.h>

#include <climits>
#include <cmath>
#include <cstring>

#include "Platform/Foundation/Clock.h"

namespace platform::sockets {

bool fillAddress(const std::string& path, sockaddr_un& address) {
  // An empty path names no socket (and would make an unnamed address).
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  address = {};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

int millisecondsUntil(double deadline) {
  const double ms = std::ceil((deadline - systemUptime()) * 1000.0);
  if (ms <= 0) return 0;
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

}  // namespace platform::sockets
