// Starts a program with signals ignored, as nohup starts one with SIGHUP
// ignored and a non-interactive shell a background job with SIGINT:
//
//   TestIgnoring SIGNAL[,SIGNAL…] PROGRAM [ARGUMENT…]
//
// Each SIGNAL, a number, is set to SIG_IGN, which the exec keeps, and it
// becomes PROGRAM (the same process) with the environment it was given.
// Status 125 for a wrong command line, 127 when PROGRAM cannot start.

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: TestIgnoring SIGNAL[,SIGNAL...] PROGRAM [ARGUMENT...]\n");
    return 125;
  }
  for (const char* at = argv[1];;) {
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(at, &end, 10);
    if (errno != 0 || end == at || (*end != ',' && *end != '\0') || number <= 0 || number >= NSIG ||
        ::signal(static_cast<int>(number), SIG_IGN) == SIG_ERR) {
      std::fprintf(stderr, "TestIgnoring: not a signal to ignore: %s\n", argv[1]);
      return 125;
    }
    if (*end == '\0') break;
    at = end + 1;
  }
  ::execv(argv[2], argv + 2);
  std::fprintf(stderr, "TestIgnoring: cannot start %s: %s\n", argv[2], std::strerror(errno));
  return 127;
}
