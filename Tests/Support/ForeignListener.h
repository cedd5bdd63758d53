#pragma once
// A server of another user's at a socket path, as one who took the place of
// the user's own server would run it: a child process binds the path, becomes
// that user and listens; it takes every connection and counts what arrives
// until the test asks what it heard. Root only (OtherUsers.h).

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace testing_support {

class ForeignListener {
 public:
  struct Heard {
    std::size_t connections = 0;
    std::size_t bytes = 0;
    bool operator==(const Heard&) const = default;
  };

  // Listens at `path` as `uid` (group of the same number); anyone may
  // connect (mode 0666). Throws std::runtime_error when it cannot.
  ForeignListener(const std::string& path, uid_t uid);
  // Ends the child, if `heard` has not, and removes the socket.
  ~ForeignListener();
  ForeignListener(const ForeignListener&) = delete;
  ForeignListener& operator=(const ForeignListener&) = delete;

  // Stops listening and answers what came: whatever was sent before the
  // call is counted, as long as its sender has closed its end.
  Heard heard();

 private:
  void end();

  std::string path_;
  pid_t child_ = -1;
  int stop_ = -1;    // closing it ends the child's listening
  int result_ = -1;  // the child's count comes here
  Heard heard_;
};

}  // namespace testing_support
