#include "Platform/Network/HttpTransport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

#include <gtest/gtest.h>

#include "Support/TempDir.h"

namespace platform::network {
namespace {

UrlError::Code failureOf(const std::string& url) {
  try {
    makeCurlTransport()->send(Request{url});
  } catch (const UrlError& e) {
    return e.code();
  }
  return UrlError::Code::unknown;
}

// A free local port: bound, then released.
int freePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof(a);
  const bool bound = s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0 &&
                     ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0;
  const int error = errno;
  if (s >= 0) ::close(s);
  // Port 0 is no port: a test given it would try the wrong thing and say nothing of why.
  if (!bound) ADD_FAILURE() << "no free local port: " << std::strerror(error);
  return ntohs(a.sin_port);
}

TEST(HttpTransportTests, RefusesPlainHttpAndReportsClosedPorts) {
  EXPECT_EQ(failureOf("http://127.0.0.1:" + std::to_string(freePort()) + "/latest.json"),
            UrlError::Code::unsupportedURL);
  EXPECT_EQ(failureOf("https://127.0.0.1:" + std::to_string(freePort()) + "/latest.json"),
            UrlError::Code::cannotConnectToHost);
}

TEST(HttpTransportTests, RefusesAServerWhoseCertificateIsNotTrusted) {
  if (::system("command -v openssl >/dev/null 2>&1") != 0) GTEST_SKIP() << "no openssl to play a server";
  testing_support::TempDir dir;
  const std::string key = dir.file("key.pem"), cert = dir.file("cert.pem");
  const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " + key +
                           " -out " + cert + " >/dev/null 2>&1";
  ASSERT_EQ(::system(make.c_str()), 0);
  const int port = freePort();
  const pid_t server = ::fork();
  ASSERT_GE(server, 0);
  if (server == 0) {
    ::freopen("/dev/null", "w", stdout);
    ::freopen("/dev/null", "w", stderr);
    const std::string portText = std::to_string(port);
    ::execlp("openssl", "openssl", "s_server", "-quiet", "-www", "-accept", portText.c_str(), "-cert", cert.c_str(),
             "-key", key.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Wait until the server listens (bounded; this is not a speed check).
  UrlError::Code code = UrlError::Code::cannotConnectToHost;
  for (int i = 0; i < 100 && code == UrlError::Code::cannotConnectToHost; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    code = failureOf("https://127.0.0.1:" + std::to_string(port) + "/");
  }
  ::kill(server, SIGTERM);
  ::waitpid(server, nullptr, 0);
  EXPECT_EQ(code, UrlError::Code::secureConnectionFailed);
}

}  // namespace
}  // namespace platform::network
