/*
 * Runs an external program and gives back what it wrote to standard output, with standard error
 * thrown away. A program that cannot be launched, or that runs past timeout_, yields none.
 */
#include "PommelboxCore/System/ToolRunner.h"

#include "Platform/Foundation/Process.h"

namespace pommelbox {

std::optional<std::string> LiveToolRunner::run(const std::string& program, const std::vector<std::string>& arguments) {
  platform::Process::Result result;
  try {
    result = platform::Process::run({.program = program,
                                     .arguments = arguments,
                                     .standardOutput = platform::Process::Output::capture,
                                     .standardError = platform::Process::Output::null,
                                     .timeout = timeout_});
  } catch (const platform::Process::LaunchError&) {
    return std::nullopt;
  }
  // Output captured before the timeout is dropped, so a caller never gets a cut-off answer.
  if (result.timedOut) return std::nullopt;
  return std::move(result.standardOutput);
}

}  // namespace pommelbox
