#pragma once
// The input method's command-line mode: the app (through the installer)
// starts the program with one flag to ask whether its input source is
// enabled, to register and enable it, or to select it; the program answers
// with its exit status and ends. Only the argument at index 1 is looked at,
// compared exactly; anything else means "start as the input method".
//
//   PommelboxIME --is-enabled         0 enabled, 1 not
//   PommelboxIME --enable [bundle]    registers the bundle when given, enables
//                                     the source, turns the run loop 0.5 s;
//                                     0 enabled, 1 not installed or failed
//   PommelboxIME --select             selects the source, turns the run loop
//                                     0.3 s; 0 selected, 1 not installed or failed

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class RunLoop;
}

namespace pommelbox {

class InputSourceCatalog;

namespace PommelIMECommandLine {

inline constexpr std::string_view isEnabledFlag = "--is-enabled";
inline constexpr std::string_view enableFlag = "--enable";
inline constexpr std::string_view selectFlag = "--select";

struct Dependencies {
  std::shared_ptr<const InputSourceCatalog> catalog;
  // The program's main run loop, turned after enabling and selecting so
  // that the system takes the change in before the process ends.
  platform::RunLoop* loop = nullptr;
};

// Whether `arguments` (the program path first) are a command.
bool isCommand(const std::vector<std::string>& arguments);

// The exit status when `arguments` (the program path first) are a
// command; none when the program is to run as the input method.
std::optional<std::int32_t> run(const std::vector<std::string>& arguments, const Dependencies& dependencies);

}  // namespace PommelIMECommandLine
}  // namespace pommelbox
