#pragma once
// Running the system's HID utility, which installs and clears the key
// mappings of external keyboards. The function-keys setting applies one
// keyboard's mapping with ExternalFunctionKeys::apply over a runner; tests
// give it their own runner.

#include <string>
#include <vector>

#include "PommelboxCore/Pro/ExternalFunctionKeys.h"

namespace pommelbox {

class HIDUtilRunning {
 public:
  virtual ~HIDUtilRunning() = default;
  // Runs the utility with these arguments (the program's path not among
  // them); true when it ran and succeeded.
  virtual bool run(const std::vector<std::string>& arguments) = 0;
};

// A child process with an argument vector, never a shell. Its output goes
// to the null device and a run that takes longer than `timeout` seconds is
// stopped and counts as failed, so a stuck utility cannot hold up its
// caller.
class LiveHIDUtilRunner final : public HIDUtilRunning {
 public:
  explicit LiveHIDUtilRunner(std::string program = ExternalFunctionKeys::hidutilPath, double timeout = 10.0);
  bool run(const std::vector<std::string>& arguments) override;

 private:
  std::string program_;
  double timeout_;
};

namespace ExternalFunctionKeys {

// Installs (`enabled`) or clears the keyboard's mapping through the runner.
// False without running anything when the arguments could not be made, and
// false when the run failed.
bool apply(const ExternalKeyboardProfile& profile, bool enabled, HIDUtilRunning& hidutil);

}  // namespace ExternalFunctionKeys

}  // namespace pommelbox
