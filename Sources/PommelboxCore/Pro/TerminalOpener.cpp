/*
 * Runs the configured program with the folder appended as its last argument and reports whether
 * the program succeeded.
 */
#include "PommelboxCore/Pro/TerminalOpener.h"

#include "Platform/Foundation/Process.h"
#include "PommelboxCore/Pro/FinderRequestURL.h"

namespace pommelbox {

TerminalOpener::TerminalOpener(Options options) : options_(std::move(options)) {}

bool TerminalOpener::open(const std::string& folder) const {
  if (!FinderRequestURL::isPlainAbsolutePath(folder)) return false;
  std::vector<std::string> arguments = options_.arguments;
  arguments.push_back(folder);
  try {
    return platform::Process::run({.program = options_.program, .arguments = arguments, .timeout = options_.timeout})
        .succeeded();
  } catch (const platform::Process::LaunchError&) {
    return false;
  }
}

}  // namespace pommelbox
