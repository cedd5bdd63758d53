#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>
#include <string>

#include "Platform/Foundation/Sockets.h"

namespace platform::sockets {
namespace {

constexpr std::size_t kRoom = sizeof(sockaddr_un{}.sun_path);  // 108 on Linux, with its NUL

TEST(Sockets, FillAddressTakesOnlyAPathThatFits) {
  struct Case {
    std::string path;
    bool fits;
  };
  const Case cases[] = {
      {"", false},  // no path: no socket, not an unnamed address
      {"/", true},
      {"a", true},
      {"/run/user/1000/pommelbox/notifications/x.socket", true},
      {"/" + std::string(kRoom - 2, 'a'), true},  // the longest: its NUL just fits
      {"/" + std::string(kRoom - 1, 'a'), false},
      {std::string(kRoom + 50, 'a'), false},
  };
  for (const Case& c : cases) {
    sockaddr_un address{};
    address.sun_family = AF_INET;  // a mark: a refused path leaves the address untouched
    address.sun_path[0] = 'x';
    EXPECT_EQ(fillAddress(c.path, address), c.fits) << '"' << c.path << '"';
    if (c.fits) {
      EXPECT_EQ(address.sun_family, AF_UNIX) << c.path;
      EXPECT_EQ(std::string(address.sun_path), c.path);
    } else {
      EXPECT_EQ(address.sun_family, AF_INET) << c.path;
      EXPECT_EQ(address.sun_path[0], 'x') << c.path;
    }
  }
}

}  // namespace
}  // namespace platform::sockets
