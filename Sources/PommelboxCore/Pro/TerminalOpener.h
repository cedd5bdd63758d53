#pragma once
// Opens a folder in the system's Terminal application, for the Finder
// extension's "open terminal" item. The program runs as a child process
// with an argument vector, never a shell: "<program> <arguments…> <folder>",
// by default "/usr/bin/open -b com.apple.Terminal <folder>".

#include <string>
#include <vector>

namespace pommelbox {

class TerminalOpener {
 public:
  struct Options {
    std::string program = "/usr/bin/open";
    std::vector<std::string> arguments{"-b", "com.apple.Terminal"};
    // A program that does not come back by then is stopped and the opening
    // counts as failed, so the caller is never held up for long.
    double timeout = 10.0;
  };

  TerminalOpener() : TerminalOpener(Options{}) {}
  explicit TerminalOpener(Options options);

  // False when the folder is no plain absolute path (it must not read as an
  // option), the program could not start, failed or timed out.
  bool open(const std::string& folder) const;

 private:
  Options options_;
};

}  // namespace pommelbox
