/*
 * Tests two helpers. fillAddress writes a Unix socket path into a sockaddr_un only when the path
 * fits together with its terminating NUL, and otherwise leaves the address untouched.
 * connectToOwnServer connects only when the listening socket belongs to the caller's own user; it
 * fails with ENOENT when nothing listens, and with EPERM and a message naming the other uid when
 * another user serves the path.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "Platform/Foundation/Sockets.h"
#include "Support/ForeignListener.h"
#include "Support/OtherUsers.h"
#include "Support/TempDir.h"

namespace platform::sockets {
namespace {

constexpr std::size_t kRoom = sizeof(sockaddr_un{}.sun_path);  // 108 on Linux, with its NUL

TEST(Sockets, FillAddressTakesOnlyAPathThatFits) {
  struct Case {
    std::string path;
    bool fits;
  };
  // Worked: "/" plus kRoom-2 letters is kRoom-1 bytes, so its NUL takes the last slot; one more
  // letter leaves no room and is refused.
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

TEST(Sockets, AClientConnectsOnlyToAServerOfItsOwnUser) {
  testing_support::TempDir temp;
  const std::string path = temp.file("server.sock");
  EXPECT_EQ(connectToOwnServer(path, 5).error().code, ENOENT) << "nobody there";
  {
    // A plain socket bound and listening as this process's own user is what connectToOwnServer
    // should accept.
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    ASSERT_TRUE(fillAddress(path, address));
    ASSERT_EQ(::bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(server, 1), 0);
    const auto own = connectToOwnServer(path, 5);
    ASSERT_TRUE(own) << own.error().message;
    ::close(*own);
    ::close(server);
    ::unlink(path.c_str());
  }

  // Listening under another uid needs root, so without it the test ends here as skipped.
  if (!testing_support::canPlayOtherUsers()) GTEST_SKIP() << "needs root to listen as another user";
  const uid_t other = testing_support::unusedUserID(0);
  testing_support::ForeignListener listener(path, other);
  const auto refused = connectToOwnServer(path, 5);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, EPERM);
  // The refusal message names the path and the uid of the user that serves it.
  EXPECT_EQ(refused.error().message,
            "refused " + path + ": it is served by another user (uid " + std::to_string(other) + ")");
  EXPECT_EQ(listener.heard(), (testing_support::ForeignListener::Heard{1, 0})) << "connected, sent nothing";
}

}  // namespace
}  // namespace platform::sockets
