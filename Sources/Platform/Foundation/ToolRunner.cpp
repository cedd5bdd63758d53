/*
 * Runs a tool through Process with its standard output captured and its standard error discarded,
 * turning a failed launch or a time-out into no result; otherwise the output is returned whatever
 * the exit status.
 */
#include "Platform/Foundation/ToolRunner.h"

#include "Platform/Foundation/Process.h"

namespace platform {

std::optional<std::string> LiveToolRunner::run(const std::string& program, const std::vector<std::string>& arguments,
                                               double timeout) {
  Process::Result result;
  try {
    result = Process::run({.program = program,
                           .arguments = arguments,
                           .standardOutput = Process::Output::capture,
                           .standardError = Process::Output::null,
                           .timeout = timeout});
  } catch (const Process::LaunchError&) {
    // A program that cannot be started gives no output instead of an exception.
    return std::nullopt;
  }
  // A stopped tool gives nothing, even if it printed part of its output first.
  if (result.timedOut) return std::nullopt;
  return std::move(result.standardOutput);
}

}  // namespace platform
