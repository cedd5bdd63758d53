// Runs a program as another user, for tests that play two users on one
// machine (only root can):
//
//   TestRunAs UID PROGRAM [ARGUMENT…]
//
// It drops its supplementary groups, takes UID as its real, effective and
// saved user and group ids (the group of the same number), and becomes
// PROGRAM with the environment it was given. Status 125 for a wrong command
// line, 126 when it cannot become that user, 127 when PROGRAM cannot start.

#include <grp.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: TestRunAs UID PROGRAM [ARGUMENT...]\n");
    return 125;
  }
  char* end = nullptr;
  errno = 0;
  const unsigned long long uid = std::strtoull(argv[1], &end, 10);
  if (errno != 0 || end == argv[1] || *end != '\0' || uid >= static_cast<unsigned long long>(static_cast<uid_t>(-1))) {
    std::fprintf(stderr, "TestRunAs: not a uid: %s\n", argv[1]);
    return 125;
  }
  const auto id = static_cast<uid_t>(uid);
  if (::setgroups(0, nullptr) != 0 || ::setresgid(id, id, id) != 0 || ::setresuid(id, id, id) != 0) {
    std::fprintf(stderr, "TestRunAs: cannot become uid %s: %s\n", argv[1], std::strerror(errno));
    return 126;
  }
  ::execv(argv[2], argv + 2);
  std::fprintf(stderr, "TestRunAs: cannot start %s: %s\n", argv[2], std::strerror(errno));
  return 127;
}
