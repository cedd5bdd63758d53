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
#include <variant>

#include <gtest/gtest.h>

#include "Platform/Network/CurlLibrary.h"
#include "Support/TempDir.h"

namespace platform::network {
namespace {

UrlError::Code failureOf(const std::string& url, double patience = 10) {
  try {
    makeCurlTransport()->send(Request{.url = url, .timeout = patience * 6, .idleTimeout = patience});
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

TEST(HttpTransportTests, RefusesPlainHttpOffThisMachineAndReportsClosedPorts) {
  // Refused before anything is sent: this address is never reached.
  EXPECT_EQ(failureOf("http://192.0.2.1:" + std::to_string(freePort()) + "/latest.json"),
            UrlError::Code::unsupportedURL);
  EXPECT_EQ(failureOf("http://localhost:" + std::to_string(freePort()) + "/latest.json"),
            UrlError::Code::unsupportedURL);
  EXPECT_EQ(failureOf("http://127.0.0.1:" + std::to_string(freePort()) + "/latest.json"),
            UrlError::Code::cannotConnectToHost);
  EXPECT_EQ(failureOf("https://127.0.0.1:" + std::to_string(freePort()) + "/latest.json"),
            UrlError::Code::cannotConnectToHost);
}

// A feed served on this machine, for tests: plain HTTP, never through the
// proxy the environment names.
TEST(HttpTransportTests, ReadsAPlainHttpFeedOnThisMachineDirectly) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof(a);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &n), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  std::string head;
  std::thread server([&] {
    const int client = ::accept(listener, nullptr, nullptr);
    char chunk[1024];
    while (head.find("\r\n\r\n") == std::string::npos) {
      const ssize_t got = ::recv(client, chunk, sizeof chunk, 0);
      if (got <= 0) break;
      head.append(chunk, static_cast<std::size_t>(got));
    }
    const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}";
    [[maybe_unused]] const ssize_t sent = ::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
    ::close(client);
  });
  const std::string proxy = "http://127.0.0.1:" + std::to_string(freePort());
  ::setenv("http_proxy", proxy.c_str(), 1);
  Response response;
  try {
    response = makeCurlTransport()->send(Request{"http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/feed"});
  } catch (const UrlError& e) {
    ADD_FAILURE() << e.what();
  }
  ::unsetenv("http_proxy");
  server.join();
  ::close(listener);
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, "{}");
  EXPECT_EQ(head.rfind("GET /feed HTTP/1.1\r\n", 0), 0u) << head;
}

TEST(HttpTransportTests, LoopbackHttpIsAnAddressOfThisMachineWrittenAsSuch) {
  const struct {
    const char* url;
    bool loopback;
  } cases[] = {
      {"http://127.0.0.1/", true},
      {"http://127.255.0.9:8080/a?b", true},
      {"http://[::1]:80/", true},
      {"HTTP://127.0.0.1/", true},
      {"https://127.0.0.1/", false},
      {"http://localhost/", false},
      {"http://127.0.0.1.example.com/", false},
      // Judged as the transfer reads the host: these are 127.0.0.1.
      {"http://127.0.0.01/", true},
      {"http://2130706433/", true},
      {"http://u:p@127.0.0.1/", false},
      {"http://example.com/#@127.0.0.1", false},
      {"http://10.0.0.1/", false},
      {"http://[::ffff:127.0.0.1]/", false},
      {"127.0.0.1", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isLoopbackHTTP(c.url), c.loopback) << c.url;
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
  for (int i = 0; i < 600 && code == UrlError::Code::cannotConnectToHost; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The handshake with a server starved of processor time can take longer
    // than the usual 10 s; only its refusal counts here.
    code = failureOf("https://127.0.0.1:" + std::to_string(port) + "/", 300);
  }
  ::kill(server, SIGTERM);
  ::waitpid(server, nullptr, 0);
  EXPECT_EQ(code, UrlError::Code::secureConnectionFailed);
}

// The network library is loaded by the first request. One that cannot be
// used is refused with a reason that names it, instead of a crash at the
// first call.
TEST(CurlLibraryTests, ALibraryThatCannotBeUsedIsRefusedWithItsReason) {
  struct Case {
    const char* library;
    const char* reason;
  };
  const Case cases[] = {
      {"libpommelbox-no-such-library.so.4", "libpommelbox-no-such-library.so.4: cannot open shared object file"},
      {"libc.so.6", "libc.so.6 has no curl_global_init"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.library);
    const auto loaded = CurlLibrary::open(c.library);
    ASSERT_TRUE(std::holds_alternative<std::string>(loaded));
    EXPECT_NE(std::get<std::string>(loaded).find(c.reason), std::string::npos) << std::get<std::string>(loaded);
  }
  // The one the programs use is there, as the build installs it.
  std::string failure;
  EXPECT_NE(CurlLibrary::load(&failure), nullptr) << failure;
}

}  // namespace
}  // namespace platform::network
