/*
 * Runs the HID utility as a child process; ExternalFunctionKeys::apply builds the arguments and
 * hands them to whichever runner it is given.
 */
#include "PommelboxCore/Pro/HIDUtilRunner.h"

#include <optional>

#include "Platform/Foundation/Process.h"

namespace pommelbox {

LiveHIDUtilRunner::LiveHIDUtilRunner(std::string program, double timeout)
    : program_(std::move(program)), timeout_(timeout) {}

bool LiveHIDUtilRunner::run(const std::vector<std::string>& arguments) {
  try {
    // A launch error is caught and returned as false, so a utility that cannot start reads the
    // same as one that fails.
    return platform::Process::run({.program = program_, .arguments = arguments, .timeout = timeout_}).succeeded();
  } catch (const platform::Process::LaunchError&) {
    return false;
  }
}

namespace ExternalFunctionKeys {

bool apply(const ExternalKeyboardProfile& profile, bool enabled, HIDUtilRunning& hidutil) {
  const std::optional<std::vector<std::string>> arguments = hidutilArguments(profile, enabled);
  // Without arguments the runner is never called.
  if (!arguments) return false;
  return hidutil.run(*arguments);
}

}  // namespace ExternalFunctionKeys

}  // namespace pommelbox
