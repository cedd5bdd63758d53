#pragma once
// A connection to the app's socket (AppSocket.h) that writes the wire form
// byte for byte, for tests that play a client the product does not have: one
// that sends several frames, bad ones, or never stops.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

namespace testing_support {

// One frame: its kind, the payload's length (4 bytes, big-endian), the payload.
std::string appSocketFrame(char kind, const std::string& payload);

class AppSocketClient {
 public:
  // Connects at once; `connected()` tells whether it did.
  explicit AppSocketClient(const std::string& socketPath);
  ~AppSocketClient();
  AppSocketClient(const AppSocketClient&) = delete;
  AppSocketClient& operator=(const AppSocketClient&) = delete;

  bool connected() const { return connected_; }
  int descriptor() const { return fd_; }
  // Writes all of `bytes`, waiting as long as it takes; false when the app
  // closed the connection.
  bool write(const std::string& bytes);
  // The app's next answer: 'k', 0 when it closed the connection, '?' when
  // nothing came within `seconds`.
  char answer(double seconds = 120.0);

 private:
  int fd_ = -1;
  bool connected_ = false;
};

// A client that asks the app to come to the front without pause, on a
// thread of its own, reading the answers as they come, until it is dropped
// or the app closes the connection.
class AppSocketFlood {
 public:
  explicit AppSocketFlood(const std::string& socketPath);
  ~AppSocketFlood();
  AppSocketFlood(const AppSocketFlood&) = delete;
  AppSocketFlood& operator=(const AppSocketFlood&) = delete;

  // Waits until at least `bytes` of requests went out; false when the
  // connection ended or `seconds` passed first.
  bool hasSent(std::size_t bytes, double seconds = 120.0) const;
  std::size_t answers() const { return answers_; }

 private:
  void run(std::string socketPath);

  std::atomic<bool> stop_{false};
  std::atomic<bool> ended_{false};
  std::atomic<std::size_t> sent_{0};
  std::atomic<std::size_t> answers_{0};
  std::thread thread_;
};

}  // namespace testing_support
