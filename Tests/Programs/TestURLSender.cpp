// Hands one URL to the app listening at a socket, as the Finder extension
// does: exit status 0 when the app took it, 1 when not, 2 for bad arguments.
//
// Arguments: <socket path> <url>

#include <string>

#include "Platform/AppKit/AppSocket.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  return platform::openURL(argv[2], argv[1]) ? 0 : 1;
}
