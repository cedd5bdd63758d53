#pragma once
// Running a system tool for what it prints: the power-management tool's
// accessory list, the system profiler's reports. The program and its
// arguments are fixed by the caller and go to the child as an argument
// vector, never through a shell; its standard error goes to the null device.
// A tool that has not finished after the caller's time-out is stopped (its
// whole process group) and gives nothing, so that one stuck tool cannot hold
// up the read that waits for it. Output beyond Process's cap of 16 MiB is cut
// off there, and the child with it.
//
// A program reaches the tools through its platform services
// (PlatformServices::tools()), so tests hand it a runner that prints a
// fixture, hangs or finds no program. Any thread; a runner keeps no state.

#include <optional>
#include <string>
#include <vector>

namespace platform {

class ToolRunning {
 public:
  virtual ~ToolRunning() = default;
  // What the tool wrote on its standard output, whatever its exit status
  // (the caller's parser judges the bytes); none when it could not be
  // started or was stopped after `timeout` seconds.
  virtual std::optional<std::string> run(const std::string& program, const std::vector<std::string>& arguments,
                                         double timeout) = 0;
};

// As child processes.
class LiveToolRunner final : public ToolRunning {
 public:
  std::optional<std::string> run(const std::string& program, const std::vector<std::string>& arguments,
                                 double timeout) override;
};

}  // namespace platform
